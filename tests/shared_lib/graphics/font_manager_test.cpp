// The font manager of a resource scope: making, initialising and ending fonts.
#include "graphics/font_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;

namespace {

using Journal = std::vector<std::string>;

// Legacy fonts (no back end to load) that note what is done to them.
template <typename Base>
class RecordingFont : public Base {
public:
    RecordingFont(Journal &journal, const std::string &name) : journal(journal), name(name) {}
    // Logging the destructor lets a test see that a font was deleted, not merely ended.
    ~RecordingFont() override { journal.push_back("delete " + name); }
    void init() override { journal.push_back("init " + name); }
    void end() override { journal.push_back("end " + name); }

private:
    // Held by reference, so the journal must outlive the fonts: even their destructors write to
    // it.
    Journal &journal;
    std::string name;
};

class FontFactory : public GraphicsFactory {
public:
    explicit FontFactory(Journal &journal) : journal(journal) {}
    // The caller receives a bare pointer. The manager deletes it when the font is ended, so the
    // factory keeps no record of it.
    Font2D *newFont2D() override { return new RecordingFont<Font2D>(journal, "2d" + std::to_string(made++)); }
    Font3D *newFont3D() override { return new RecordingFont<Font3D>(journal, "3d" + std::to_string(made++)); }

private:
    Journal &journal;
    // One counter serves both kinds, so the number in a name gives the overall order of making:
    // 2d0, 3d1, 2d2.
    int made = 0;
};

class FontManagerTest : public ::testing::Test {
protected:
    // These settings are global to the program. TearDown puts them back, or later tests would run
    // with legacy fonts and a pointer to a factory that is gone.
    void SetUp() override {
        Shared::Util::headlessMode = false;
        Font::forceLegacyFonts = true;
        GraphicsInterface::getInstance().setFactory(&factory);
    }
    void TearDown() override {
        GraphicsInterface::getInstance().setFactory(nullptr);
        Font::forceLegacyFonts = false;
        Shared::Util::headlessMode = false;
    }

    // Declared before the factory, which takes a reference to it; members are built in this order
    // and destroyed in reverse.
    Journal journal;
    FontFactory factory{journal};
};

TEST_F(FontManagerTest, InitAndEndReachEveryFontInOrder) {
    {
        FontManager manager;
        Font2D *first = manager.newFont2D();
        Font3D *second = manager.newFont3D();
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(2u, manager.getFonts().size());
        EXPECT_TRUE(journal.empty());  // made, not initialised
        manager.init();
        manager.end();
        // After end the manager is empty but still usable, as the next request shows.
        EXPECT_TRUE(manager.getFonts().empty());
        manager.newFont2D();
    }  // the destructor ends what is left
    // Each font is ended and deleted before the next one is touched. The last font was never
    // initialised and is ended all the same.
    const Journal expected = {"init 2d0", "init 3d1", "end 2d0", "delete 2d0", "end 3d1", "delete 3d1",
                              "end 2d2",  "delete 2d2"};
    EXPECT_EQ(expected, journal);
}

TEST_F(FontManagerTest, EndFontEndsOnlyFontsItHolds) {
    FontManager manager;
    Font2D *held = manager.newFont2D();
    manager.newFont2D();
    // The flag decides what happens when the font is not held: true raises an error, false ignores
    // the call. A null font is ignored even with true.
    manager.endFont(held, true);
    EXPECT_EQ((Journal{"end 2d0", "delete 2d0"}), journal);
    EXPECT_EQ(1u, manager.getFonts().size());

    journal.clear();
    // This font lives on the stack, so the manager must never delete it. Its own deletion is noted
    // after the last check.
    RecordingFont<Font2D> stranger(journal, "stranger");
    manager.endFont(&stranger, false);  // left alone: it stays the caller's
    manager.endFont(nullptr, true);
    EXPECT_TRUE(journal.empty());
    try {
        manager.endFont(&stranger, true);
        FAIL() << "no error for a font the manager does not hold";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ("found == false in endFont", e.what());
    }
    // The error comes before the stranger is touched: it is neither ended nor deleted.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(1u, manager.getFonts().size());
}

TEST_F(FontManagerTest, RefusesHeadlessServersAndAMissingFactory) {
    Shared::Util::headlessMode = true;
    // The constructor itself refuses, before any font is asked for.
    EXPECT_THROW(FontManager(), talvor_runtime_error);
    Shared::Util::headlessMode = false;
    FontManager manager;
    // The manager already exists, so the error shows that the factory is looked up at each request
    // and not kept from construction.
    GraphicsInterface::getInstance().setFactory(nullptr);
    EXPECT_THROW(manager.newFont2D(), talvor_runtime_error);
    GraphicsFactory nothing;
    GraphicsInterface::getInstance().setFactory(&nothing);
    // A factory that makes no font gives null. The manager passes it on and does not store it, so
    // init and end meet no null entry.
    EXPECT_EQ(nullptr, manager.newFont3D());
    EXPECT_TRUE(manager.getFonts().empty());
}

}  // namespace
