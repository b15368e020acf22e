#pragma once

#include <array>
#include <cstdint>

#include "facilities/game_constants.h"

namespace Zorvan { namespace Game {

// A client's pace against its server's: per network frame slot of the last
// 30 it notes how far the server's announced frame was ahead of its own and
// how long it waited for the server. Early in every slot it runs two world
// steps per update call for a while; often kept waiting it holds back.
class ClientPace {
public:
    static const int historySize = 30;
    // World steps per second, to turn waited milliseconds into frames.
    static const int stepRate = 40;
    // Leads of more than this many frames count as early.
    static const int earlyLead = 5;
    // This many waiting slots make the client slow down.
    static const int waitingSlotsToSlowDown = 4;

    ClientPace() { reset(); }
    void reset();
    // One update call of a client that steps once: frameCount the world's
    // frame, serverFrameCount the last frame the server announced (0 or
    // below: none yet), waitedMillis how long the last server message was
    // waited for. Nothing before the world has run two frame periods.
    void update(int frameCount, int framePeriod, int64_t serverFrameCount, int64_t waitedMillis);
    // The world steps of this update call: 2 while speeding up, 0 while
    // slowing down; a call without steps changes nothing.
    int adjustSteps(int steps);
    int getSpeedUpFrames() const { return speedUpFrames; }
    int getSlowDownFrames() const { return slowDownFrames; }

private:
    void emptyHistories();

    std::array<int, historySize> framesReceivedEarly;
    std::array<int, historySize> framesWaited;
    int speedUpFrames = 0;
    int slowDownFrames = 0;
};

}}  // namespace Zorvan::Game
