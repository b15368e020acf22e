#pragma once

#include <string>

#include "lua/lua_script.h"

namespace Zorvan { namespace Game {

// The scripts' engine functions that steer and ask about the course of the
// match: the pause, the speed lock, the attack warnings, the performance
// timer, the time of day, player names and path macros. An error is reported
// to the player and the script goes on after the call.
class ScriptManagerFlowFunctions {
public:
    // The C function behind the engine function of that name; null when it is
    // none of these.
    static Shared::Lua::LuaFunction find(const std::string &name);

private:
    // The C functions, with the manager's members in reach.
    struct Engine;
};

}}  // namespace Zorvan::Game
