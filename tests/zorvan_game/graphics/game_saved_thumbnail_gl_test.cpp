// A saved game of a drawn match (under Xvfb) gets its thumbnail beside it:
// a JPEG of 800 x 600 that ImageMagick reads; without a screen the saved
// game stands alone.

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "../../shared_lib/graphics/image_test_tools.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "platform/common/cache_manager.h"
#include "../world/settings_match.h"
#include "world_drawing_gl_fixture.h"

namespace ZorvanTest { namespace WorldView {

namespace {

// Points the game's "logs" path at a temporary folder for the length of a test, so that saveGame
// writes there, and puts the whole path cache back afterwards.
class SavedGameThumbnailGl : public WorldDrawingGl {
protected:
    typedef std::map<std::string, std::string> PathCache;
    // Returns a reference into the process-wide cache, so an assignment through it changes the
    // paths for later tests too.
    static PathCache &pathCache() {
        return Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(Zorvan::Game::gamePathCacheKey);
    }

    void SetUp() override {
        WorldDrawingGl::SetUp();
        // A skip in the base SetUp returns only from that function; without this check the lines
        // below would still run.
        if (IsSkipped()) return;
        // Copied before the override, as TearDown writes this map back whole.
        savedPaths = pathCache();
        pathCache()["logs"] = folder.path();
    }
    void TearDown() override {
        pathCache() = savedPaths;
        WorldDrawingGl::TearDown();
    }

    ZorvanTest::TempDir folder;
    PathCache savedPaths;
};

}  // namespace

TEST_F(SavedGameThumbnailGl, ASavedGameOfADrawnMatchHasAnEightHundredBySixHundredThumbnail) {
    if (!toolAvailable("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    startMatch("Disabled");
    Zorvan::Game::Game *game = match.game.get();
    for (int frame = 0; frame < 5; ++frame) {
        game->stepWorld();
        game->render();
    }
    const std::string path = game->saveGame("thumbnail.xml", "saved/");
    EXPECT_EQ(folder.path() + "saved/thumbnail.xml", path);
    EXPECT_EQ("JPEG 800 600", identifyWhenWritten(path + ".jpg", "JPEG 800 600"));
    EXPECT_EQ(0, runTool({"xmllint", "--noout", path}).status);

    // Without a screen: the saved game alone.
    {
        // Headless only within this block; the renderer and its window stay up.
        ZorvanTest::HeadlessFor headless(true);
        const std::string alone = game->saveGame("alone.xml", "saved/");
        EXPECT_EQ(0, runTool({"xmllint", "--noout", alone}).status);
    }
    // Gives a wrongly queued thumbnail time to be written, so the checks below can't pass merely
    // by looking too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(0, renderer->getSaveScreenQueueSize());
    // identify fails on a file that doesn't exist.
    EXPECT_NE(0, runTool({"identify", folder.path() + "saved/alone.xml.jpg"}).status);
}

}}  // namespace ZorvanTest::WorldView
