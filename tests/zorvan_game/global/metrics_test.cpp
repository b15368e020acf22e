/*
 * Checks how the screen size is taken from the settings or from the caller, and how window pixels
 * become units of the fixed 1000 by 750 virtual screen. Settings and Metrics are both shared by
 * the tests of the program, so a size set by one test stays until the next reload. For that reason
 * the fixture renews the height setting around each test, and tests that need a certain size call
 * reload first. A zero passed to reload means that the setting is used, while a zero in the
 * setting itself is kept and raises an error only when something is divided by it.
 */
#include "global/metrics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "global/config.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using testing::HasSubstr;
using Zorvan::Game::Config;
using Zorvan::Game::Metrics;

namespace {

// The game settings hold the width; the height is a temporary value that a
// test can take away.
Config &gameConfig() {
    // The folder comes before the settings because their initializer writes game.ini into it. Both
    // are static, so the file is written once, on the first call.
    static ZorvanTest::TempDir folder;
    static Config &config = Config::getInstance(
        Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
        Config::FileNamePair(folder.write("game.ini", "ScreenWidth=1280\n"), folder.file("user.ini")),
        Config::FlagPair(true, false), "");
    return config;
}

class MetricsTest : public testing::Test {
protected:
    void SetUp() override { gameConfig().setString("ScreenHeight", "1024", true); }
    void TearDown() override { gameConfig().setString("ScreenHeight", "", true); }

    Metrics &metrics() { return Metrics::getInstance(); }
};

}  // namespace

TEST_F(MetricsTest, FirstUseAndZeroSizesTakeTheSettings) {
    // The first use builds the object from the settings, including the height that SetUp has just
    // put there.
    EXPECT_EQ(metrics().getScreenW(), 1280);
    EXPECT_EQ(metrics().getScreenH(), 1024);
    // Another size goes in first, so that the zeros visibly bring the settings back.
    metrics().reload(800, 600);
    metrics().reload(0, 0);
    EXPECT_EQ(metrics().getScreenW(), 1280);
    EXPECT_EQ(metrics().getScreenH(), 1024);
    EXPECT_EQ(metrics().getVirtualW(), 1000);
    EXPECT_EQ(metrics().getVirtualH(), 750);
}

TEST_F(MetricsTest, MissingScreenSizeSettingRaisesTheMissingKeyError) {
    // Fetched while the height is still set: a first use reads the settings too, and without the
    // height it would throw outside the try block.
    Metrics &built = metrics();
    gameConfig().setString("ScreenHeight", "", true);
    try {
        built.reload(0, 0);
        FAIL() << "built without a screen height";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("ScreenHeight"));
    }
    // A size given by the caller needs no setting.
    built.reload(640, 480);
    EXPECT_EQ(built.getScreenH(), 480);
}

TEST_F(MetricsTest, ConvertsPixelsToVirtualUnitsTruncating) {
    metrics().reload(1920, 1080);
    // 1919 * 1000 / 1920 is 999.48 and gives 999, so the last pixel stays below 1000.
    EXPECT_EQ(metrics().toVirtualX(1919), 999);
    EXPECT_EQ(metrics().toVirtualX(960), 500);
    EXPECT_EQ(metrics().toVirtualX(0), 0);
    EXPECT_EQ(metrics().toVirtualY(1079), 749);
    EXPECT_EQ(metrics().toVirtualY(540), 375);
    // Far outside the window the product must not overflow.
    EXPECT_EQ(metrics().toVirtualX(3000000), 1562500);

    metrics().reload(800, 600);
    EXPECT_FLOAT_EQ(metrics().getAspectRatio(), 1.3333334f);
}

TEST_F(MetricsTest, PanelAndMinimapRectanglesAreOpen) {
    metrics().reload(1024, 768);
    // Points on an edge count as outside. The minimap starts at 10, 608 and takes x from 11 to 137
    // and y from 609 to 735; the display starts at 800, 250 and ends before 928 and 730.
    const struct {
        int x, y;
        bool inMinimap, inDisplay;
    } points[] = {{10, 700, false, false},  {11, 609, true, false},  {138, 700, false, false},
                  {137, 735, true, false},  {137, 736, false, false}, {927, 729, false, true},
                  {928, 500, false, false}, {801, 251, false, true}, {800, 500, false, false},
                  {850, 250, false, false}, {850, 730, false, false}};
    for (const auto &point : points) {
        EXPECT_EQ(metrics().isInMinimap(point.x, point.y), point.inMinimap) << point.x << "," << point.y;
        EXPECT_EQ(metrics().isInDisplay(point.x, point.y), point.inDisplay) << point.x << "," << point.y;
    }
    EXPECT_EQ(metrics().getMinimapX(), 10);
    EXPECT_EQ(metrics().getMinimapY(), 608);
    EXPECT_EQ(metrics().getDisplayX(), 800);
    EXPECT_EQ(metrics().getDisplayY(), 250);
    EXPECT_EQ(metrics().getDisplayW(), 128);
    EXPECT_EQ(metrics().getDisplayH(), 480);
}

TEST_F(MetricsTest, ZeroScreenSizeFromSettingsRaisesDivisionErrors) {
    gameConfig().setString("ScreenWidth", "0", true);
    gameConfig().setString("ScreenHeight", "0", true);
    metrics().reload(0, 0);
    // TearDown resets just the height, so the width is reset here, before a failure can leave the
    // test. The Metrics object keeps the zeros it has already read.
    gameConfig().setString("ScreenWidth", "", true);
    try {
        metrics().getAspectRatio();
        FAIL() << "divided by a zero height";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("div by 0 screenH == 0"));
    }
    EXPECT_THROW(metrics().toVirtualY(10), Shared::Platform::talvor_runtime_error);
    try {
        metrics().toVirtualX(10);
        FAIL() << "divided by a zero width";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("div by 0 screenW == 0"));
    }
}
