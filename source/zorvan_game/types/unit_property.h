#pragma once

namespace Zorvan { namespace Game {

// Flags of a unit type, read from the XML words "burnable" and "rotated_climb"
// in this order. A burnable unit also gets a fire effect when it is badly hurt.
enum UnitProperty {
    pBurnable = 0,
    pRotatedClimb = 1,

    pCount = 2
};

}}  // namespace Zorvan::Game
