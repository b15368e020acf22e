/*
 * Reads the arguments of a call from Lua off its stack and pushes the results back. Getters check
 * position and type before they convert; failures leave as C++ exceptions, either from
 * raiseLuaError with a dump of the stack or as a LuaArgumentError that names the argument's index.
 * The return methods push one value each and count it in returnCount. Where a method holds an
 * FpuDoubleModeGuard, its Lua calls run with the x87 unit in double precision.
 */
#include "lua/lua_arguments.h"

#include "lua/fpu_double_mode_guard.h"
#include "lua/lua_argument_error.h"
#include "lua_compat.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Lua {

using Shared::Platform::talvor_runtime_error;

namespace {

const char *const noIntegerValue = "number has no integer representation";

}  // namespace

LuaArguments::LuaArguments(lua_State *luaState) : luaState(luaState) {}

// With two arguments on the stack, -2 is the first of them and -3 lies below. Lua's own functions
// must not be given such an index, so this test comes before them.
bool LuaArguments::isBelowArguments(int position) const { return position < 0 && -position > lua_gettop(luaState); }

void LuaArguments::requireArgumentAt(int position) const {
    if (isBelowArguments(position)) {
        raiseLuaError("the call gives " + std::to_string(lua_gettop(luaState)) +
                      " arguments, too few to read argument " + std::to_string(position) + " from the top");
    }
}

int LuaArguments::getInt(int position) const {
    FpuDoubleModeGuard guard;
    requireArgumentAt(position);
    // Numeric strings pass this test as well. The conversion below then wants a whole value: 3.0
    // gives 3, while 2.5 ends in the LuaArgumentError.
    if (!lua_isnumber(luaState, position)) {
        raiseLuaError("Can not get int from Lua state");
    }
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(luaState, position, &isInteger);
    if (!isInteger) {
        throw LuaArgumentError(lua_absindex(luaState, position), noIntegerValue);
    }
    return static_cast<int>(value);
}

float LuaArguments::getFloat(int position) const {
    FpuDoubleModeGuard guard;
    requireArgumentAt(position);
    if (!lua_isnumber(luaState, position)) {
        raiseLuaError("Can not get int from Lua state");
    }
    return static_cast<float>(lua_tonumberx(luaState, position, nullptr));
}

// Numbers are accepted too, and lua_tostring turns them into strings in place on the stack. The
// result ends at the first NUL in the Lua string.
std::string LuaArguments::getString(int position) const {
    FpuDoubleModeGuard guard;
    requireArgumentAt(position);
    if (!lua_isstring(luaState, position)) {
        raiseLuaError("Can not get string from Lua state");
    }
    return std::string(lua_tostring(luaState, position));
}

// Gives null instead of throwing when the argument is missing or is no string or number. The text
// belongs to Lua and is valid only while its value stays on the stack.
const char *LuaArguments::getArgumentText(int position) const {
    FpuDoubleModeGuard guard;
    if (isBelowArguments(position)) {
        return nullptr;
    }
    return lua_isstring(luaState, position) ? lua_tostring(luaState, position) : nullptr;
}

// Returns the index counted from the bottom, because the callers push elements on top: a table at
// -1 would be at -2 after the first push.
int LuaArguments::checkTable(int position, unsigned length, const char *kind) const {
    requireArgumentAt(position);
    if (!lua_istable(luaState, position)) {
        raiseLuaError(std::string("Can not get ") + kind + " from Lua state, value on the stack is not a table");
    }
    // The raw length ignores a __len metamethod.
    if (lua_rawlen(luaState, position) != length) {
        raiseLuaError(std::string("Can not get ") + kind + " from Lua state, array size not " +
                      std::to_string(length));
    }
    return lua_absindex(luaState, position);
}

Vec2i LuaArguments::getVec2i(int position) const {
    FpuDoubleModeGuard guard;
    const int table = checkTable(position, 2, "vec2i");
    int elements[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        lua_rawgeti(luaState, table, i + 1);
        // An element that has no integer value is read as 0 here, unlike in getVec4i, which
        // throws.
        elements[i] = static_cast<int>(lua_tointegerx(luaState, -1, nullptr));
        lua_pop(luaState, 1);
    }
    return Vec2i(elements[0], elements[1]);
}

Vec4i LuaArguments::getVec4i(int position) const {
    FpuDoubleModeGuard guard;
    const int table = checkTable(position, 4, "vec4i");
    int elements[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        lua_rawgeti(luaState, table, i + 1);
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(luaState, -1, &isInteger);
        // Both facts about the element are read before the pop, as afterwards -1 is another value.
        // For {1, 2, "x", 4} the error reads "number expected in element 3, got string"; for 2.5
        // it is the text about integer representation.
        const bool isNumber = lua_isnumber(luaState, -1);
        const std::string typeName = luaL_typename(luaState, -1);
        lua_pop(luaState, 1);
        if (!isInteger) {
            throw LuaArgumentError(table, isNumber ? std::string(noIntegerValue)
                                                   : "number expected in element " + std::to_string(i + 1) +
                                                         ", got " + typeName);
        }
        elements[i] = static_cast<int>(value);
    }
    return Vec4i(elements[0], elements[1], elements[2], elements[3]);
}

Vec4f LuaArguments::getVec4f(int position) const {
    FpuDoubleModeGuard guard;
    const int table = checkTable(position, 4, "vec4f");
    float elements[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        lua_rawgeti(luaState, table, i + 1);
        // An element that is not a number becomes 0.
        elements[i] = static_cast<float>(lua_tonumberx(luaState, -1, nullptr));
        lua_pop(luaState, 1);
    }
    return Vec4f(elements[0], elements[1], elements[2], elements[3]);
}

void LuaArguments::returnInt(int value) {
    FpuDoubleModeGuard guard;
    lua_pushinteger(luaState, value);
    ++returnCount;
}

void LuaArguments::returnFloat(float value) {
    FpuDoubleModeGuard guard;
    lua_pushnumber(luaState, value);
    ++returnCount;
}

void LuaArguments::returnString(const std::string &value) {
    FpuDoubleModeGuard guard;
    // Passed as a C string, so Lua receives the text up to its first NUL.
    lua_pushstring(luaState, value.c_str());
    ++returnCount;
}

void LuaArguments::returnVec2i(const Vec2i &value) {
    lua_createtable(luaState, 2, 0);
    // lua_pushnumber makes these Lua floats, not integers. Each lua_rawseti pops its value, so the
    // table is back on top for the next one.
    lua_pushnumber(luaState, value.x);
    lua_rawseti(luaState, -2, 1);
    lua_pushnumber(luaState, value.y);
    lua_rawseti(luaState, -2, 2);
    ++returnCount;
}

// The list becomes one table, with values[0] at index 1; an empty list gives an empty table.
void LuaArguments::returnIntList(const std::vector<int> &values) {
    lua_createtable(luaState, static_cast<int>(values.size()), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        lua_pushnumber(luaState, values[i]);
        lua_rawseti(luaState, -2, static_cast<lua_Integer>(i + 1));
    }
    ++returnCount;
}

std::string LuaArguments::getStackText() const {
    FpuDoubleModeGuard guard;
    std::string text;
    const int height = lua_gettop(luaState);
    for (int i = 1; i <= height; ++i) {
        const int position = -i;
        text += "-" + std::to_string(i) + ": ";
        // Numbers are tested first because lua_isstring is true for them too; a string such as
        // "12" is therefore listed as a number.
        if (lua_isnumber(luaState, position)) {
            text += "Number: " + Shared::Util::formatDouble(lua_tonumberx(luaState, position, nullptr), 2);
        } else if (lua_isstring(luaState, position)) {
            text += std::string("String: ") + lua_tostring(luaState, position);
        } else if (lua_istable(luaState, position)) {
            text += "Table (" + std::to_string(lua_rawlen(luaState, position)) + ")\n";
        } else {
            text += "Unknown";
        }
        text += "\n";
    }
    return text;
}

// Never returns, so the callers go on without a check of their own. The stack is described as it
// stands at this moment, before the exception unwinds the call.
void LuaArguments::raiseLuaError(const std::string &message) const {
    FpuDoubleModeGuard guard;
    throw talvor_runtime_error("Lua error: " + message + "\n\nLua Stack:\n" + getStackText(), true);
}

}}  // namespace Shared::Lua
