#pragma once

#include <string>

#include "lua/lua_script.h"

namespace Zorvan { namespace Game {

// The scripts' engine functions that make, change, order and ask about units
// and factions. Each reads its arguments from the top of the stack, calls the
// running match's script manager and pushes its one result (the orders and
// changes push none); an error is reported to the player and the script goes
// on after the call.
class ScriptManagerUnitFunctions {
public:
    // The C function behind the engine function of that name; null when it is
    // none of these.
    static Shared::Lua::LuaFunction find(const std::string &name);

private:
    // The C functions, with the manager's members in reach.
    struct Engine;
};

}}  // namespace Zorvan::Game
