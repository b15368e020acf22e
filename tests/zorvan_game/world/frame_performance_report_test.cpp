#include "world/frame_performance_report.h"

#include <gtest/gtest.h>

#include "../global/test_game_config.h"

namespace {

using Zorvan::Game::FramePerformanceReport;

// The setting is kept between frames, yet a change of it reaches the next
// report.
TEST(FramePerformanceReportTest, FollowsTheSettingWhenItChanges) {
    Zorvan::Game::Config &config = ZorvanTest::testGameConfig();
    config.setBool("ShowPerfStats", false, true);
    EXPECT_FALSE(FramePerformanceReport().isEnabled());
    config.setBool("ShowPerfStats", true, true);
    EXPECT_TRUE(FramePerformanceReport().isEnabled());
    EXPECT_TRUE(FramePerformanceReport().isEnabled());
    config.setBool("ShowPerfStats", false, true);
    EXPECT_FALSE(FramePerformanceReport().isEnabled());
}

}  // namespace
