#pragma once

namespace Zorvan { namespace Game {

// How a unit's starting hit or energy points are given.
enum StartValueKind {
    // The start amount is the absolute value field.
    svkValue = 0,
    // The start amount is that percentage of the maximum.
    svkPercentage = 1
};

}}  // namespace Zorvan::Game
