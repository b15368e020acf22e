#pragma once

struct lua_State;

namespace Shared { namespace Lua {

// The fence around a scenario's state. Scenarios can come from any host a
// player joins, so the state keeps only a list of what a script needs inside
// the match, and everything else of the standard libraries is removed: no
// files, programs, environment or process locale (io, most of os), no way to
// load code or reach the interpreter's inner tables (load, require, package,
// debug, string.dump, the metatable and raw access functions).
class LuaSandbox {
public:
    // Removes from the opened standard libraries everything not on the list.
    static void fence(lua_State *L);
};

}}  // namespace Shared::Lua
