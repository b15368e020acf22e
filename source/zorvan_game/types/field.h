#pragma once

namespace Zorvan { namespace Game {

// Where a unit can be, and which of those places an attack can hit. Per-field
// flag tables are indexed by it. The XML words are "land" and "air".
enum Field {
    fLand = 0,
    fAir = 1,

    fieldCount = 2
};

}}  // namespace Zorvan::Game
