/*
 * Provides luaL_openselectedlibs for Lua before 5.5: a table pairs each library's bit with its
 * name and opener, one pass opens the chosen libraries and a second registers others for require.
 */
#include "lua_compat.h"

#if LUA_VERSION_NUM < 505

namespace Shared { namespace Lua {

namespace {

struct StandardLibrary {
    int bit;
    const char *name;
    lua_CFunction open;
};

const StandardLibrary standardLibraries[] = {
    {LUA_GLIBK, LUA_GNAME, luaopen_base},          {LUA_LOADLIBK, LUA_LOADLIBNAME, luaopen_package},
    {LUA_COLIBK, LUA_COLIBNAME, luaopen_coroutine}, {LUA_DBLIBK, LUA_DBLIBNAME, luaopen_debug},
    {LUA_IOLIBK, LUA_IOLIBNAME, luaopen_io},         {LUA_MATHLIBK, LUA_MATHLIBNAME, luaopen_math},
    {LUA_OSLIBK, LUA_OSLIBNAME, luaopen_os},         {LUA_STRLIBK, LUA_STRLIBNAME, luaopen_string},
    {LUA_TABLIBK, LUA_TABLIBNAME, luaopen_table},    {LUA_UTF8LIBK, LUA_UTF8LIBNAME, luaopen_utf8},
};

}  // namespace

void luaOpenSelectedLibs(lua_State *L, int load, int preload) {
    for (const StandardLibrary &library : standardLibraries) {
        if ((load & library.bit) != 0) {
            // The 1 also makes the library a global. The call leaves the module on the stack,
            // hence the pop.
            luaL_requiref(L, library.name, library.open, 1);
            lua_pop(L, 1);
        }
    }
    // Preloading needs the package library's table of loaders.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    for (const StandardLibrary &library : standardLibraries) {
        // A library named in both masks is already open, so load wins.
        if ((preload & library.bit) != 0 && (load & library.bit) == 0) {
            // Only the opener is stored; it runs when a script first requires that name.
            lua_pushcfunction(L, library.open);
            lua_setfield(L, -2, library.name);
        }
    }
    lua_pop(L, 1);
}

}}  // namespace Shared::Lua

#endif
