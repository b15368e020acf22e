/*
 * Copies a message into a caller's buffer, cut to messageSize, or raises it as a Lua error,
 * against an argument if numbered above 0.
 */
#include "lua/lua_engine_call.h"

#include <cstdio>

#include "lua_compat.h"

namespace Shared { namespace Lua {

void LuaEngineCall::copyMessage(char *target, const char *text) {
    std::snprintf(target, messageSize, "%s", text);
}

int LuaEngineCall::raiseError(lua_State *L, int argument, const char *message) {
    if (argument > 0) {
        return luaL_argerror(L, argument, message);
    }
    return luaL_error(L, "%s", message);
}

}}  // namespace Shared::Lua
