#pragma once

namespace Zorvan { namespace Game {

// How a faction takes part in a match. A live faction keeps its own override,
// where fptEndCount means that its faction type's value applies.
enum FactionPersonalityType {
    fptNormal = 0,
    fptObserver = 1,
    fptEndCount = 2
};

}}  // namespace Zorvan::Game
