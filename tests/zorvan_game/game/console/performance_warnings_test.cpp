// The report of the match steps that took too long, and its warnings on
// standard output.

#include "game/console/performance_warnings.h"

#include <gtest/gtest.h>

#include "../../global/test_game_config.h"

using namespace Zorvan::Game;

namespace {

// Feeds hand-made step times to the report and compares the returned text and what reaches
// standard output. The tests write to the configuration that testGameConfig hands out by
// reference, so the fixture resets the three settings before and after each test. The returned
// report doesn't depend on printing, which needs both the setting and the call's flag.
class PerformanceWarningsTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.setString("PerformanceWarningEnabled", "", true);
        config.setString("PerformanceWarningMillis", "", true);
        config.setString("PerformanceWarningRenderMillis", "", true);
    }
    void TearDown() override { SetUp(); }

    Config &config = ZorvanTest::testGameConfig();
};

TEST_F(PerformanceWarningsTest, StepsAtOrAboveTheirThresholdsAreReported) {
    struct Case {
        Zorvan::Game::PerformanceCounts counts;
        std::string report;
    };
    // The pairs 39/40 and 6/7 show that a time equal to its threshold is reported. In the last
    // case 8 passes the general 7, while the render step's 12 would pass it too but stays under
    // its own 40.
    const Case cases[] = {
        {{}, ""},
        {{{"TALVOR.RENDER", 39}}, ""},
        {{{"TALVOR.RENDER", 40}}, "TALVOR.RENDER = avg millis: 40"},
        {{{"World.update", 6}}, ""},
        {{{"World.update", 7}}, "World.update = avg millis: 7"},
        // Only the exact render name takes the render threshold.
        {{{"TALVOR.RENDER.extra", 8}, {"TALVOR.RENDER", 12}}, "TALVOR.RENDER.extra = avg millis: 8"},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(reportPerformanceCounts(entry.counts, config, false, 1), entry.report);
    }
}

TEST_F(PerformanceWarningsTest, WarningsArePrintedOnlyWhenSwitchedOn) {
    // The steps come back in byte order, capital T before the small letters, and c.step drops out
    // because 3 is below 7.
    const Zorvan::Game::PerformanceCounts counts = {
        {"b.step", 9}, {"TALVOR.RENDER", 55}, {"a.step", 100}, {"c.step", 3}};
    const std::string lines =
        "TALVOR.RENDER = avg millis: 55\na.step = avg millis: 100\nb.step = avg millis: 9";

    testing::internal::CaptureStdout();
    EXPECT_EQ(reportPerformanceCounts(counts, config, true, 1234), lines);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    config.setBool("PerformanceWarningEnabled", true, true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(reportPerformanceCounts(counts, config, true, 1234), lines);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "=====================================\nPERFORMANCE WARNINGS for World Frame: 1234\n"
              "*PERFORMANCE WARNING* TALVOR.RENDER = avg millis: 55\n"
              "*PERFORMANCE WARNING* a.step = avg millis: 100\n"
              "*PERFORMANCE WARNING* b.step = avg millis: 9\n");

    testing::internal::CaptureStdout();
    reportPerformanceCounts(counts, config, false, 1234);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The new limits take effect on the next call: 55 is under 60 and 9 is under 10, so just
    // a.step remains.
    config.setInt("PerformanceWarningMillis", 10, true);
    config.setInt("PerformanceWarningRenderMillis", 60, true);
    EXPECT_EQ(reportPerformanceCounts(counts, config, false, 1), "a.step = avg millis: 100");
}

}  // namespace
