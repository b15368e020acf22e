#pragma once

#include <exception>

#include "lua/lua_engine_call.h"
#include "util/system_flags.h"

struct lua_State;

namespace Zorvan { namespace Game {

class ScriptManager;

// The frame every engine function shares: the arguments are read, the body
// acts on the running match's script manager, and an error of the body (its
// member, the world, an argument) is reported to the player while the script
// goes on after the call.
class ScriptEngineFunction {
public:
    // Runs body(manager, arguments) and returns the results it pushed.
    template <typename Body>
    static int call(lua_State *L, const char *sourceFile, const char *functionName, int line, Body body) {
        return Shared::Lua::LuaEngineCall::run(L, [&](Shared::Lua::LuaArguments &arguments) {
            ScriptManager *manager = activeManager(functionName);
            if (manager == nullptr) {
                return 0;
            }
            try {
                body(*manager, arguments);
            } catch (const std::exception &error) {
                report(*manager, L, error, sourceFile, functionName, line);
            }
            return arguments.getReturnCount();
        });
    }

    // The same for the formatting functions, which give back their last
    // argument (the top of their stack), also after an error, and nothing
    // when called without one.
    template <typename Body>
    static int callReturningLastArgument(lua_State *L, const char *sourceFile, const char *functionName, int line,
                                         Body body) {
        call(L, sourceFile, functionName, line, body);
        return topResultCount(L);
    }

private:
    static int topResultCount(lua_State *L);
    // The active manager; null (logged) when no match runs.
    static ScriptManager *activeManager(const char *functionName);
    static void report(ScriptManager &manager, lua_State *L, const std::exception &error, const char *sourceFile,
                       const char *functionName, int line);
};

}}  // namespace Zorvan::Game
