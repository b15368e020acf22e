#pragma once

#include <string>

namespace Shared { namespace Lua {

// An argument that Lua itself refuses (a number without an integer value where
// an integer is asked). Lua reports such a refusal by a long jump, which must
// not pass over C++ frames; so the argument readers throw this instead, and
// LuaEngineCall turns it into Lua's own argument error once the engine
// function's C++ objects are gone. Deliberately not a std::exception: the
// engine functions' handlers for the system's errors must let it through.
class LuaArgumentError {
public:
    LuaArgumentError(int argument, const std::string &message) : argument(argument), message(message) {}

    // The argument's position counted from the bottom of the call's stack (1 is
    // the first argument).
    int getArgument() const { return argument; }
    const std::string &getMessage() const { return message; }

private:
    int argument;
    std::string message;
};

}}  // namespace Shared::Lua
