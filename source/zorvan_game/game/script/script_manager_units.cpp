// What the scripts' engine functions for making, changing and ordering units
// ask of the script manager: most of it is the world's, the few steps on a
// unit or faction of its own are here.

#include <climits>
#include <cstdint>
#include <string>

#include "game/script/script_manager.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace {

// Function and line are parameters because __FUNCTION__ and __LINE__ must be expanded in the
// caller; expanded here they would name this helper each time. The flag is tested first, so
// nothing is formatted while Lua tracing is off.
void traceUnitFunction(const char *function, int line) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d]\n", __FILE_NAME__, function, line);
    }
}

}  // namespace

// The shared guard of the unit functions and queries: they reach the world through it, so a call
// without a match ends in an exception and not in a null access. The reference is fetched anew on
// each call and not kept.
World &ScriptManager::requireUnitWorld() {
    if (world == nullptr) {
        throw talvor_runtime_error("This engine function needs a running match", true);
    }
    return *world;
}

void ScriptManager::createUnit(const std::string &unitTypeName, int factionIndex, const Vec2i &pos) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    // The last argument is the only difference from createUnitNoSpacing, which passes false.
    requireUnitWorld().createUnit(unitTypeName, factionIndex, pos, true);
}

void ScriptManager::createUnitNoSpacing(const std::string &unitTypeName, int factionIndex, const Vec2i &pos) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().createUnit(unitTypeName, factionIndex, pos, false);
}

void ScriptManager::setLockedUnitForFaction(const std::string &unitTypeName, int factionIndex, bool lock) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    World &match = requireUnitWorld();
    // The index comes straight from a script, so it is checked before getFaction uses it. With two
    // factions 0 and 1 pass, while -1 and 2 throw.
    if (factionIndex < 0 || factionIndex >= match.getFactionCount()) {
        throw talvor_runtime_error(
            "Invalid faction index in setLockedUnitForFaction: " + std::to_string(factionIndex), true);
    }
    Faction *faction = match.getFaction(factionIndex);
    // The unit type is looked up by name in this faction's own type, so the name has to be one
    // that faction knows.
    faction->setLockedUnit(faction->getType()->getUnitType(unitTypeName), lock);
}

// Takes the unit's hp away first and then runs kill(). An id without a unit is ignored, so
// destroying the same unit twice does no harm to the script.
void ScriptManager::destroyUnit(int unitId) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    Unit *unit = requireUnitWorld().findUnitById(unitId);
    if (unit == nullptr) {
        return;
    }
    // The square of the hp, never below the hp itself.
    const int64_t square = static_cast<int64_t>(unit->getHp()) * unit->getHp();
    // With 100 hp the damage is 10000. From 46341 hp on the square exceeds INT_MAX and is capped
    // there, which still covers any int hp; the 64-bit product above keeps the multiplication
    // itself from overflowing.
    const int damage = square > INT_MAX ? INT_MAX : static_cast<int>(square);
    // decHp has to report the death; if the unit survived the damage, kill() must not run on it.
    if (!unit->decHp(damage)) {
        throw talvor_runtime_error("unit_dead == false", true);
    }
    unit->kill();
}

void ScriptManager::giveKills(int unitId, int count) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    Unit *unit = requireUnitWorld().findUnitById(unitId);
    if (unit == nullptr) {
        return;
    }
    // No faction is on team -1: every kill is an enemy's and counts for levels.
    unit->incEnemyKills(count);
}

void ScriptManager::morphToUnit(int unitId, const std::string &morphName, int ignoreRequirements) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    // Only exactly 1 waives the requirements; 0, 2 or -1 all leave them in force.
    requireUnitWorld().morphToUnit(unitId, morphName, ignoreRequirements == 1);
}

void ScriptManager::moveToUnit(int unitId, int destUnitId) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().moveToUnit(unitId, destUnitId);
}

void ScriptManager::giveResource(const std::string &resourceName, int factionIndex, int amount) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().giveResource(resourceName, factionIndex, amount);
}

void ScriptManager::setUnitPosition(int unitId, const Vec2i &pos) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().setUnitPosition(unitId, pos);
}

void ScriptManager::giveAttackCommand(int unitId, int unitToAttackId) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().giveAttackCommand(unitId, unitToAttackId);
}

void ScriptManager::giveAttackStoppedCommand(int unitId, const std::string &itemName, int ignoreRequirements) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    // The flag follows the same rule as in morphToUnit: any number but 1 counts as false.
    requireUnitWorld().giveAttackStoppedCommand(unitId, itemName, ignoreRequirements == 1);
}

void ScriptManager::givePositionCommand(int unitId, const std::string &commandName, const Vec2i &pos) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().givePositionCommand(unitId, commandName, pos);
}

void ScriptManager::giveProductionCommand(int unitId, const std::string &producedName) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().giveProductionCommand(unitId, producedName);
}

void ScriptManager::giveStopCommand(int unitId) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().giveStopCommand(unitId);
}

void ScriptManager::giveUpgradeCommand(int unitId, const std::string &upgradeName) {
    traceUnitFunction(__FUNCTION__, __LINE__);
    requireUnitWorld().giveUpgradeCommand(unitId, upgradeName);
}

}}  // namespace Zorvan::Game
