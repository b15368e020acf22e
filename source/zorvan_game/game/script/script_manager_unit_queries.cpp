// What the scripts' engine functions for unit, faction and cell questions
// ask of the script manager.

#include <string>

#include "game/script/script_manager.h"
#include "type_instances/unit.h"
#include "types/level.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;

namespace {

// The property numbers are those of the unit trigger events.
enum UnitProperty { upNone = 0, upHp = 1, upEp = 2, upLevel = 3, upField = 4, upSkill = 5 };

}  // namespace

// The yes or no becomes 1 or 0 because the engine function pushes it as an int. Lua counts 0 as
// true, so a script has to compare the answer with 1 or 0.
int ScriptManager::getIsUnitAlive(int unitId) { return requireUnitWorld().getIsUnitAlive(unitId) ? 1 : 0; }

Vec2i ScriptManager::getUnitPosition(int unitId) { return requireUnitWorld().getUnitPosition(unitId); }

int ScriptManager::getUnitFaction(int unitId) { return requireUnitWorld().getUnitFactionIndex(unitId); }

// An id without a unit gives an empty name, not an error, so a script may ask about a unit that is
// already gone.
std::string ScriptManager::getUnitName(int unitId) {
    const Unit *unit = requireUnitWorld().findUnitById(unitId);
    return unit != nullptr ? unit->getType()->getName(false) : std::string();
}

int ScriptManager::getUnitCurrentField(int unitId) { return requireUnitWorld().getUnitCurrentField(unitId); }

// Failures come back as distinct negative numbers: -1 no such unit, -2 property 0, -3 no level
// yet, -4 no current skill, -1000 an unknown property. Scripts may test for these values, so keep
// them stable.
int ScriptManager::getUnitProperty(int unitId, int property) {
    const Unit *unit = requireUnitWorld().findUnitById(unitId);
    if (unit == nullptr) {
        return -1;
    }
    switch (property) {
    case upNone:
        return -2;
    case upHp:
        return unit->getHp();
    case upEp:
        return unit->getEp();
    case upLevel:
        // This is the kills figure stored in the level, not a count taken from the unit.
        return unit->getLevel() != nullptr ? unit->getLevel()->getKills() : -3;
    case upField:
        return unit->getCurrField();
    case upSkill:
        return unit->getCurrSkill() != nullptr ? static_cast<int>(unit->getCurrSkill()->getClass()) : -4;
    default:
        return -1000;
    }
}

std::string ScriptManager::getUnitPropertyName(int unitId, int property) {
    const Unit *unit = requireUnitWorld().findUnitById(unitId);
    if (unit == nullptr) {
        return "";
    }
    switch (property) {
    case upNone:
    case upHp:
    case upEp:
    case upField:
        return "";
    case upLevel:
        return unit->getLevel() != nullptr ? unit->getLevel()->getName(false) : "";
    case upSkill:
        return unit->getCurrSkill() != nullptr ? unit->getCurrSkill()->getName() : "";
    default:
        return "???";
    }
}

int ScriptManager::getUnitCount(int factionIndex) { return requireUnitWorld().getUnitCount(factionIndex); }

int ScriptManager::getUnitCountOfType(int factionIndex, const std::string &unitTypeName) {
    return requireUnitWorld().getUnitCountOfType(factionIndex, unitTypeName);
}

int ScriptManager::getResourceAmount(const std::string &resourceName, int factionIndex) {
    return requireUnitWorld().getResourceAmount(resourceName, factionIndex);
}

Vec2i ScriptManager::getStartLocation(int factionIndex) { return requireUnitWorld().getStartLocation(factionIndex); }

std::vector<int> ScriptManager::getUnitsForFaction(int factionIndex, const std::string &commandTypeName, int field) {
    return requireUnitWorld().getUnitsForFaction(factionIndex, commandTypeName, field);
}

// The null unit means that no occupant is excepted from the check. The caller supplies the size,
// as there is no unit to take it from.
int ScriptManager::isFreeCells(int unitSize, int field, const Vec2i &pos) {
    return requireUnitWorld().getMap()->isFreeCellsOrHasUnit(pos, unitSize, field, nullptr) ? 1 : 0;
}

// The first argument is the field here, but the size in isFreeCells; both are ints, so swapping
// them would still compile.
int ScriptManager::isFreeCellsOrHasUnit(int field, int unitId, const Vec2i &pos) {
    World &match = requireUnitWorld();
    const Unit *unit = match.findUnitById(unitId);
    // Unlike the name and property questions this one throws, since the size to test comes from
    // the unit's type.
    if (unit == nullptr) {
        throw talvor_runtime_error("unit == NULL", true);
    }
    return match.getMap()->isFreeCellsOrHasUnit(pos, unit->getType()->getSize(), field, unit) ? 1 : 0;
}

}}  // namespace Zorvan::Game
