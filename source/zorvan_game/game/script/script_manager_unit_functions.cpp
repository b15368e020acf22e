/*
 * Connects Lua names to the script manager's unit, faction and cell calls. find() turns a name
 * into a plain C function; when Lua calls it, control passes through the shared call() frame into
 * a short body that hands the arguments to the manager. Negative indices count back from the top:
 * for createUnit with a name, a faction and a position, the position is at -1, the faction at -2
 * and the name at -3. A body must read its arguments before it pushes a result, because a push
 * moves the old -1 to -2.
 */
#include "game/script/script_manager_unit_functions.h"

#include <exception>
#include <utility>

#include "game/script/script_engine_function.h"
#include "game/script/script_manager.h"
#include "lua/lua_arguments.h"

namespace Zorvan { namespace Game {

using Shared::Lua::LuaArguments;
using Shared::Lua::LuaFunction;

// One engine function: its Lua name, and the body that reads the arguments,
// asks the manager and pushes the result.
#define UNIT_FUNCTION(luaName, body)                                                                    \
    static int luaName(lua_State *L) {                                                                  \
        return call(L, "ScriptManager::" #luaName, __LINE__,                                            \
                    [](ScriptManager & manager, LuaArguments & arguments) body);                        \
    }

// A question without arguments: a last-event field of the manager.
#define LAST_EVENT_INT(luaName, field) \
    UNIT_FUNCTION(luaName, { arguments.returnInt(manager.field); })
// The field is pasted in as a member of manager, so a misspelt one fails to compile, and its value
// is read when the script calls, not when the function is looked up. Braces do not shield commas
// from the preprocessor, so a body given to UNIT_FUNCTION must keep its commas inside parentheses:
// a declaration such as int a, b; would be split into a further macro argument and not compile.
#define LAST_EVENT_STRING(luaName, field) \
    UNIT_FUNCTION(luaName, { arguments.returnString(manager.field); })

// Every function reads its arguments from the top of the stack (the last at
// -1): with surplus arguments the trailing ones count.
struct ScriptManagerUnitFunctions::Engine {
    // The frame every engine function shares; an error is reported, not thrown.
    template <typename Body>
    static int call(lua_State *L, const char *functionName, int line, Body body) {
        // Body is a captureless lambda with a type of its own per engine function, so what a body
        // works on comes in through the manager and the arguments. Name and line are handed in
        // because they belong to the place where the macro is used; __LINE__ written here would
        // give this same line for every function. For unitCount the name passed on is
        // ScriptManager::unitCount. The int that comes back is returned to Lua, which takes it as
        // the number of results on the stack.
        return ScriptEngineFunction::call(L, __FILE__, functionName, line, body);
    }

    // --- Creating and changing units ---
    UNIT_FUNCTION(createUnit, {
        const Vec2i pos = arguments.getVec2i(-1);
        const int factionIndex = arguments.getInt(-2);
        manager.createUnit(arguments.getString(-3), factionIndex, pos);
    })
    UNIT_FUNCTION(createUnitNoSpacing, {
        const Vec2i pos = arguments.getVec2i(-1);
        const int factionIndex = arguments.getInt(-2);
        manager.createUnitNoSpacing(arguments.getString(-3), factionIndex, pos);
    })
    UNIT_FUNCTION(setLockedUnitForFaction, {
        const bool lock = arguments.getInt(-1) != 0;
        const int factionIndex = arguments.getInt(-2);
        manager.setLockedUnitForFaction(arguments.getString(-3), factionIndex, lock);
    })
    UNIT_FUNCTION(destroyUnit, { manager.destroyUnit(arguments.getInt(-1)); })
    UNIT_FUNCTION(giveKills, {
        const int count = arguments.getInt(-1);
        manager.giveKills(arguments.getInt(-2), count);
    })
    UNIT_FUNCTION(morphToUnit, {
        const int ignoreRequirements = arguments.getInt(-1);
        const std::string morphName = arguments.getString(-2);
        manager.morphToUnit(arguments.getInt(-3), morphName, ignoreRequirements);
    })
    UNIT_FUNCTION(moveToUnit, {
        const int destUnitId = arguments.getInt(-1);
        manager.moveToUnit(arguments.getInt(-2), destUnitId);
    })
    UNIT_FUNCTION(giveResource, {
        const int amount = arguments.getInt(-1);
        const int factionIndex = arguments.getInt(-2);
        manager.giveResource(arguments.getString(-3), factionIndex, amount);
    })
    UNIT_FUNCTION(setUnitPosition, {
        const Vec2i pos = arguments.getVec2i(-1);
        manager.setUnitPosition(arguments.getInt(-2), pos);
    })

    // --- Unit commands ---
    UNIT_FUNCTION(giveAttackCommand, {
        const int unitToAttackId = arguments.getInt(-1);
        manager.giveAttackCommand(arguments.getInt(-2), unitToAttackId);
    })
    UNIT_FUNCTION(giveAttackStoppedCommand, {
        const int ignoreRequirements = arguments.getInt(-1);
        const std::string itemName = arguments.getString(-2);
        manager.giveAttackStoppedCommand(arguments.getInt(-3), itemName, ignoreRequirements);
    })
    UNIT_FUNCTION(givePositionCommand, {
        const Vec2i pos = arguments.getVec2i(-1);
        const std::string commandName = arguments.getString(-2);
        manager.givePositionCommand(arguments.getInt(-3), commandName, pos);
    })
    UNIT_FUNCTION(giveProductionCommand, {
        const std::string producedName = arguments.getString(-1);
        manager.giveProductionCommand(arguments.getInt(-2), producedName);
    })
    UNIT_FUNCTION(giveStopCommand, { manager.giveStopCommand(arguments.getInt(-1)); })
    UNIT_FUNCTION(giveUpgradeCommand, {
        const std::string upgradeName = arguments.getString(-1);
        manager.giveUpgradeCommand(arguments.getInt(-2), upgradeName);
    })

    // --- Unit, faction and cell queries ---
    UNIT_FUNCTION(isUnitAlive, { arguments.returnInt(manager.getIsUnitAlive(arguments.getInt(-1))); })
    UNIT_FUNCTION(unitPosition, { arguments.returnVec2i(manager.getUnitPosition(arguments.getInt(-1))); })
    UNIT_FUNCTION(unitFaction, { arguments.returnInt(manager.getUnitFaction(arguments.getInt(-1))); })
    UNIT_FUNCTION(unitName, { arguments.returnString(manager.getUnitName(arguments.getInt(-1))); })
    UNIT_FUNCTION(getUnitCurrentField, { arguments.returnInt(manager.getUnitCurrentField(arguments.getInt(-1))); })
    UNIT_FUNCTION(getUnitProperty, {
        const int property = arguments.getInt(-1);
        arguments.returnInt(manager.getUnitProperty(arguments.getInt(-2), property));
    })
    UNIT_FUNCTION(getUnitPropertyName, {
        const int property = arguments.getInt(-1);
        arguments.returnString(manager.getUnitPropertyName(arguments.getInt(-2), property));
    })
    UNIT_FUNCTION(unitCount, { arguments.returnInt(manager.getUnitCount(arguments.getInt(-1))); })
    UNIT_FUNCTION(unitCountOfType, {
        const std::string typeName = arguments.getString(-1);
        arguments.returnInt(manager.getUnitCountOfType(arguments.getInt(-2), typeName));
    })
    UNIT_FUNCTION(resourceAmount, {
        const int factionIndex = arguments.getInt(-1);
        arguments.returnInt(manager.getResourceAmount(arguments.getString(-2), factionIndex));
    })
    UNIT_FUNCTION(startLocation, { arguments.returnVec2i(manager.getStartLocation(arguments.getInt(-1))); })
    UNIT_FUNCTION(getUnitsForFaction, {
        const int field = arguments.getInt(-1);
        const std::string commandTypeName = arguments.getString(-2);
        arguments.returnIntList(manager.getUnitsForFaction(arguments.getInt(-3), commandTypeName, field));
    })
    UNIT_FUNCTION(isFreeCells, {
        const Vec2i pos = arguments.getVec2i(-1);
        const int field = arguments.getInt(-2);
        arguments.returnInt(manager.isFreeCells(arguments.getInt(-3), field, pos));
    })
    UNIT_FUNCTION(isFreeCellsOrHasUnit, {
        const Vec2i pos = arguments.getVec2i(-1);
        const int unitId = arguments.getInt(-2);
        arguments.returnInt(manager.isFreeCellsOrHasUnit(arguments.getInt(-3), unitId, pos));
    })

    // --- What the last events were about ---
    LAST_EVENT_STRING(lastCreatedUnitName, lastCreatedUnitName)
    LAST_EVENT_INT(lastCreatedUnit, lastCreatedUnitId)
    LAST_EVENT_STRING(lastDeadUnitName, lastDeadUnitName)
    LAST_EVENT_INT(lastDeadUnit, lastDeadUnitId)
    LAST_EVENT_INT(lastDeadUnitCauseOfDeath, lastDeadUnitCauseOfDeath)
    LAST_EVENT_STRING(lastDeadUnitKillerName, lastDeadUnitKillerName)
    LAST_EVENT_INT(lastDeadUnitKiller, lastDeadUnitKillerId)
    LAST_EVENT_STRING(lastAttackedUnitName, lastAttackedUnitName)
    LAST_EVENT_INT(lastAttackedUnit, lastAttackedUnitId)
    LAST_EVENT_STRING(lastAttackingUnitName, lastAttackingUnitName)
    LAST_EVENT_INT(lastAttackingUnit, lastAttackingUnitId)
};

#undef LAST_EVENT_INT
#undef LAST_EVENT_STRING
#undef UNIT_FUNCTION

// Compares the name with the table row by row and returns the function of the first equal one. The
// match is exact and case-sensitive: "unitCount" does not find unitCountOfType, and "UnitCount"
// finds nothing. The lookup neither touches a Lua state nor needs a match; a missing match only
// matters once the returned function runs and the manager asks for its world.
LuaFunction ScriptManagerUnitFunctions::find(const std::string &name) {
    // A function defined in Engine stays out of a script's reach through find() until it has a row
    // here. The compiler checks that the function on the right exists, but nothing ties it to the
    // string on the left, so a renamed function needs both changed, and a row pairing one name
    // with another function would still compile. Being static, the table is set up once and shared
    // by later calls; it holds only literals and function pointers, so no entry needs freeing.
    static const std::pair<const char *, LuaFunction> functions[] = {
        {"createUnit", Engine::createUnit},
        {"createUnitNoSpacing", Engine::createUnitNoSpacing},
        {"setLockedUnitForFaction", Engine::setLockedUnitForFaction},
        {"destroyUnit", Engine::destroyUnit},
        {"giveKills", Engine::giveKills},
        {"morphToUnit", Engine::morphToUnit},
        {"moveToUnit", Engine::moveToUnit},
        {"giveResource", Engine::giveResource},
        {"setUnitPosition", Engine::setUnitPosition},
        {"giveAttackCommand", Engine::giveAttackCommand},
        {"giveAttackStoppedCommand", Engine::giveAttackStoppedCommand},
        {"givePositionCommand", Engine::givePositionCommand},
        {"giveProductionCommand", Engine::giveProductionCommand},
        {"giveStopCommand", Engine::giveStopCommand},
        {"giveUpgradeCommand", Engine::giveUpgradeCommand},
        {"isUnitAlive", Engine::isUnitAlive},
        {"unitPosition", Engine::unitPosition},
        {"unitFaction", Engine::unitFaction},
        {"unitName", Engine::unitName},
        {"getUnitCurrentField", Engine::getUnitCurrentField},
        {"getUnitProperty", Engine::getUnitProperty},
        {"getUnitPropertyName", Engine::getUnitPropertyName},
        {"unitCount", Engine::unitCount},
        {"unitCountOfType", Engine::unitCountOfType},
        {"resourceAmount", Engine::resourceAmount},
        {"startLocation", Engine::startLocation},
        {"getUnitsForFaction", Engine::getUnitsForFaction},
        {"isFreeCells", Engine::isFreeCells},
        {"isFreeCellsOrHasUnit", Engine::isFreeCellsOrHasUnit},
        {"lastCreatedUnitName", Engine::lastCreatedUnitName},
        {"lastCreatedUnit", Engine::lastCreatedUnit},
        {"lastDeadUnitName", Engine::lastDeadUnitName},
        {"lastDeadUnit", Engine::lastDeadUnit},
        {"lastDeadUnitCauseOfDeath", Engine::lastDeadUnitCauseOfDeath},
        {"lastDeadUnitKillerName", Engine::lastDeadUnitKillerName},
        {"lastDeadUnitKiller", Engine::lastDeadUnitKiller},
        {"lastAttackedUnitName", Engine::lastAttackedUnitName},
        {"lastAttackedUnit", Engine::lastAttackedUnit},
        {"lastAttackingUnitName", Engine::lastAttackingUnitName},
        {"lastAttackingUnit", Engine::lastAttackingUnit},
    };
    // The rows are tried from top to bottom. Their order does not affect the result while the
    // names differ; if a name were entered twice, the lower row would never be reached.
    for (const auto &entry : functions) {
        // The string is on the left, so this compares characters and not pointers. An empty name
        // equals no row and falls through to the end.
        if (name == entry.first) {
            return entry.second;
        }
    }
    // An unknown name is an ordinary outcome here and raises no error, so the caller has to test
    // the result before calling it or handing it to Lua.
    return nullptr;
}

}}  // namespace Zorvan::Game
