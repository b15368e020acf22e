#pragma once

#include <string>
#include <vector>

#include "graphics/vec.h"

struct lua_State;

namespace Shared { namespace Lua {

using Vec2i = Shared::Graphics::Vec2<int>;
using Vec4i = Shared::Graphics::Vec4<int>;
using Vec4f = Shared::Graphics::Vec4f;

// The arguments and results of one engine function that a script called. Built
// on the state Lua hands the function and never kept beyond the call.
//
// Argument positions count from the top: -1 is the last argument, -2 the one
// before it. A script passes a Vec2i as {x, y}, a Vec4i as {x0, y0, x1, y1}
// (an area: both corners inclusive) and a Vec4f as {r, g, b, a}.
//
// A value of the wrong kind raises talvor_runtime_error "Lua error: ..." with
// a picture of the stack, for the engine function's own handler to report; a
// number that Lua itself refuses as an integer raises LuaArgumentError, which
// LuaEngineCall turns into Lua's argument error.
class LuaArguments {
public:
    explicit LuaArguments(lua_State *luaState);

    // A number or a numeric string; the integer truncated to 32 bits.
    int getInt(int position) const;
    // A number or a numeric string, rounded to float.
    float getFloat(int position) const;
    // A string or a number (in its Lua text form), up to its first zero byte.
    std::string getString(int position) const;
    // The text of a string or number argument, valid while the argument stays
    // on the stack (a number is turned into its text in place); null for any
    // other value and for a position below the call's arguments.
    const char *getArgumentText(int position) const;
    // A table of raw length 2; elements that are no integer read as 0.
    Vec2i getVec2i(int position) const;
    // A table of raw length 4 whose elements must be integers.
    Vec4i getVec4i(int position) const;
    // A table of raw length 4; elements that are no number read as 0.
    Vec4f getVec4f(int position) const;

    void returnInt(int value);
    void returnFloat(float value);
    void returnString(const std::string &value);
    // A new table {x, y} of Lua floats.
    void returnVec2i(const Vec2i &value);
    // A new table with the values at keys 1, 2, ... as Lua floats.
    void returnIntList(const std::vector<int> &values);

    int getReturnCount() const { return returnCount; }
    lua_State *getLuaState() const { return luaState; }

    // One entry per stack value, the top first: "-1: String: text", "-2:
    // Number: 2.50", "-3: Table (2)" followed by an empty line, or "Unknown".
    std::string getStackText() const;

private:
    [[noreturn]] void raiseLuaError(const std::string &message) const;
    // Reads a table argument of the given raw length: its absolute position.
    int checkTable(int position, unsigned length, const char *kind) const;
    // Whether a position counted from the top lies below the call's own
    // arguments, among the caller's values.
    bool isBelowArguments(int position) const;
    // Raises for a position below the call's own arguments.
    void requireArgumentAt(int position) const;

    lua_State *luaState;
    int returnCount = 0;
};

}}  // namespace Shared::Lua
