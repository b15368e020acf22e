#include <gtest/gtest.h>

#include "game/join_stage_watch.h"

using Zorvan::Game::JoinStageWatch;

namespace {

JoinStageWatch::Bounds bounds() {
    JoinStageWatch::Bounds value;
    value.requestSeconds = 30;
    value.transferSeconds = 120;
    value.readySeconds = 60;
    return value;
}

// Each stage's clock starts when the stage is first seen, and the stage's
// own bound decides: a slow fetch is not cut by the request's bound.
TEST(JoinStageWatch, EachStageIsBoundByItsOwnSecondsFromItsStart) {
    struct Case {
        const char *what;
        JoinStageWatch::Fetch stage;
        int bound;
    };
    const Case cases[] = {{"the request", JoinStageWatch::notFetched, 30},
                          {"the saved game's transfer", JoinStageWatch::fetchBegun, 120},
                          {"the joiner's ready", JoinStageWatch::fetchDone, 60}};
    for (const Case &entry : cases) {
        JoinStageWatch watch(bounds());
        // Ten seconds into the request, the stage under test begins.
        EXPECT_EQ(0, watch.overdueSeconds(3, JoinStageWatch::notFetched, 0)) << entry.what;
        EXPECT_EQ(0, watch.overdueSeconds(3, entry.stage, 10000)) << entry.what;
        const int64_t stageStart = entry.stage == JoinStageWatch::notFetched ? 0 : 10000;
        EXPECT_EQ(0, watch.overdueSeconds(3, entry.stage, stageStart + entry.bound * 1000)) << entry.what;
        EXPECT_EQ(entry.bound, watch.overdueSeconds(3, entry.stage, stageStart + entry.bound * 1000 + 1))
            << entry.what;
        EXPECT_EQ(0, watch.overdueSeconds(4, entry.stage, stageStart + entry.bound * 1000 + 1))
            << entry.what << ": another slot's clock starts on its own";
    }
}

TEST(JoinStageWatch, AFinishedSlotOrOneOutsideTheTableIsNeverOverdue) {
    JoinStageWatch watch(bounds());
    watch.overdueSeconds(2, JoinStageWatch::fetchBegun, 0);
    watch.finish(2);
    EXPECT_EQ(0, watch.overdueSeconds(2, JoinStageWatch::fetchBegun, 1000000));
    EXPECT_EQ(0, watch.overdueSeconds(-1, JoinStageWatch::notFetched, 1000000));
    EXPECT_EQ(0, watch.overdueSeconds(8, JoinStageWatch::notFetched, 1000000));
    // A stage seen earlier than the one reached does not start it again.
    watch.overdueSeconds(5, JoinStageWatch::fetchDone, 0);
    EXPECT_EQ(60, watch.overdueSeconds(5, JoinStageWatch::notFetched, 60001));
}

}  // namespace
