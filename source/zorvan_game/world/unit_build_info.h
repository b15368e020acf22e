#pragma once

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class Unit;
class UnitType;

// A building a unit was ordered to place but has not placed yet: the ghost
// that the player's screen shows at the building site.
struct UnitBuildInfo {
    const Unit *unit = nullptr;
    const UnitType *buildUnit = nullptr;
    Vec2i pos;
    int facing = 0;
};

}}  // namespace Zorvan::Game
