/*
 * Lets a Lua script pause the match, lock its speed, time it and ask about its clock, player names
 * and path macros. find() turns a function name into a C function; when Lua calls that one,
 * ScriptEngineFunction::call runs its body with the script manager and the arguments. Each body
 * reaches the world through requireMatchWorld(), directly or by way of isDayTime() or
 * requireGame(). Apart from the table of names nothing is stored here: the state lives in the
 * world, its time flow and the game.
 */
#include "game/script/script_manager_flow_functions.h"

#include <utility>

#include "game/game.h"
#include "game/script/script_engine_function.h"
#include "game/script/script_manager.h"
#include "lua/lua_arguments.h"
#include "util/talvor_runtime_error.h"
#include "world/time_flow.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Lua::LuaArguments;
using Shared::Lua::LuaFunction;
using Shared::Platform::talvor_runtime_error;

// One engine function: its Lua name, and the body that reads the arguments,
// acts on the match and pushes the result.
#define FLOW_FUNCTION(luaName, body)                                                                    \
    static int luaName(lua_State *L) {                                                                  \
        return call(L, "ScriptManager::" #luaName, __LINE__,                                            \
                    [](ScriptManager & manager, [[maybe_unused]] LuaArguments & arguments) body);      \
    }

// Holds static functions alone, so it is never instantiated. Yes and no answers go back to Lua as
// 1 and 0, and getSpeedChangeEnabled turns the stored flag round: a set lock gives 0. Night is
// computed as the opposite of day, so for the same time exactly one of the two questions answers
// 1.
struct ScriptManagerFlowFunctions::Engine {
    template <typename Body>
    static int call(lua_State *L, const char *functionName, int line, Body body) {
        // A template, because each body is a lambda with a type of its own.
        return ScriptEngineFunction::call(L, __FILE__, functionName, line, body);
    }

    // The match the world belongs to: the one set up, else the running game
    // when this is its world. Without one the function raises its guard.
    static Game &requireGame(ScriptManager &manager, const char *guard, bool noStackTrace) {
        // Taken as the reference for the check below, so the match returned always belongs to this
        // world.
        World &world = manager.requireMatchWorld();
        Game *match = world.getGame();
        if (match == nullptr) {
            Game *running = Game::getInstance();
            // The addresses are compared: a running game that plays another world counts as no
            // match, so a script cannot lock the speed or start the timer of a game it does not
            // belong to.
            match = running != nullptr && running->getWorld() == &world ? running : nullptr;
        }
        if (match == nullptr) {
            // The guard text differs from function to function, so the message alone tells which
            // call found no match.
            throw talvor_runtime_error(guard, noStackTrace);
        }
        return *match;
    }

    // Day is strictly between six and eighteen o'clock: both ends are night.
    static bool isDayTime(ScriptManager &manager) {
        // A time of 6.0 gives false, 6.5 gives true and 18.0 gives false again.
        const float time = manager.requireMatchWorld().getTimeFlow()->getTime();
        return time > 6.0f && time < 18.0f;
    }

    // --- The pause and the speed lock ---
    FLOW_FUNCTION(togglePauseGame, {
        // Forced: a scenario pauses and resumes network matches too.
        manager.requireMatchWorld().togglePauseGame(arguments.getInt(-1) != 0, true);
    })
    FLOW_FUNCTION(disableSpeedChange,
                  { requireGame(manager, "#4 world->getGame() == NULL", false).setDisableSpeedChange(true); })
    FLOW_FUNCTION(enableSpeedChange,
                  { requireGame(manager, "#5 world->getGame() == NULL", false).setDisableSpeedChange(false); })
    FLOW_FUNCTION(getSpeedChangeEnabled, {
        const Game &match = requireGame(manager, "#6 world->getGame() == NULL", false);
        arguments.returnInt(match.getDisableSpeedChange() ? 0 : 1);
    })

    // --- The performance timer ---
    FLOW_FUNCTION(startPerformanceTimer,
                  { requireGame(manager, "#1 world->getGame() == NULL", true).startPerformanceTimer(); })
    FLOW_FUNCTION(endPerformanceTimer,
                  { requireGame(manager, "#2 world->getGame() == NULL", true).endPerformanceTimer(); })
    FLOW_FUNCTION(getPerformanceTimerResults, {
        arguments.returnVec2i(
            requireGame(manager, "#3 world->getGame() == NULL", true).getPerformanceTimerResults());
    })

    // --- Names and path macros ---
    FLOW_FUNCTION(getSystemMacroValue,
                  { arguments.returnString(manager.requireMatchWorld().getSystemMacroValue(arguments.getString(-1))); })
    FLOW_FUNCTION(scenarioDir,
                  { arguments.returnString(manager.requireMatchWorld().getSystemMacroValue("$SCENARIO_PATH")); })
    FLOW_FUNCTION(getPlayerName,
                  { arguments.returnString(manager.requireMatchWorld().getPlayerName(arguments.getInt(-1))); })
    FLOW_FUNCTION(playerName,
                  { arguments.returnString(manager.requireMatchWorld().getPlayerName(arguments.getInt(-1))); })

    // --- Attack warnings ---
    FLOW_FUNCTION(setAttackWarningsEnabled,
                  { manager.requireMatchWorld().setAttackWarningsEnabled(arguments.getInt(-1) != 0); })
    FLOW_FUNCTION(getAttackWarningsEnabled,
                  { arguments.returnInt(manager.requireMatchWorld().getAttackWarningsEnabled() ? 1 : 0); })

    // --- The time of day ---
    FLOW_FUNCTION(getIsDayTime, { arguments.returnInt(isDayTime(manager) ? 1 : 0); })
    FLOW_FUNCTION(getIsNightTime, { arguments.returnInt(isDayTime(manager) ? 0 : 1); })
    FLOW_FUNCTION(getTimeOfDay,
                  { arguments.returnFloat(manager.requireMatchWorld().getTimeFlow()->getTime()); })
};

#undef FLOW_FUNCTION

// Compares the name with the table from top to bottom, which is case-sensitive.
LuaFunction ScriptManagerFlowFunctions::find(const std::string &name) {
    // Built once, on the first call. A new engine function needs both its FLOW_FUNCTION above and
    // a row here, or find() does not know it.
    static const std::pair<const char *, LuaFunction> functions[] = {
        {"togglePauseGame", Engine::togglePauseGame},
        {"startPerformanceTimer", Engine::startPerformanceTimer},
        {"endPerformanceTimer", Engine::endPerformanceTimer},
        {"getPerformanceTimerResults", Engine::getPerformanceTimerResults},
        {"getSystemMacroValue", Engine::getSystemMacroValue},
        {"scenarioDir", Engine::scenarioDir},
        {"getPlayerName", Engine::getPlayerName},
        {"playerName", Engine::playerName},
        {"setAttackWarningsEnabled", Engine::setAttackWarningsEnabled},
        {"getAttackWarningsEnabled", Engine::getAttackWarningsEnabled},
        {"getIsDayTime", Engine::getIsDayTime},
        {"getIsNightTime", Engine::getIsNightTime},
        {"getTimeOfDay", Engine::getTimeOfDay},
        {"disableSpeedChange", Engine::disableSpeedChange},
        {"enableSpeedChange", Engine::enableSpeedChange},
        {"getSpeedChangeEnabled", Engine::getSpeedChangeEnabled},
    };
    for (const auto &entry : functions) {
        // The std::string on the left makes this a comparison of the characters, not of two
        // pointers.
        if (name == entry.first) {
            return entry.second;
        }
    }
    return nullptr;
}

}}  // namespace Zorvan::Game
