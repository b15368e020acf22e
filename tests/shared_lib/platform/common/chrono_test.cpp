#include "platform/common/chrono.h"

#include "fake_ticks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::localTime;
using Shared::PlatformCommon::sleepMillis;

namespace {

class ChronoTest : public ZorvanTest::FakeTicks {};

TEST_F(ChronoTest, NewStopwatchWithoutAutoStartStaysAtZero) {
    Chrono chrono;
    advance(700);
    EXPECT_FALSE(chrono.isStarted());
    EXPECT_EQ(0, chrono.getMillis());
}

TEST_F(ChronoTest, AutoStartCountsFromConstruction) {
    Chrono chrono(true);
    advance(1234);
    EXPECT_TRUE(chrono.isStarted());
    EXPECT_EQ(1234, chrono.getMillis());
    EXPECT_EQ(1, chrono.getSeconds());
}

TEST_F(ChronoTest, StopAndStartResumeTheCount) {
    Chrono chrono;
    chrono.start();
    advance(1500);
    chrono.stop();
    advance(500);
    EXPECT_EQ(1500, chrono.getMillis());
    chrono.start();
    advance(1000);
    EXPECT_EQ(2500, chrono.getMillis());
    EXPECT_EQ(2, chrono.getSeconds());
}

TEST_F(ChronoTest, SecondsAreTruncated) {
    const struct {
        uint32_t millis;
        int64_t seconds;
    } cases[] = {{999, 0}, {1000, 1}, {1999, 1}, {2000, 2}};
    for (const auto &c : cases) {
        Chrono chrono(true);
        advance(c.millis);
        EXPECT_EQ(c.seconds, chrono.getSeconds()) << c.millis << " ms";
    }
}

TEST_F(ChronoTest, QueriesInOneMillisecondAgreeAndOtherUnitsAreFresh) {
    Chrono chrono(true);
    advance(2500);
    EXPECT_EQ(2500, chrono.getMillis());
    EXPECT_EQ(2500, chrono.getMillis());
    EXPECT_EQ(2, chrono.getSeconds());
    EXPECT_EQ(2500000, chrono.queryCounter(1000000));
    advance(1);
    EXPECT_EQ(2501, chrono.getMillis());
}

TEST_F(ChronoTest, ResetKeepsRunningState) {
    Chrono stopped;
    stopped.start();
    advance(300);
    stopped.stop();
    stopped.reset();
    advance(300);
    EXPECT_EQ(0, stopped.getMillis());
    EXPECT_FALSE(stopped.isStarted());

    Chrono running(true);
    advance(300);
    EXPECT_EQ(300, running.getMillis());
    running.reset();
    advance(40);
    EXPECT_EQ(40, running.getMillis());
    EXPECT_TRUE(running.isStarted());
}

TEST_F(ChronoTest, SecondStopBanksTheTimeSinceStartAgain) {
    Chrono chrono;
    chrono.start();
    advance(200);
    chrono.stop();
    advance(100);
    chrono.stop();
    EXPECT_EQ(500, chrono.getMillis());
}

// A restart in the same millisecond as the previous start must not let the
// memo of the last query hide the newly banked time.
TEST_F(ChronoTest, RestartInSameMillisecondGivesFreshResult) {
    Chrono chrono;
    chrono.start();
    chrono.stop();
    EXPECT_EQ(0, chrono.getMillis());
    chrono.start();
    advance(500);
    chrono.stop();
    EXPECT_EQ(500, chrono.getMillis());
}

TEST_F(ChronoTest, WrappedTickCounterStillMeasures) {
    now = 0xFFFFFF00u;
    Chrono chrono(true);
    advance(0x200);
    EXPECT_EQ(512, chrono.getMillis());
    chrono.stop();
    EXPECT_EQ(512, chrono.getMillis());
}

TEST(ChronoTickSource, SleepAdvancesTheSdlCounter) {
    const uint32_t before = Chrono::getTickCount();
    sleepMillis(5);
    EXPECT_GE(Chrono::getTickCount() - before, 5u);
}

// Each test runs in a process of its own, so here the threads are the first to
// read SDL's counter, all at once, as loader threads do at start-up: none of
// their timers may read a wildly wrong time.
TEST(ChronoTickSource, TimersBegunTogetherOnTheFirstReadingMeasureSanely) {
    const int threadCount = 32;
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&] {
            while (!go.load()) {
            }
            Chrono chrono(true);
            sleepMillis(2);
            if (chrono.getMillis() > 10000) {
                ++wrong;
            }
        });
    }
    go = true;
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(LocalTime, BreaksDownInTheLocalZone) {
    const char *oldZone = std::getenv("TZ");
    const std::string savedZone = oldZone != nullptr ? oldZone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const struct tm broken = localTime(1704164645);  // 2024-01-02 03:04:05 UTC
    if (oldZone != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(124, broken.tm_year);
    EXPECT_EQ(0, broken.tm_mon);
    EXPECT_EQ(2, broken.tm_mday);
    EXPECT_EQ(3, broken.tm_hour);
    EXPECT_EQ(4, broken.tm_min);
    EXPECT_EQ(5, broken.tm_sec);
}

}  // namespace
