/*
 * Checks an interval timer against a fake tick counter, so that expected firings fall on exact
 * ticks. The fixture moves the counter through advance() and now, and poll() gathers several
 * answers while time stands still. Cases cover the interval taken from a rate, catching up after a
 * delay, the reset, the wrap of the counter and rates without a usable interval.
 */
#include "platform/common/interval_timer.h"

#include "fake_ticks.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using Shared::PlatformCommon::IntervalTimer;

namespace {

class IntervalTimerTest : public ZorvanTest::FakeTicks {
protected:
    // The answers of the next calls, all made at the current tick.
    std::vector<bool> poll(IntervalTimer &timer, int calls) {
        std::vector<bool> answers;
        for (int i = 0; i < calls; ++i) {
            answers.push_back(timer.isTime());
        }
        return answers;
    }
};

TEST_F(IntervalTimerTest, IntervalIsTruncatedThousandthOfRate) {
    // Rates with a remainder show the truncation: 1000 / 3 is 333.33, which must give 333.
    const struct {
        float rate;
        int32_t interval;
    } cases[] = {{40.0f, 25}, {100.0f, 10}, {1.0f, 1000}, {3.0f, 333}, {0.5f, 2000}};
    for (const auto &c : cases) {
        IntervalTimer timer;
        timer.init(c.rate, 10);
        EXPECT_EQ(c.interval, timer.getInterval()) << c.rate;
    }
}

TEST_F(IntervalTimerTest, FiresOncePerInterval) {
    IntervalTimer timer;
    timer.init(40.0f, 10);
    // A rate of 40 gives 25 ticks, so 24 is the last tick without an answer.
    advance(24);
    EXPECT_FALSE(timer.isTime());
    advance(1);
    EXPECT_EQ((std::vector<bool>{true, false}), poll(timer, 2));
    advance(25);
    EXPECT_TRUE(timer.isTime());
}

TEST_F(IntervalTimerTest, CatchUpIsLimitedToRunsOfLimitTicks) {
    IntervalTimer timer;
    timer.init(40.0f, 10);
    advance(300);  // 12 ticks due
    // 300 / 25 leaves 12 due. Ten come in a row, one false marks the limit, the other two follow
    // and a last false ends the backlog: 14 calls.
    std::vector<bool> expected(10, true);
    expected.push_back(false);
    expected.push_back(true);
    expected.push_back(true);
    expected.push_back(false);
    EXPECT_EQ(expected, poll(timer, 14));
}

TEST_F(IntervalTimerTest, ResetDropsMissedTicks) {
    IntervalTimer timer;
    timer.init(40.0f, 10);
    advance(300);
    timer.reset();
    EXPECT_FALSE(timer.isTime());
    advance(25);
    EXPECT_EQ((std::vector<bool>{true, false}), poll(timer, 2));
}

TEST_F(IntervalTimerTest, KeepsFiringAcrossCounterWrap) {
    // The counter starts 16 ticks below its wrap, so the first interval of 25 spans it.
    now = 0xFFFFFFF0u;
    IntervalTimer timer;
    timer.init(40.0f, 10);
    advance(30);  // the counter wraps to 14
    EXPECT_EQ((std::vector<bool>{true, false}), poll(timer, 2));
    advance(25);
    EXPECT_TRUE(timer.isTime());
}

// A rate that gives no finite interval must not turn into an undefined
// conversion; such a timer simply never fires.
TEST_F(IntervalTimerTest, NonPositiveRateNeverFires) {
    // NaN compares false with everything, so a plain test for rate <= 0 would let it through.
    for (float rate : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        IntervalTimer timer;
        timer.init(rate, 10);
        advance(100000);
        EXPECT_FALSE(timer.isTime()) << rate;
    }
}

}  // namespace
