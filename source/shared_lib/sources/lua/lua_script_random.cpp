#include "lua/lua_script_random.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "lua_compat.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Lua {

using Shared::Platform::talvor_runtime_error;

namespace {

uint64_t rotateLeft(uint64_t value, int count) { return (value << count) | (value >> (64 - count)); }

LuaScriptRandom &generatorOf(lua_State *L) {
    return *static_cast<LuaScriptRandom *>(lua_touserdata(L, lua_upvalueindex(1)));
}

// A draw in [0, limit], each value as likely: the draw is cut to the bits
// the limit needs and drawn again while above it.
uint64_t drawUpTo(LuaScriptRandom &random, uint64_t limit) {
    uint64_t mask = limit;
    for (int shift = 1; shift < 64; shift *= 2) {
        mask |= mask >> shift;
    }
    uint64_t value = random.next() & mask;
    while (value > limit) {
        value = random.next() & mask;
    }
    return value;
}

// math.random: no argument, a float in [0, 1); m, an integer in [1, m];
// m and n, one in [m, n]; 0, any integer.
int scriptRandom(lua_State *L) {
    LuaScriptRandom &random = generatorOf(L);
    lua_Integer low = 1;
    lua_Integer high = 0;
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, static_cast<lua_Number>(random.next() >> 11) * 0x1.0p-53);
        return 1;
    case 1:
        high = luaL_checkinteger(L, 1);
        if (high == 0) {
            lua_pushinteger(L, static_cast<lua_Integer>(random.next()));
            return 1;
        }
        break;
    case 2:
        low = luaL_checkinteger(L, 1);
        high = luaL_checkinteger(L, 2);
        break;
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    luaL_argcheck(L, low <= high, lua_gettop(L), "interval is empty");
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    lua_pushinteger(L, static_cast<lua_Integer>(static_cast<uint64_t>(low) + drawUpTo(random, span)));
    return 1;
}

// A seed argument: an integer as it is, a float by its bits.
uint64_t seedArgument(lua_State *L, int index) {
    if (lua_isinteger(L, index)) {
        return static_cast<uint64_t>(lua_tointeger(L, index));
    }
    const lua_Number number = luaL_checknumber(L, index);
    uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof(bits) < sizeof(number) ? sizeof(bits) : sizeof(number));
    return bits;
}

// math.randomseed: with arguments, from them; without, from the generator's
// own next draws (so still the same on every machine). Returns the seeds.
int scriptRandomSeed(lua_State *L) {
    LuaScriptRandom &random = generatorOf(L);
    uint64_t first = 0;
    uint64_t second = 0;
    if (lua_isnone(L, 1)) {
        first = random.next();
        second = random.next();
    } else {
        first = seedArgument(L, 1);
        second = lua_isnoneornil(L, 2) ? 0 : seedArgument(L, 2);
    }
    random.seed(first, second);
    lua_pushinteger(L, static_cast<lua_Integer>(first));
    lua_pushinteger(L, static_cast<lua_Integer>(second));
    return 2;
}

}  // namespace

void LuaScriptRandom::seed(uint64_t first, uint64_t second) {
    state[0] = first;
    state[1] = 0xff;
    state[2] = second;
    state[3] = 0;
    // The first draws of a seed this plain are poorly mixed.
    for (int i = 0; i < 16; ++i) {
        next();
    }
}

uint64_t LuaScriptRandom::next() {
    const uint64_t result = rotateLeft(state[1] * 5, 7) * 9;
    const uint64_t shifted = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= shifted;
    state[3] = rotateLeft(state[3], 45);
    return result;
}

std::string LuaScriptRandom::toText() const {
    char text[80];
    std::snprintf(text, sizeof(text), "%016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64, state[0],
                  state[1], state[2], state[3]);
    return text;
}

void LuaScriptRandom::fromText(const std::string &text) {
    uint64_t read[4] = {0, 0, 0, 0};
    int consumed = 0;
    const int fields = std::sscanf(text.c_str(), "%16" SCNx64 " %16" SCNx64 " %16" SCNx64 " %16" SCNx64 "%n", &read[0],
                                   &read[1], &read[2], &read[3], &consumed);
    if (fields != 4 || static_cast<std::size_t>(consumed) != text.size() ||
        (read[0] | read[1] | read[2] | read[3]) == 0) {
        throw talvor_runtime_error("The saved state of the script's random numbers [" + text + "] is not valid",
                                   true);
    }
    std::memcpy(state, read, sizeof(state));
}

void LuaScriptRandom::install(lua_State *L) {
    if (lua_getglobal(L, LUA_MATHLIBNAME) == LUA_TTABLE) {
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, scriptRandom, 1);
        lua_setfield(L, -2, "random");
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, scriptRandomSeed, 1);
        lua_setfield(L, -2, "randomseed");
    }
    lua_pop(L, 1);
}

}}  // namespace Shared::Lua
