#include <gtest/gtest.h>

#include "game/client_pace.h"

using Zorvan::Game::ClientPace;

namespace {

const int period = 10;

// One call in each of the frame slots first to first + count - 1.
void fillSlots(ClientPace &pace, int firstSlot, int count, int lead, int waitedMillis) {
    for (int slot = firstSlot; slot < firstSlot + count; ++slot) {
        const int frame = slot * period;
        pace.update(frame, period, lead > 0 ? frame + lead : 0, waitedMillis);
    }
}

int stepsOfCalls(ClientPace &pace, int calls) {
    int steps = 0;
    for (int i = 0; i < calls; ++i) {
        steps += pace.adjustSteps(1);
    }
    return steps;
}

TEST(ClientPace, EarlyInTwentyNineSlotsRunsTwoStepsForTheSmallestLeadOverFive) {
    ClientPace pace;
    // Slots 2 to 30: 30 wraps to slot 0, and the slot after the newest is
    // emptied each call, so 29 slots hold a lead.
    fillSlots(pace, 2, 28, 9, 0);
    EXPECT_EQ(0, pace.getSpeedUpFrames());
    pace.update(30 * period, period, 30 * period + 6, 0);
    EXPECT_EQ(1, pace.getSpeedUpFrames()) << "smallest lead 6, less 5";
    EXPECT_EQ(2, pace.adjustSteps(1));
    EXPECT_EQ(1, pace.adjustSteps(1));
}

TEST(ClientPace, WaitingInFourSlotsSkipsStepsForTheirMeanWait) {
    ClientPace pace;
    // 2, 2, 3 and 5 frames at 40 steps a second: 50, 50, 75 and 125 ms.
    const int waits[] = {50, 50, 75, 125};
    for (int i = 0; i < 4; ++i) {
        pace.update((2 + i) * period, period, 0, waits[i]);
    }
    EXPECT_EQ(3, pace.getSlowDownFrames()) << "12 / 4";
    EXPECT_EQ(0, stepsOfCalls(pace, 3));
    EXPECT_EQ(1, pace.adjustSteps(1));
}

TEST(ClientPace, FewWaitsAndTooSmallLeadsChangeNothing) {
    ClientPace pace;
    fillSlots(pace, 2, 3, 0, 100);
    fillSlots(pace, 5, 20, 5, 0);
    EXPECT_EQ(0, pace.getSpeedUpFrames());
    EXPECT_EQ(0, pace.getSlowDownFrames());
    EXPECT_EQ(1, pace.adjustSteps(1));
    // Before two frame periods nothing is noted.
    ClientPace fresh;
    for (int frame = 0; frame < 2 * period; ++frame) {
        fresh.update(frame, period, 0, 1000);
    }
    fillSlots(fresh, 2, 3, 0, 100);
    EXPECT_EQ(0, fresh.getSlowDownFrames());
}

}  // namespace
