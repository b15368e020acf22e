#pragma once

// The interpreter's C interface as this code writes to it. The system is
// written for Lua 5.5 and built on Debian's 5.4: the calls both versions offer
// are used as they are, and the few 5.5 calls this code needs are given here on
// top of 5.4's.

#include <lua.hpp>

#if LUA_VERSION_NUM < 505

// The library bits of luaL_openselectedlibs, in 5.5's order.
#define LUA_GLIBK 1
#define LUA_LOADLIBK (LUA_GLIBK << 1)
#define LUA_COLIBK (LUA_LOADLIBK << 1)
#define LUA_DBLIBK (LUA_COLIBK << 1)
#define LUA_IOLIBK (LUA_DBLIBK << 1)
#define LUA_MATHLIBK (LUA_IOLIBK << 1)
#define LUA_OSLIBK (LUA_MATHLIBK << 1)
#define LUA_STRLIBK (LUA_OSLIBK << 1)
#define LUA_TABLIBK (LUA_STRLIBK << 1)
#define LUA_UTF8LIBK (LUA_TABLIBK << 1)

namespace Shared { namespace Lua {

// Opens (as globals) the standard libraries whose bit is in load and makes
// those whose bit is in preload (and not in load) loadable by require.
void luaOpenSelectedLibs(lua_State *L, int load, int preload);

}}  // namespace Shared::Lua

inline void luaL_openselectedlibs(lua_State *L, int load, int preload) {
    Shared::Lua::luaOpenSelectedLibs(L, load, preload);
}

#endif
