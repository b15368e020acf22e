/*
 * Decides how many world steps a client runs per update call from how it has kept up with the
 * server. update files one lead and one wait per network frame in two ring buffers and, once
 * enough slots agree, sets one of two counters and empties the buffers; adjustSteps then spends
 * that counter, one per call that has steps.
 */
#include "game/client_pace.h"

#include <climits>
#include <cstdio>

#include "util/system_flags.h"

namespace Zorvan { namespace Game {

void ClientPace::reset() {
    emptyHistories();
    speedUpFrames = 0;
    slowDownFrames = 0;
}

void ClientPace::emptyHistories() {
    framesReceivedEarly.fill(-1);
    framesWaited.fill(-1);
}

void ClientPace::update(int frameCount, int framePeriod, int64_t serverFrameCount, int64_t waitedMillis) {
    if (framePeriod <= 0 || frameCount < 2 * framePeriod) {
        return;
    }
    // With framePeriod 20, frame 645 falls in slot 32 % 30 = 2, and slot 3 is emptied for the
    // period to come. One slot is thus always free, which is why 29 leads, not 30, make the early
    // case below.
    const int slot = (frameCount - frameCount % framePeriod) / framePeriod % historySize;
    const int next = (slot + 1) % historySize;
    framesReceivedEarly[next] = -1;
    framesWaited[next] = -1;
    if (framesReceivedEarly[slot] == -1 && serverFrameCount > 0 && serverFrameCount > frameCount) {
        framesReceivedEarly[slot] = static_cast<int>(serverFrameCount - frameCount);
    }
    // Noted once per slot: 250 ms give 10 frames, and a wait under 25 ms gives 0, which does not
    // count as waiting below.
    if (framesWaited[slot] == -1) {
        framesWaited[slot] = waitedMillis > 0 ? static_cast<int>(waitedMillis * stepRate / 1000) : 0;
        if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("world.getFrameCount():%d index %d Client waited:%d ms\n", frameCount, slot,
                        static_cast<int>(waitedMillis));
            std::printf("ClienttimeClientWaitedForLastMessage:%d ms  which is %d frames \n",
                        static_cast<int>(waitedMillis), framesWaited[slot]);
        }
    }
    int early = 0;
    int smallestLead = INT_MAX;
    int waiting = 0;
    int waitedTotal = 0;
    for (int i = 0; i < historySize; ++i) {
        if (framesReceivedEarly[i] > earlyLead) {
            ++early;
            smallestLead = framesReceivedEarly[i] < smallestLead ? framesReceivedEarly[i] : smallestLead;
        }
        if (framesWaited[i] > 0) {
            ++waiting;
            waitedTotal += framesWaited[i];
        }
    }
    if (early == historySize - 1) {
        // With a smallest lead of 8 frames the next 3 calls run two steps.
        speedUpFrames = smallestLead - earlyLead;
        slowDownFrames = 0;
        if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("Worldframe %d : Client will speed up: %d frames\n", frameCount, speedUpFrames);
        }
        emptyHistories();
    } else if (waiting >= waitingSlotsToSlowDown) {
        slowDownFrames = waitedTotal / waiting;
        speedUpFrames = 0;
        if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("Worldframe %d : Client will slow down: %d frames\n", frameCount, slowDownFrames);
        }
        emptyHistories();
    }
}

int ClientPace::adjustSteps(int steps) {
    if (steps <= 0) {
        return steps;
    }
    if (speedUpFrames > 0) {
        steps = 2;
        --speedUpFrames;
    }
    // At most one of the counters is above 0, as update clears one when it sets the other.
    if (slowDownFrames > 0) {
        steps = 0;
        --slowDownFrames;
    }
    return steps;
}

}}  // namespace Zorvan::Game
