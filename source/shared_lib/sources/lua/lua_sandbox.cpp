#include "lua_sandbox.h"

#include <cstring>
#include <string>
#include <vector>

#include "lua_compat.h"

namespace Shared { namespace Lua {

namespace {

// What stays of one global; a null member list keeps the whole table.
struct KeptGlobal {
    const char *name;
    const char *const *members;
};

const char *const keptOsMembers[] = {"time", "clock", "date", "difftime", nullptr};
const char *const keptStringMembers[] = {"byte",   "char",  "find",   "format", "gmatch", "gsub",
                                         "len",    "lower", "match",  "pack",   "packsize",
                                         "rep",    "reverse", "sub",  "unpack", "upper", nullptr};

const KeptGlobal keptGlobals[] = {
    {"_G", nullptr},         {"_VERSION", nullptr},   {"assert", nullptr},   {"collectgarbage", nullptr},
    {"error", nullptr},      {"ipairs", nullptr},     {"next", nullptr},     {"pairs", nullptr},
    {"pcall", nullptr},      {"print", nullptr},      {"rawlen", nullptr},   {"select", nullptr},
    {"tonumber", nullptr},   {"tostring", nullptr},   {"type", nullptr},     {"xpcall", nullptr},
    {"warn", nullptr},       {"coroutine", nullptr},  {"math", nullptr},     {"table", nullptr},
    {"utf8", nullptr},       {"os", keptOsMembers},   {"string", keptStringMembers},
};

bool listed(const char *const *names, const char *name) {
    for (; *names != nullptr; ++names) {
        if (std::strcmp(*names, name) == 0) {
            return true;
        }
    }
    return false;
}

const KeptGlobal *findKeptGlobal(const char *name) {
    for (const KeptGlobal &kept : keptGlobals) {
        if (std::strcmp(kept.name, name) == 0) {
            return &kept;
        }
    }
    return nullptr;
}

// The string keys of the table at the top of the stack (the standard
// libraries have no others).
std::vector<std::string> stringKeys(lua_State *L) {
    std::vector<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) {
            keys.emplace_back(lua_tostring(L, -1));
        }
    }
    return keys;
}

// Removes from the table at the top every string key the test rejects.
template <typename Keep>
void removeUnlisted(lua_State *L, Keep keep) {
    const std::vector<std::string> keys = stringKeys(L);
    for (const std::string &key : keys) {
        if (!keep(key.c_str())) {
            lua_pushnil(L);
            lua_setfield(L, -2, key.c_str());
        }
    }
}

}  // namespace

void LuaSandbox::fence(lua_State *L) {
    lua_pushglobaltable(L);
    removeUnlisted(L, [](const char *name) { return findKeptGlobal(name) != nullptr; });
    for (const KeptGlobal &kept : keptGlobals) {
        if (kept.members == nullptr) {
            continue;
        }
        if (lua_getfield(L, -1, kept.name) == LUA_TTABLE) {
            // The library table itself is trimmed, so that its other ways in
            // (the strings' methods index the string table) see the same list.
            removeUnlisted(L, [&kept](const char *name) { return listed(kept.members, name); });
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

}}  // namespace Shared::Lua
