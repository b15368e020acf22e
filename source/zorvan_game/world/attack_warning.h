#pragma once

namespace Zorvan { namespace Game {

// Where the local player was last warned of an enemy and when: a sighting
// near it within its lifetime only refreshes it instead of sounding again.
struct AttackWarning {
    float x = 0.0f;
    float y = 0.0f;
    // The world frame of the last sighting.
    int lastFrameCount = 0;
};

}}  // namespace Zorvan::Game
