/*
 * Checks how the texture manager creates, initialises, ends and deletes textures, without a
 * graphics device. A recording factory is installed in the GraphicsInterface singleton, so the
 * textures a manager asks for are fakes that write each call into a shared journal. The tests then
 * compare the journal with the exact sequence they expect, or catch the error a refused call
 * throws. The factory must be set before a manager creates textures, and the journal must outlive
 * the textures that write to it.
 */
#include "graphics/texture_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "graphics/texture2d.h"
#include "graphics/texture3d.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;

namespace {

// Records the order of inits and ends of every texture it makes.
struct Journal {
    std::vector<std::string> entries;
};

// Wraps a real texture kind so that the manager handles it as usual, while init and end touch only
// the initialised flag and the journal.
template <typename Kind>
class RecordingTexture : public Kind {
public:
    RecordingTexture(Journal &journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~RecordingTexture() override { journal.entries.push_back("delete " + name); }
    void init(Texture::FilterType filter, int maxAnisotropy) override {
        // A repeated init leaves no entry, so an init line in the journal stands for a real change
        // from uninitialised to initialised.
        if (this->initialised) return;
        this->initialised = true;
        journal.entries.push_back("init " + name + " " + std::to_string(filter) + " " + std::to_string(maxAnisotropy));
    }
    void end(bool deletePixelBuffer) override {
        // The entry is built before the flag is cleared, so it can tell whether there was anything
        // to release.
        journal.entries.push_back("end " + name + (deletePixelBuffer ? " pixels" : "") +
                                  (this->initialised ? "" : " (nothing to release)"));
        this->initialised = false;
    }

private:
    Journal &journal;
    std::string name;
};

class RecordingFactory : public GraphicsFactory {
public:
    explicit RecordingFactory(Journal &journal) : journal(journal) {}
    Texture2D *newTexture2D() override {
        // Returning early leaves the counter alone: after t1 and a null, the next texture is t2.
        if (giveNull) return nullptr;
        return new RecordingTexture<Texture2D>(journal, "t" + std::to_string(++made));
    }
    // Both kinds share one counter, so the number in a name gives the order of creation across
    // kinds: t1, then w2.
    Texture3D *newTexture3D() override { return new RecordingTexture<Texture3D>(journal, "w" + std::to_string(++made)); }

    bool giveNull = false;

private:
    Journal &journal;
    int made = 0;
};

class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override { GraphicsInterface::getInstance().setFactory(&factory); }
    // The singleton outlives the fixture, so its pointer to the factory is cleared before the
    // factory member is destroyed.
    void TearDown() override { GraphicsInterface::getInstance().setFactory(nullptr); }

    Journal journal;
    // Declared after journal because the factory keeps a reference to it.
    RecordingFactory factory{journal};
};

using Entries = std::vector<std::string>;

}  // namespace

TEST_F(TextureManagerTest, InitialisesInOrderWithItsFilterSettings) {
    TextureManager manager;
    manager.newTexture2D();
    manager.newTexture3D();
    manager.setFilter(Texture::trilinear);
    manager.setMaxAnisotropy(4);
    manager.init();
    manager.init();  // already initialised: nothing more
    // The first number is the filter, with trilinear being 1, and the second is the anisotropy.
    // Both are set after the textures were made, so they are read at init time.
    EXPECT_EQ(journal.entries, (Entries{"init t1 1 4", "init w2 1 4"}));
}

TEST_F(TextureManagerTest, ForcedInitReleasesTheOldGpuCopyBeforeItRebuilds) {
    TextureManager manager;
    manager.newTexture2D();
    manager.init();
    journal.entries.clear();
    manager.init(true);
    // The end entry lacks the word pixels: the pixel data stays, so the texture can be built from
    // it again. The 0 and 1 are the manager's settings when no setter was called.
    EXPECT_EQ(journal.entries, (Entries{"end t1", "init t1 0 1"}));
}

TEST_F(TextureManagerTest, ANullEntryStopsInitBeforeTheTexturesBehindIt) {
    TextureManager manager;
    manager.newTexture2D();
    factory.giveNull = true;
    EXPECT_EQ(manager.newTexture2D(), nullptr);
    factory.giveNull = false;
    manager.newTexture2D();
    try {
        manager.init();
        FAIL() << "init went past a null texture";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "texture == NULL during init");
    }
    // t2 stands behind the null entry and has not been initialised, which is why end reports
    // nothing to release for it below.
    EXPECT_EQ(journal.entries, (Entries{"init t1 0 1"}));
    journal.entries.clear();
    manager.end();  // skips the null entry
    EXPECT_EQ(journal.entries, (Entries{"end t1 pixels", "delete t1", "end t2 pixels (nothing to release)", "delete t2"}));
    EXPECT_TRUE(manager.getTextures().empty());
}

TEST_F(TextureManagerTest, EndTextureRemovesOnlyThatTexture) {
    TextureManager manager;
    Texture2D *first = manager.newTexture2D();
    Texture2D *second = manager.newTexture2D();
    Texture2D *third = manager.newTexture2D();
    manager.endTexture(second, true);
    // The two remaining textures keep their order.
    EXPECT_EQ(manager.getTextures(), (std::vector<Texture *>{first, third}));
    EXPECT_EQ(journal.entries, (Entries{"end t2 pixels (nothing to release)", "delete t2"}));
    journal.entries.clear();
    manager.endTexture(nullptr, true);  // nothing to do
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(TextureManagerTest, ATextureOutsideTheListIsRefusedOnlyWhenItMustBeListed) {
    TextureManager manager;
    manager.newTexture2D();
    auto *stray = new RecordingTexture<Texture2D>(journal, "stray");
    try {
        // The last argument says whether the texture must be in the list. The refusal comes before
        // any end or delete, so stray is still alive for the second call.
        manager.endTexture(stray, true);
        FAIL() << "ended a texture that is not in the list";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "found == false in endTexture");
    }
    EXPECT_TRUE(journal.entries.empty());
    manager.endTexture(stray, false);
    EXPECT_EQ(journal.entries, (Entries{"end stray pixels (nothing to release)", "delete stray"}));
    EXPECT_EQ(manager.getTextures().size(), 1u);
}

TEST_F(TextureManagerTest, WithoutAFactoryNothingIsMade) {
    GraphicsInterface::getInstance().setFactory(nullptr);
    TextureManager manager;
    EXPECT_THROW(manager.newTexture2D(), talvor_runtime_error);
    // The failed creation must not leave an entry behind in the list.
    EXPECT_TRUE(manager.getTextures().empty());
}

TEST_F(TextureManagerTest, IsRefusedInAHeadlessServer) {
    Shared::Util::headlessMode = true;
    EXPECT_THROW(TextureManager(), talvor_runtime_error);
    // The flag is global to the process, so it is put back for the tests that follow.
    Shared::Util::headlessMode = false;
}
