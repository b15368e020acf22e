#include "lua/lua_key_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "lua_compat.h"

namespace Shared { namespace Lua {

namespace {

// One key as it sorts; position is where Lua's traversal met it.
struct SortKey {
    int type;
    bool boolean;
    bool isInteger;
    lua_Integer integer;
    lua_Number number;
    std::string_view text;
    int position;
};

// Where the types fall: booleans, numbers, strings, then the rest.
int typeRank(int type) {
    switch (type) {
    case LUA_TBOOLEAN:
        return 0;
    case LUA_TNUMBER:
        return 1;
    case LUA_TSTRING:
        return 2;
    default:
        return 3;
    }
}

// integer < number, exactly (no key is NaN).
bool integerBelow(lua_Integer integer, lua_Number number) {
    if (number >= 0x1.0p63) {
        return true;
    }
    if (number < -0x1.0p63) {
        return false;
    }
    const lua_Number floor = std::floor(number);
    const lua_Integer whole = static_cast<lua_Integer>(floor);
    return integer < whole || (integer == whole && number > floor);
}

// integer == number, exactly.
bool integerEquals(lua_Integer integer, lua_Number number) {
    return number >= -0x1.0p63 && number < 0x1.0p63 && std::floor(number) == number &&
           static_cast<lua_Integer>(number) == integer;
}

bool numberBelow(const SortKey &a, const SortKey &b) {
    if (a.isInteger && b.isInteger) {
        return a.integer < b.integer;
    }
    if (!a.isInteger && !b.isInteger) {
        return a.number < b.number;
    }
    if (a.isInteger) {
        return integerBelow(a.integer, b.number);
    }
    return !integerBelow(b.integer, a.number) && !integerEquals(b.integer, a.number);
}

bool sortsBefore(const SortKey &a, const SortKey &b) {
    const int rankA = typeRank(a.type);
    const int rankB = typeRank(b.type);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    switch (a.type) {
    case LUA_TBOOLEAN:
        return !a.boolean && b.boolean;
    case LUA_TNUMBER:
        return numberBelow(a, b);
    case LUA_TSTRING:
        return a.text < b.text;
    default:
        return a.position < b.position;
    }
}

SortKey sortKeyAt(lua_State *L, int index, int position) {
    SortKey key{lua_type(L, index), false, false, 0, 0.0, std::string_view(), position};
    if (key.type == LUA_TBOOLEAN) {
        key.boolean = lua_toboolean(L, index) != 0;
    } else if (key.type == LUA_TNUMBER) {
        key.isInteger = lua_isinteger(L, index) != 0;
        key.integer = key.isInteger ? lua_tointeger(L, index) : 0;
        key.number = lua_tonumber(L, index);
    } else if (key.type == LUA_TSTRING) {
        std::size_t length = 0;
        const char *text = lua_tolstring(L, index, &length);
        key.text = std::string_view(text, length);
    }
    return key;
}

// The registry's table of walks in progress: table -> {keys, positions},
// weak in its keys, so that a walked table can still be collected.
void pushWalks(lua_State *L) {
    static const char walksKey = 0;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &walksKey) == LUA_TTABLE) {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &walksKey);
}

// Pushes the walk of the table at index 1, made anew when fresh is set or
// none is held: its sorted keys at 1 and their places (key -> place) at 2.
void pushWalk(lua_State *L, bool fresh) {
    pushWalks(L);
    if (!fresh) {
        lua_pushvalue(L, 1);
        if (lua_rawget(L, -2) == LUA_TTABLE) {
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    lua_createtable(L, 2, 0);
    LuaKeyOrder::pushSortedKeys(L, 1);
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    lua_createtable(L, 0, static_cast<int>(count));
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, -2, i);
        lua_pushinteger(L, i);
        lua_rawset(L, -3);
    }
    lua_rawseti(L, -3, 2);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

// The place of the key at index 2 in the walk at the top, 0 when it has none.
lua_Integer placeInWalk(lua_State *L) {
    lua_rawgeti(L, -1, 2);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    const lua_Integer place = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
    lua_pop(L, 2);
    return place;
}

// next(table, key) in sorted order. Keys removed during a walk are passed
// over; a key added during it may be missed, as Lua leaves that undefined.
int orderedNext(lua_State *L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2);
    lua_Integer place = 0;
    if (lua_isnil(L, 2)) {
        pushWalk(L, true);
    } else {
        pushWalk(L, false);
        place = placeInWalk(L);
        if (place == 0) {
            lua_pop(L, 1);
            pushWalk(L, true);
            place = placeInWalk(L);
            if (place == 0) {
                return luaL_error(L, "invalid key to 'next'");
            }
        }
    }
    lua_rawgeti(L, -1, 1);
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = place + 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        lua_pushvalue(L, -1);
        if (lua_rawget(L, 1) != LUA_TNIL) {
            return 2;
        }
        lua_pop(L, 2);
    }
    lua_pushnil(L);
    return 1;
}

int orderedPairs(lua_State *L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushcfunction(L, orderedNext);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

}  // namespace

void LuaKeyOrder::pushSortedKeys(lua_State *L, int index) {
    index = lua_absindex(L, index);
    // The keys go into the array first, so that the texts the sort looks at
    // stay alive.
    lua_newtable(L);
    const int keysIndex = lua_gettop(L);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawseti(L, keysIndex, ++count);
    }
    // Made at its full size before the sort: nothing allocates (and so
    // nothing can raise a Lua error over the vector) while the keys sort.
    lua_createtable(L, count, 0);
    std::vector<SortKey> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, keysIndex, i);
        keys.push_back(sortKeyAt(L, -1, i));
        lua_pop(L, 1);
    }
    std::sort(keys.begin(), keys.end(), sortsBefore);
    for (int i = 0; i < count; ++i) {
        lua_rawgeti(L, keysIndex, keys[static_cast<std::size_t>(i)].position);
        lua_rawseti(L, -2, i + 1);
    }
    lua_remove(L, keysIndex);
}

void LuaKeyOrder::install(lua_State *L) {
    lua_pushcfunction(L, orderedNext);
    lua_setglobal(L, "next");
    lua_pushcfunction(L, orderedPairs);
    lua_setglobal(L, "pairs");
}

}}  // namespace Shared::Lua
