// The shared texture cache without a display: pictures are read into the
// global scope once per path, also while the checksum pre-cache thread and the
// main thread ask for the same paths at once (this program runs under the
// thread sanitizer too), and a picture that cannot be read leaves nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "graphics/texture_manager.h"
#include "renderer_fixture.h"
#include "util/headless_mode.h"

using Shared::Graphics::Texture2D;
using Zorvan::Game::Renderer;

namespace {

// Checks the renderer's texture cache by pointer and by count: preloading a path twice must give
// the same pointer, and the global texture manager must hold one texture per path. SetUp writes
// small pictures to a temporary folder and turns headless mode off, then makes a renderer. Each
// test has its own folder and renderer, so global counts start from zero.
class TextureCache : public ::testing::Test {
protected:
    static constexpr int pictureCount = 8;

    void SetUp() override {
        ZorvanTest::shippedGameConfig();
        Shared::Util::headlessMode = false;
        for (int i = 0; i < pictureCount; ++i) {
            // The width tells the pictures apart: preview3.tga is 4 + 3 = 7 wide, so a texture
            // handed out for the wrong path shows by its width.
            Shared::Graphics::Pixmap2D pixmap(4 + i, 4, 3);
            const std::string path = folder.file("preview" + std::to_string(i) + ".tga");
            pixmap.save(path);
            paths.push_back(path);
        }
        renderer = std::make_unique<Renderer>();
    }
    void TearDown() override { renderer.reset(); }

    size_t globalTextureCount() const {
        return renderer->getTextureManager(Zorvan::Game::rsGlobal)->getTextures().size();
    }

    ZorvanTest::TempDir folder;
    std::vector<std::string> paths;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_F(TextureCache, PreCacheAndMainThreadPreloadingTheSamePathsLoadEachOnce) {
    // Only the first round can load. The later rounds must find the cached textures, so the count
    // stays at 8.
    for (int round = 0; round < 3; ++round) {
        std::vector<Texture2D *> fromPreCache(pictureCount), fromMain(pictureCount);
        // This thread fills only fromPreCache and the main thread only fromMain, and both are read
        // after the join, so the test's own vectors cause no race.
        std::thread preCache([&] {
            for (int i = 0; i < pictureCount; ++i) fromPreCache[i] = renderer->preloadTexture(paths[i]);
        });
        // Running backwards makes the two threads meet on the middle paths, while each also asks
        // first for paths the other reaches last.
        for (int i = pictureCount - 1; i >= 0; --i) fromMain[i] = renderer->preloadTexture(paths[i]);
        preCache.join();
        std::set<Texture2D *> distinct;
        for (int i = 0; i < pictureCount; ++i) {
            ASSERT_NE(nullptr, fromMain[i]);
            EXPECT_EQ(fromMain[i], fromPreCache[i]) << paths[i];
            EXPECT_EQ(4 + i, fromMain[i]->getPixmap()->getW()) << "the texture of another path";
            distinct.insert(fromMain[i]);
        }
        EXPECT_EQ(static_cast<size_t>(pictureCount), distinct.size());
        EXPECT_EQ(static_cast<size_t>(pictureCount), globalTextureCount());
    }
}

TEST_F(TextureCache, APictureThatCannotBeReadLeavesNoTextureBehind) {
    const std::string missing = folder.file("missing.tga");
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_ANY_THROW(renderer->preloadTexture(missing));
        EXPECT_EQ(0u, globalTextureCount()) << "attempt " << attempt;
    }
    // Nothing was cached for the path: once the file exists it loads.
    Shared::Graphics::Pixmap2D(2, 2, 3).save(missing);
    EXPECT_NE(nullptr, renderer->preloadTexture(missing));
    // An empty path gives null instead of throwing and adds no entry, so the count below stays 1.
    EXPECT_EQ(nullptr, renderer->preloadTexture(""));
    EXPECT_EQ(1u, globalTextureCount());
}

TEST_F(TextureCache, EndingAGlobalTextureForgetsItsEntryAndOtherScopesLeaveTheCacheAlone) {
    Texture2D *first = renderer->preloadTexture(paths[0]);
    // Same file, but held by the match scope: ending it must leave the global entry for this path
    // in place.
    Texture2D *ofTheMatch = renderer->newTexture2D(Zorvan::Game::rsGame);
    ofTheMatch->load(paths[0]);
    renderer->endTexture(Zorvan::Game::rsGame, ofTheMatch, true);
    EXPECT_EQ(first, renderer->preloadTexture(paths[0]));

    renderer->endTexture(Zorvan::Game::rsGlobal, first, false);
    EXPECT_EQ(0u, globalTextureCount());
    Texture2D *again = renderer->preloadTexture(paths[0]);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1u, globalTextureCount()) << "the path was read anew";
}

TEST_F(TextureCache, MemorySizeOfAllScopesIsTheSumOfEach) {
    renderer->preloadTexture(paths[1]);
    renderer->newTexture2D(Zorvan::Game::rsMenu)->load(paths[2]);
    renderer->newTexture2D(Zorvan::Game::rsGame)->load(paths[3]);
    const uint64_t global = renderer->getTexturesMemorySize(0);
    const uint64_t menu = renderer->getTexturesMemorySize(1);
    const uint64_t game = renderer->getTexturesMemorySize(2);
    EXPECT_GT(global, 0u);
    // The three pictures are 5, 6 and 7 wide, so their sizes differ and a sum that counts one
    // scope twice would show.
    EXPECT_NE(global, menu);
    EXPECT_EQ(global + menu + game, renderer->getTexturesMemorySize(3));
    EXPECT_EQ(0u, renderer->getTexturesMemorySize(4));
}
