#pragma once

#include <exception>

#include "game/script_manager.h"
#include "lua/lua_arguments.h"
#include "lua/lua_engine_call.h"

struct lua_State;

namespace Zorvan { namespace Game {

// The frame every engine function of the scripts runs in (sourceFile,
// functionName and line name it in reports): the body gets the active script
// manager and the call's arguments; an error of the body is reported to the
// player (Lua's own errors excepted) and the script goes on after the call
// with the results pushed so far. With no active manager nothing is run: the
// call is logged and gives no result.
class ScriptManagerEngineCall {
public:
    template <typename Body>
    static int run(lua_State *L, const char *sourceFile, const char *functionName, int line, Body body) {
        return Shared::Lua::LuaEngineCall::run(L, [&](Shared::Lua::LuaArguments &arguments) {
            ScriptManager *manager = ScriptManager::getActiveScriptManager();
            if (manager == nullptr) {
                logWithoutManager(functionName);
                return 0;
            }
            try {
                body(*manager, arguments);
            } catch (const std::exception &error) {
                manager->reportError(L, error, sourceFile, functionName, line);
            }
            return arguments.getReturnCount();
        });
    }

private:
    static void logWithoutManager(const char *functionName);
};

}}  // namespace Zorvan::Game
