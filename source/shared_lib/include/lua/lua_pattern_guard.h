#pragma once

struct lua_State;

namespace Shared { namespace Lua {

// Lua's pattern functions (string.find, match, gmatch, gsub) backtrack, and a
// search such as ('a'):rep(200000):find('.-b') runs for minutes inside the
// library, where no instruction is counted. The guard first walks the same
// search with a count of its steps, bounded by what is left of the call's
// instruction budget, charges the steps to that budget, and only then lets
// the library do the work: a search too costly ends the call as any runaway
// script does, and every machine stops it at the same point.
class LuaPatternGuard {
public:
    // Puts the guard in front of the pattern functions of the string table.
    static void install(lua_State *L);
};

}}  // namespace Shared::Lua
