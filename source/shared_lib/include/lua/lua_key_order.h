#pragma once

struct lua_State;

namespace Shared { namespace Lua {

// The order in which a script walks a table. Lua's own traversal follows
// where keys fall in the table's hash part, and the string hashes are seeded
// per process: two machines of one match would walk the same table in
// different orders. This order is the keys sorted by type (booleans, numbers,
// strings, then the rest), then by value (false before true, numbers by
// size, strings by bytes). Keys of the other types (tables, functions,
// coroutines) have no value to sort by and keep Lua's order among themselves.
class LuaKeyOrder {
public:
    // Pushes an array (1 to n) of the keys of the table at index, in order.
    static void pushSortedKeys(lua_State *L, int index);
    // Replaces the state's next and pairs with ones that walk in this order.
    static void install(lua_State *L);
};

}}  // namespace Shared::Lua
