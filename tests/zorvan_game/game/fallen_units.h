#pragma once

// Units of a match brought down as a killing blow does it, so that the
// scenario's script hears of each death.
#include <string>
#include <vector>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"

namespace ZorvanTest {

// Every living unit of that type of the faction falls; the count of those
// that fell.
inline int unitsOfTypeFall(Zorvan::Game::Faction &faction, const std::string &typeName) {
    std::vector<Zorvan::Game::Unit *> falling;
    for (int i = 0; i < faction.getUnitCount(); ++i) {
        Zorvan::Game::Unit *unit = faction.getUnit(i);
        if (unit->isAlive() && unit->getType()->getName(false) == typeName) falling.push_back(unit);
    }
    for (Zorvan::Game::Unit *unit : falling) {
        // The hp go, then the death is told.
        unit->decHp(unit->getHp());
        unit->recordDeath(Zorvan::Game::Unit::causeAttack);
    }
    return static_cast<int>(falling.size());
}

}  // namespace ZorvanTest
