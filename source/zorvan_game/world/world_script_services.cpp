// The operations through which scenario scripts act on a running match:
// units made, moved and ordered, resources given and read, questions about
// units and factions, and the pause. Scripts come with downloaded scenarios,
// so every index, id and name they pass is checked here.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/game_settings.h"
#include "platform/common/file_utils.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/attack_stopped_command_type.h"
#include "types/command_type.h"
#include "types/command_type_factory.h"
#include "types/faction_type.h"
#include "types/morph_command_type.h"
#include "types/produce_command_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_type.h"
#include "util/properties.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::Properties;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The search radius createUnit gives to placeUnit, so a new unit may end up near the requested
// position instead of on it.
const int scriptPlacementRadius = 100;
// The one key getSystemMacroValue answers from the match settings when the general path tags do
// not cover it.
const char *const scenarioPathKey = "$SCENARIO_PATH";

bool traceUnitCommands() { return SystemFlags::getFlagsForType(SystemFlags::debugUnitCommands).enabled; }
bool traceLua() { return SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled; }

// Gives an order past the faction's requirements when forced: from then on
// the unit's checks skip requirements and costs. A failure while giving
// takes that back and reaches the script with its text.
template <class Give>
void givePastRequirements(Unit *unit, const CommandType *commandType, bool force, Give give) {
    try {
        // The exemption is set only when the requirements are really unmet. A forced order whose
        // requirements hold goes through the normal checks.
        if (force && !unit->getFaction()->reqsOk(commandType)) {
            unit->setIgnoreCheckCommand(true);
        }
        // Runs after the flag is set, because the unit's checks during the order have to see it.
        // On success the flag stays set.
        give();
    } catch (const std::exception &error) {
        unit->setIgnoreCheckCommand(false);
        // Whatever standard exception the order raised leaves here as one type, keeping only its
        // text.
        throw talvor_runtime_error(error.what());
    }
}

}  // namespace

// --- Checks shared by the services ---

Game *World::scriptGame() const {
    if (game != nullptr) {
        return game;
    }
    // A match whose world was set up piecewise (tools, tests) names its world
    // through the running game.
    Game *running = Game::getInstance();
    // Null is a valid answer and each caller decides what it means: createUnit then skips the
    // pause test, while morphToUnit throws.
    return running != nullptr && running->getWorld() == this ? running : nullptr;
}

// Null without a match, so callers test it: createUnit skips its pathfinder check, getPlayerName
// throws.
const GameSettings *World::scriptSettings() const {
    const Game *match = scriptGame();
    return match != nullptr ? match->getGameSettings() : nullptr;
}

// Accepts 0 up to the faction count minus one: with two factions, 0 and 1 pass, while -1 and 2
// throw. The world keeps ownership of the returned faction.
Faction *World::requireScriptFaction(int factionIndex, const char *operation) const {
    if (factionIndex < 0 || factionIndex >= getFactionCount()) {
        throw talvor_runtime_error(std::string("Invalid faction index in ") + operation + ": " +
                                       std::to_string(factionIndex),
                                   true);
    }
    return factions[factionIndex].get();
}

// The caller supplies the whole message, so each service can name its own arguments in it. The
// returned unit is never null.
Unit *World::requireScriptUnit(int unitId, const std::string &message) const {
    Unit *unit = findUnitById(unitId);
    if (unit == nullptr) {
        throw talvor_runtime_error(message, true);
    }
    return unit;
}

template <class NameTest>
const CommandType *World::findCommandType(const Unit *unit, CommandClass commandClass, NameTest matches) {
    const UnitType *type = unit->getType();
    for (int i = 0; i < type->getCommandTypeCount(); ++i) {
        const CommandType *commandType = type->getCommandType(i);
        // The class is compared before the caller's test runs. The production and upgrade tests
        // cast the candidate to its subtype and rely on that order. The first match in the type's
        // own order wins.
        if (commandType != nullptr && commandType->getClass() == commandClass && matches(commandType)) {
            return commandType;
        }
    }
    return nullptr;
}

// Last step of the orders given directly to a unit; a morph goes through the commander instead.
// Callers create the command, hand it over here and do not touch it afterwards.
void World::giveScriptCommand(Unit *unit, Command *command) {
    // A refused order is dropped by the unit: scripts are not told.
    unit->giveCommand(command, false);
}

// --- Creating and placing units ---

void World::createUnit(const std::string &unitTypeName, int factionIndex, const Vec2i &pos, bool spaced) {
    if (traceUnitCommands()) {
        SystemFlags::handleDebug(SystemFlags::debugUnitCommands,
                                 "In [%s::%s Line: %d] unitName [%s] factionIndex = %d\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, unitTypeName.c_str(), factionIndex);
    }
    Faction *faction = requireScriptFaction(factionIndex, "createUnitAtPosition");
    // Guards the rule that a faction's position in the list equals its own index, which the id and
    // ownership of the new unit build on.
    if (faction->getIndex() != factionIndex) {
        throw talvor_runtime_error("faction->getIndex() != factionIndex", true);
    }
    const UnitType *unitType = faction->getType()->getUnitType(unitTypeName);
    const GameSettings *settings = scriptSettings();
    // The unit below always gets a UnitPathBasic, so any pathfinder type other than 0 is refused
    // before anything is created. Without settings the test is skipped.
    if (settings != nullptr && settings->getPathFinderType() != 0) {
        throw talvor_runtime_error("detected unsupported pathfinder type!", true);
    }
    // Held by a smart pointer until it has a place: if placement fails, the unit belongs to nobody
    // yet and is freed as the error leaves.
    std::unique_ptr<Unit> unit(
        new Unit(getNextUnitId(faction), new UnitPathBasic(), pos, unitType, faction, &map, 0));
    if (traceUnitCommands()) {
        SystemFlags::handleDebug(SystemFlags::debugUnitCommands, "In [%s::%s Line: %d] unit created for unit [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, unit->getFullName(false).c_str());
    }
    if (!placeUnit(pos, scriptPlacementRadius, unit.get(), spaced, false)) {
        throw talvor_runtime_error("Unit cant be placed", true);
    }
    // Ownership is given up once the unit has its cells. Creation and birth then follow in the
    // same order as for the starting units.
    Unit *placed = unit.release();
    placed->create(true);
    placed->born(nullptr);
    if (scriptManager != nullptr) {
        // Told last, so a script reacting to the event finds a unit that is already placed,
        // created and born.
        scriptManager->onUnitCreated(placed);
    }
    const Game *match = scriptGame();
    // In a paused match no step comes to refresh the fog, so it is computed at once; otherwise the
    // new unit's sight would be missing until play resumes.
    if (match != nullptr && match->getPaused()) {
        computeFow();
    }
}

// All checks come before the first change, so an unknown id, a position off the map or an occupied
// target throws with the unit still where it was.
void World::setUnitPosition(int unitId, const Vec2i &pos) {
    Unit *unit = requireScriptUnit(unitId, "Can not find unit to set position unitId = " + std::to_string(unitId));
    // Comes before the test for free cells, so that test is only asked about positions on the map.
    if (!map.isInside(pos)) {
        throw talvor_runtime_error("#4 Invalid path position = " + pos.getString(), true);
    }
    // Tested before anything changes: the cell update would free the old
    // cells before it finds the new ones taken.
    if (!map.isFreeCellsOrHasUnit(pos, unit->getType()->getSize(), unit->getCurrField(), unit)) {
        // The unit itself is passed to the test, so its own cells do not count as taken: a unit of
        // size 2 can shift by one cell, partly onto its old footprint.
        throw talvor_runtime_error("Can not set position of unitId = " + std::to_string(unitId) + " to " +
                                       pos.getString() + ": the cells there are taken",
                                   true);
    }
    // Must come first: moveUnitCells receives no position and can only learn the destination from
    // the unit.
    unit->setTargetPos(pos, false);
    moveUnitCells(unit, false);
}

// --- Orders ---

void World::givePositionCommand(int unitId, const std::string &commandName, const Vec2i &pos) {
    Unit *unit = requireScriptUnit(unitId, "Invalid unitId index in givePositionCommand: " + std::to_string(unitId) +
                                               " commandName = " + commandName);
    // Left unset on purpose: each branch below either assigns it or throws, so it is never read
    // without a value.
    CommandClass commandClass;
    if (commandName == "move") {
        commandClass = ccMove;
    } else if (commandName == "attack") {
        commandClass = ccAttack;
    } else {
        throw talvor_runtime_error("Invalid position command: " + commandName, true);
    }
    // Uses the first command of the class, however many the type has. A type with none, such as a
    // building that cannot move, ends in the error below.
    const CommandType *commandType = unit->getType()->getFirstCommandTypeOfClass(commandClass);
    if (commandType == nullptr) {
        throw talvor_runtime_error("Invalid command: [" + commandName + "] for unit: [" +
                                       unit->getType()->getName(false) + "] id [" + std::to_string(unitId) + "]",
                                   true);
    }
    if (traceUnitCommands()) {
        SystemFlags::handleDebug(SystemFlags::debugUnitCommands, "In [%s::%s Line: %d] cc = %d Unit [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<int>(commandClass),
                                 unit->getFullName(false).c_str());
    }
    giveScriptCommand(unit, new Command(commandType, pos));
}

void World::giveAttackCommand(int unitId, int unitToAttackId) {
    // Built once for the three error messages below; ids 7 and 9 give "7 unitToAttackId = 9".
    const std::string ids = std::to_string(unitId) + " unitToAttackId = " + std::to_string(unitToAttackId);
    Unit *unit = requireScriptUnit(unitId, "Invalid unitId index in giveAttackCommand: " + ids);
    const Unit *target = requireScriptUnit(unitToAttackId, "Invalid unitToAttackId index in giveAttackCommand: " + ids);
    // The attack is chosen by the field the target is in now, so a unit whose attacks cannot reach
    // that field gets null and the call throws.
    const CommandType *commandType =
        unit->getType()->getFirstAttackCommand(static_cast<Field>(target->getCurrField()));
    if (commandType == nullptr) {
        throw talvor_runtime_error("Invalid ct in giveAttackCommand: " + ids, true);
    }
    if (traceUnitCommands()) {
        SystemFlags::handleDebug(SystemFlags::debugUnitCommands, "In [%s::%s Line: %d] Unit [%s] is attacking [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, unit->getFullName(false).c_str(),
                                 target->getFullName(false).c_str());
    }
    // The command carries the target unit, whereas the attack in givePositionCommand carries only
    // a position.
    giveScriptCommand(unit, new Command(commandType, target));
}

void World::moveToUnit(int unitId, int unitToFollowId) {
    Unit *unit = requireScriptUnit(unitId, "Invalid unitId index in followUnit: " + std::to_string(unitId));
    const Unit *destination = findUnitById(unitToFollowId);
    // A destination that no longer exists ends the call quietly, while an unknown unit to be moved
    // is an error.
    if (destination == nullptr) {
        return;
    }
    const CommandType *commandType = unit->getType()->getFirstCommandTypeOfClass(ccMove);
    if (commandType == nullptr) {
        // An order without a command type would reach the unit as null.
        throw talvor_runtime_error("Invalid ct in followUnit: " + std::to_string(unitId) + ": unit type [" +
                                       unit->getType()->getName(false) + "] has no move command",
                                   true);
    }
    if (traceUnitCommands()) {
        SystemFlags::handleDebug(SystemFlags::debugUnitCommands,
                                 "In [%s::%s Line: %d] cc = %d Unit [%s] destUnit [%s]\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, static_cast<int>(ccMove), unit->getFullName(false).c_str(),
                                 destination->getFullName(false).c_str());
    }
    // Passes the unit to go to, not its present position.
    giveScriptCommand(unit, new Command(commandType, destination));
}

void World::giveStopCommand(int unitId) {
    Unit *unit = requireScriptUnit(unitId, "Invalid unitId index in giveStopCommand: " + std::to_string(unitId));
    const CommandType *commandType = unit->getType()->getFirstCommandTypeOfClass(ccStop);
    if (commandType == nullptr) {
        throw talvor_runtime_error("Invalid ct in giveStopCommand: " + std::to_string(unitId), true);
    }
    if (traceUnitCommands()) {
        SystemFlags::handleDebug(SystemFlags::debugUnitCommands, "In [%s::%s Line: %d] Unit [%s] will stop\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, unit->getFullName(false).c_str());
    }
    // A stop has no place of its own, so (0, 0) merely fills the position argument. The
    // production, upgrade and attack-stopped orders do the same.
    giveScriptCommand(unit, new Command(commandType, Vec2i(0, 0)));
}

void World::giveProductionCommand(int unitId, const std::string &producedName) {
    Unit *unit = requireScriptUnit(unitId, "Invalid unitId index in giveProductionCommand: " +
                                               std::to_string(unitId) + " producedName = " + producedName);
    // Matches the name of the unit to be produced, not the name of the command. The cast is valid
    // because findCommandType has already compared the class.
    const CommandType *commandType = findCommandType(unit, ccProduce, [&](const CommandType *candidate) {
        const UnitType *produced = static_cast<const ProduceCommandType *>(candidate)->getProducedUnit();
        return produced != nullptr && produced->getName(false) == producedName;
    });
    // If the unit cannot produce anything of that name, the call does nothing, unlike
    // giveStopCommand, which throws when its command is missing.
    if (commandType != nullptr) {
        giveScriptCommand(unit, new Command(commandType, Vec2i(0, 0)));
    }
}

void World::giveUpgradeCommand(int unitId, const std::string &upgradeName) {
    Unit *unit = requireScriptUnit(unitId, "Invalid unitId index in giveUpgradeCommand: " + std::to_string(unitId) +
                                               " upgradeName = " + upgradeName);
    // As with production, the name compared is that of the resulting upgrade, and commands without
    // one are passed over.
    const CommandType *commandType = findCommandType(unit, ccUpgrade, [&](const CommandType *candidate) {
        const UpgradeType *produced = static_cast<const UpgradeCommandType *>(candidate)->getProducedUpgrade();
        return produced != nullptr && produced->getName(false) == upgradeName;
    });
    if (commandType != nullptr) {
        giveScriptCommand(unit, new Command(commandType, Vec2i(0, 0)));
    }
}

void World::giveAttackStoppedCommand(int unitId, const std::string &itemName, bool ignoreRequirements) {
    Unit *unit = requireScriptUnit(unitId, "Invalid unitId index in giveAttackStoppedCommand: " +
                                               std::to_string(unitId) + " itemName = " + itemName);
    // Here the item name is the command's own name, not that of something it yields.
    const CommandType *commandType = findCommandType(
        unit, ccAttackStopped, [&](const CommandType *candidate) { return candidate->getName(false) == itemName; });
    if (commandType == nullptr) {
        return;
    }
    // The command is built inside the callback, so it comes into being only after the requirement
    // flag has been settled.
    givePastRequirements(unit, commandType, ignoreRequirements,
                         [&] { giveScriptCommand(unit, new Command(commandType, Vec2i(0, 0))); });
}

void World::morphToUnit(int unitId, const std::string &morphName, bool forceUpgradesIfRequired) {
    if (traceLua()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA,
                                 "In [%s::%s Line: %d] unit [%d] morphName [%s] forceUpgradesIfRequired = %d\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, unitId, morphName.c_str(),
                                 forceUpgradesIfRequired);
    }
    // An unknown unit, like a morph name the type does not offer, ends the call without an error;
    // only the giving of the order can throw.
    Unit *unit = findUnitById(unitId);
    if (unit == nullptr) {
        return;
    }
    // Compares with the name of the morph command, which need not be the name of the unit type it
    // leads to.
    const CommandType *commandType = findCommandType(
        unit, ccMorph, [&](const CommandType *candidate) { return candidate->getName(false) == morphName; });
    if (commandType == nullptr) {
        return;
    }
    givePastRequirements(unit, commandType, forceUpgradesIfRequired, [&] {
        // Looked up inside the callback, so a missing match takes the same way out as any other
        // failure and the requirement flag is cleared.
        Game *match = scriptGame();
        if (match == nullptr) {
            throw talvor_runtime_error("morphToUnit: no match to give the order", true);
        }
        // The cast holds because findCommandType returned only a command of class ccMorph.
        const UnitType *morphUnit = static_cast<const MorphCommandType *>(commandType)->getMorphUnit();
        // Like a player's order: the commander may refuse it, which only the
        // log learns.
        const CommandResult result = match->getCommander()->tryGiveCommand(unit, commandType, unit->getPos(),
                                                                           morphUnit, 0, false, nullptr, -1);
        if (traceLua()) {
            SystemFlags::handleDebug(SystemFlags::debugLUA,
                                     "In [%s::%s Line: %d] unit [%d] morphName [%s] comparing mct [%s] returned = %d\n",
                                     __FILE_NAME__, __FUNCTION__, __LINE__, unitId, morphName.c_str(),
                                     commandType->getName(false).c_str(), static_cast<int>(result.code));
        }
    });
}

// --- Resources ---

void World::giveResource(const std::string &resourceName, int factionIndex, int amount) {
    Faction *faction = requireScriptFaction(factionIndex, "giveResource");
    // Resource names are resolved through the tech tree, so without one there is nothing to look
    // the name up in.
    if (techTree == nullptr) {
        throw talvor_runtime_error("giveResource: the match has no tech tree", true);
    }
    faction->incResourceAmount(techTree->getResourceType(resourceName), amount);
}

int World::getResourceAmount(const std::string &resourceName, int factionIndex) const {
    // Checked here and not through requireScriptFaction, so the error can also name the resource
    // asked for.
    if (factionIndex < 0 || factionIndex >= getFactionCount()) {
        throw talvor_runtime_error("Invalid faction index in getResourceAmount: " + std::to_string(factionIndex) +
                                       " resourceName = " + resourceName,
                                   true);
    }
    if (techTree == nullptr) {
        throw talvor_runtime_error("getResourceAmount: the match has no tech tree", true);
    }
    const Resource *resource = factions[factionIndex]->getResource(techTree->getResourceType(resourceName));
    // A faction whose type uses no such resource keeps no record: it has none.
    return resource != nullptr ? resource->getAmount() : 0;
}

// --- Queries ---

bool World::getIsUnitAlive(int unitId) const {
    if (traceLua()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] unit [%d]\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, unitId);
    }
    const Unit *unit = findUnitById(unitId);
    // An id that is no longer found counts as not alive, so a script may keep asking about a unit
    // after it is gone.
    return unit != nullptr && unit->isAlive();
}

int World::getUnitCurrentField(int unitId) const {
    if (traceLua()) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d] unit [%d]\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, unitId);
    }
    const Unit *unit = findUnitById(unitId);
    // Returns -1 for an unknown unit, so callers have to test for that before using the result as
    // a field.
    return unit != nullptr ? unit->getCurrField() : -1;
}

int World::getUnitFactionIndex(int unitId) const {
    return requireScriptUnit(unitId, "Can not find Faction unit to get position unitId = " + std::to_string(unitId))
        ->getFactionIndex();
}

// An unknown id throws, because no position could be told apart from a real one as meaning "no
// unit".
Vec2i World::getUnitPosition(int unitId) const {
    return requireScriptUnit(unitId, "Can not find unit to get position unitId = " + std::to_string(unitId))
        ->getPos();
}

int World::getUnitCount(int factionIndex) const {
    const Faction *faction = requireScriptFaction(factionIndex, "getUnitCount");
    int count = 0;
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        // The faction's list can hold units that are no longer alive, so its size is not the
        // answer: five units of which two are dead give 3.
        count += faction->getUnit(i)->isAlive() ? 1 : 0;
    }
    return count;
}

int World::getUnitCountOfType(int factionIndex, const std::string &unitTypeName) const {
    const Faction *faction = requireScriptFaction(factionIndex, "getUnitCountOfType");
    int count = 0;
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        const Unit *unit = faction->getUnit(i);
        // The conditional applies to the whole test, so a unit adds 1 only if it is alive and also
        // has the wanted type name.
        count += unit->isAlive() && unit->getType()->getName(false) == unitTypeName ? 1 : 0;
    }
    return count;
}

// Works in two ways. Without a command class name, units are picked by the field they are in; with
// one, by what their type is able to do. A negative field means no restriction by field.
std::vector<int> World::getUnitsForFaction(int factionIndex, const std::string &commandClassName, int field) const {
    const Faction *faction = requireScriptFaction(factionIndex, "getUnitsForFaction");
    const bool anyCommand = commandClassName.empty();
    // With an empty name the class is only a placeholder, since the loop then never looks at it.
    const CommandClass commandClass =
        anyCommand ? ccNull : CommandTypeFactory::getInstance().getClassOf(commandClassName);
    std::vector<int> ids;
    // Being alive is not part of this selection, unlike in the two counts above, so the number of
    // ids can be larger than getUnitCount.
    for (int i = 0; faction != nullptr && i < faction->getUnitCount(); ++i) {
        const Unit *unit = faction->getUnit(i);
        const UnitType *type = unit->getType();
        bool take;
        if (anyCommand) {
            // With field -1 and no class name, every unit of the faction is taken.
            take = field < 0 || unit->getCurrField() == field;
        } else if (commandClass == ccAttack && field >= 0) {
            // For attacks the field is the one the attack must reach, not the one the unit is in:
            // a ground unit able to hit air units is found by the air field.
            take = type->getFirstAttackCommand(static_cast<Field>(field)) != nullptr;
        } else if (commandClass == ccAttackStopped && field >= 0) {
            take = type->getFirstAttackStoppedCommand(static_cast<Field>(field)) != nullptr;
        } else {
            // Other classes ignore the field. Both attack classes also come here when the field is
            // negative, and then any command of the class will do.
            take = type->getFirstCommandTypeOfClass(commandClass) != nullptr;
        }
        if (take) {
            ids.push_back(unit->getId());
        }
    }
    return ids;
}

Vec2i World::getStartLocation(int factionIndex) const {
    if (factionIndex < 0 || factionIndex >= getFactionCount()) {
        const GameSettings *settings = scriptSettings();
        // The settings go to standard output before the throw, so the set-up behind the bad index
        // can be read next to the error.
        std::printf("\n=================================================\n%s\n",
                    settings != nullptr ? settings->toString().c_str() : "");
        throw talvor_runtime_error("Invalid faction index in getStartLocation: " + std::to_string(factionIndex) +
                                       " : " + std::to_string(getFactionCount()),
                                   true);
    }
    // A faction's index and its start location are separate numbers: faction 0 assigned to
    // location 3 gets the map's location 3.
    return map.getStartLocation(factions[factionIndex]->getStartLocationIndex());
}

std::string World::getPlayerName(int factionIndex) const {
    const GameSettings *settings = scriptSettings();
    // Names come from the match settings, so without them there is no name to return and the call
    // throws.
    if (settings == nullptr) {
        throw talvor_runtime_error("getPlayerName: no match is running", true);
    }
    return settings->getNetworkPlayerName(factionIndex);
}

std::string World::getSystemMacroValue(const std::string &key) const {
    std::string value = key;
    // Expansion works in place on the copy, which leaves the key intact for the comparison and the
    // trace below.
    if (!Properties::expandPathTags(value)) {
        // Cleared first, so a key that nothing recognises yields an empty string and not the key
        // itself.
        value.clear();
        const GameSettings *settings = scriptSettings();
        if (key == scenarioPathKey && settings != nullptr) {
            // Returned just as extractDirectoryPath gives it; getScenarioFolder additionally
            // strips trailing separators.
            value = Shared::PlatformCommon::extractDirectoryPath(settings->getScenarioDir());
        }
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("system macro key [%s] returning [%s]\n", key.c_str(), value.c_str());
    }
    return value;
}

// --- Match flow ---

void World::togglePauseGame(bool pause, bool forceAllowPauseStateChange) {
    // Sets the requested state and does not flip the present one, so passing true twice asks for a
    // pause both times. Without a match this step is skipped.
    if (Game *match = scriptGame()) {
        match->setPaused(pause, forceAllowPauseStateChange, false, false);
    }
    // Runs on pausing and on resuming, and even without a match, so the fog matches the units'
    // present positions in either state.
    computeFow();
}

}}  // namespace Zorvan::Game
