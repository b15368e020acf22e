#pragma once

#include <cstddef>

#include "lua/lua_argument_error.h"
#include "lua/lua_arguments.h"
#include "lua/lua_run_limits.h"

struct lua_State;

namespace Shared { namespace Lua {

// The frame of every engine function that scripts call. Lua reports its errors
// by a long jump, which skips the destructors of the C++ frames it passes; so
// the body runs with its LuaArguments in a scope of its own, nothing but a Lua
// error that the body asked for (an argument Lua refuses, or a C++ exception
// the body let out) leaves it, and that error is raised only after the scope
// has ended. The body's allocations in the state are never refused either.
class LuaEngineCall {
public:
    // Runs body(arguments) and returns its result count to Lua.
    template <typename Body>
    static int run(lua_State *L, Body &&body) {
        int argument = 0;
        char message[messageSize] = {0};
        int results = 0;
        {
            LuaRunLimits::EngineCall engineCall(L);
            try {
                LuaArguments arguments(L);
                results = body(arguments);
            } catch (const LuaArgumentError &error) {
                argument = error.getArgument();
                copyMessage(message, error.getMessage().c_str());
            } catch (...) {
                argument = unexpectedError;
                copyMessage(message, "an engine function failed with an unexpected error");
            }
        }
        if (argument != 0) {
            return raiseError(L, argument, message);
        }
        return results;
    }

private:
    static const std::size_t messageSize = 256;
    static const int unexpectedError = -1;

    static void copyMessage(char *target, const char *text);
    // Raises Lua's argument error for a positive argument, a plain error otherwise.
    static int raiseError(lua_State *L, int argument, const char *message);
};

}}  // namespace Shared::Lua
