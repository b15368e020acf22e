// The script's globals in a saved game: booleans, numbers, strings and tables
// of those, one level deep, as "LuaScript" children of the script manager's
// node. Numbers keep every bit: a saved float is written in the shortest text
// that reads back to the same double, and every number loads as a double.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "lua/fpu_double_mode_guard.h"
#include "lua/lua_key_order.h"
#include "lua/lua_run_limits.h"
#include "lua/lua_saved_text.h"
#include "lua/lua_script.h"
#include "lua_compat.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Shared { namespace Lua {

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace {

// A saved scalar: what a Lua value of type 1, 3 or 4 was written as.
struct SavedValue {
    int type = LUA_TNIL;
    bool boolean = false;
    double number = 0.0;
    std::string text;
};

struct SavedEntry {
    SavedValue key;
    SavedValue value;
};

struct SavedGlobal {
    std::string name;
    SavedValue value;
    bool isTable = false;
    std::vector<SavedEntry> entries;
};

void addTextAttribute(XmlNode *node, const std::string &name, const std::string &value) {
    LuaSavedText::write(node, name, value);
}

bool isScalarType(int type) {
    return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING;
}

// Lua's own text of an integer ("7"); for a float the shortest text that
// reads back to the same double, with ".0" on an integral one ("7.0") as Lua
// writes it.
std::string numberText(lua_State *L, int index) {
    if (lua_isinteger(L, index)) {
        return Shared::Util::formatInt64(static_cast<int64_t>(lua_tointeger(L, index)));
    }
    const double value = lua_tonumber(L, index);
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::string text(buffer, result.ptr);
    if (text.find_first_not_of("-0123456789") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// The text of the scalar at index (a string is taken as it is, zero bytes
// included; nothing on the stack changes).
std::string scalarText(lua_State *L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
        return numberText(L, index);
    default: {
        std::size_t length = 0;
        const char *text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    }
}

// Whether the table at index can be saved: not empty, and every key and value
// a boolean, number or string. Prints the Lua debug lines for one that cannot.
bool isSavableTable(lua_State *L, int index) {
    int entries = 0;
    bool savable = true;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        ++entries;
        if (!isScalarType(lua_type(L, -1)) || !isScalarType(lua_type(L, -2))) {
            savable = false;
            if (LuaScript::luaDebugEnabled) {
                std::printf("***WARNING*** SKIPPING LUA TABLE because it has an unsupported embedded type: %d [%s]\n",
                            lua_type(L, -1), luaL_typename(L, -1));
            }
        }
        lua_pop(L, 1);
    }
    if (entries == 0 && LuaScript::luaDebugEnabled) {
        std::printf("Skipping lua table tableItemCount = %d\n", entries);
    }
    if ((!savable || entries == 0) && LuaScript::luaDebugEnabled) {
        std::printf("#2 SKIPPING TABLE\n");
    }
    return savable && entries > 0;
}

// The entries in the order a script's pairs walks them, the same on every
// machine.
void saveTable(lua_State *L, int index, XmlNode *globalNode) {
    LuaKeyOrder::pushSortedKeys(L, index);
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        lua_pushvalue(L, -1);
        lua_rawget(L, index);
        XmlNode *entryNode = globalNode->addChild("Table");
        entryNode->addAttribute("key_type", Shared::Util::formatInt64(lua_type(L, -2)));
        addTextAttribute(entryNode, "key", scalarText(L, -2));
        addTextAttribute(entryNode, "value", scalarText(L, -1));
        entryNode->addAttribute("value_type", Shared::Util::formatInt64(lua_type(L, -1)));
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
}

// ---- Reading ----

double numberFromText(const std::string &text, const std::string &what) {
    double value = 0.0;
    const char *end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        throw talvor_runtime_error("The saved Lua " + what + " [" + text + "] is not a number", true);
    }
    return value;
}

SavedValue savedValue(int type, const std::string &text, const std::string &what) {
    SavedValue value;
    value.type = type;
    switch (type) {
    case LUA_TBOOLEAN:
        if (text != "true" && text != "false") {
            throw talvor_runtime_error("Not a valid bool value (true or false): " + text, true);
        }
        value.boolean = text == "true";
        break;
    case LUA_TNUMBER:
        value.number = numberFromText(text, what);
        break;
    case LUA_TSTRING:
        value.text = text;
        break;
    default:
        throw talvor_runtime_error("The saved Lua " + what + " has the type " + std::to_string(type) +
                                       ", not a boolean (1), number (3) or string (4)",
                                   true);
    }
    return value;
}

SavedGlobal readGlobal(const XmlNode &node) {
    SavedGlobal global;
    global.name = LuaSavedText::read(node, "variable");
    const int type = node.getAttribute("value_type")->getIntValue();
    if (type != LUA_TTABLE) {
        global.value = savedValue(type, LuaSavedText::read(node, "value"), "value of [" + global.name + "]");
        return global;
    }
    global.isTable = true;
    for (const XmlNode *entryNode : node.getChildList("Table")) {
        SavedEntry entry;
        const std::string what = "table [" + global.name + "]";
        entry.key = savedValue(entryNode->getAttribute("key_type")->getIntValue(),
                               LuaSavedText::read(*entryNode, "key"), "key of " + what);
        if (entry.key.type == LUA_TNUMBER && std::isnan(entry.key.number)) {
            throw talvor_runtime_error("The saved Lua " + what + " has a key that is not a number (nan)", true);
        }
        entry.value = savedValue(entryNode->getAttribute("value_type")->getIntValue(),
                                 LuaSavedText::read(*entryNode, "value"), "value of " + what);
        global.entries.push_back(entry);
    }
    return global;
}

void pushSavedValue(lua_State *L, const SavedValue &value) {
    switch (value.type) {
    case LUA_TBOOLEAN:
        lua_pushboolean(L, value.boolean ? 1 : 0);
        break;
    case LUA_TNUMBER:
        lua_pushnumber(L, static_cast<lua_Number>(value.number));
        break;
    default:
        lua_pushlstring(L, value.text.data(), value.text.size());
        break;
    }
}

// Sets the read globals, raw (no script code runs while a game loads); under
// a protected call, as the state may refuse the memory.
int setSavedGlobals(lua_State *L) {
    const std::vector<SavedGlobal> &globals = *static_cast<const std::vector<SavedGlobal> *>(lua_touserdata(L, 1));
    lua_pushglobaltable(L);
    const int globalsIndex = lua_gettop(L);
    for (const SavedGlobal &global : globals) {
        lua_pushlstring(L, global.name.data(), global.name.size());
        if (!global.isTable) {
            pushSavedValue(L, global.value);
        } else {
            lua_createtable(L, 0, static_cast<int>(global.entries.size()));
            for (const SavedEntry &entry : global.entries) {
                pushSavedValue(L, entry.key);
                pushSavedValue(L, entry.value);
                lua_rawset(L, -3);
            }
        }
        lua_rawset(L, globalsIndex);
    }
    return 0;
}

}  // namespace

void LuaScript::saveGame(XmlNode *managerNode) {
    FpuDoubleModeGuard guard;
    // Outside any protected call: the walk's own tables must never be refused.
    LuaRunLimits::EngineCall unrefused(luaState);
    const int top = lua_gettop(luaState);
    lua_pushglobaltable(luaState);
    const int globalsIndex = lua_gettop(luaState);
    // In a fixed order, so that every machine writes the same file.
    LuaKeyOrder::pushSortedKeys(luaState, globalsIndex);
    const int keysIndex = lua_gettop(luaState);
    const lua_Integer keyCount = static_cast<lua_Integer>(lua_rawlen(luaState, keysIndex));
    for (lua_Integer keyNumber = 1; keyNumber <= keyCount; ++keyNumber) {
        lua_rawgeti(luaState, keysIndex, keyNumber);
        lua_pushvalue(luaState, -1);
        lua_rawget(luaState, globalsIndex);
        const int valueIndex = lua_gettop(luaState);
        const int type = lua_type(luaState, valueIndex);
        if (lua_type(luaState, valueIndex - 1) == LUA_TSTRING) {
            const std::string name = scalarText(luaState, valueIndex - 1);
            // "_G", "_VERSION" and every other name of the interpreter's own
            // begin with "_".
            if (!name.empty() && name[0] != '_' && (isScalarType(type) || type == LUA_TTABLE)) {
                if (luaDebugEnabled) {
                    std::printf("Saving lua global [%s] of type %d\n", name.c_str(), type);
                }
                if (isScalarType(type)) {
                    XmlNode *node = managerNode->addChild("LuaScript");
                    addTextAttribute(node, "variable", name);
                    addTextAttribute(node, "value", scalarText(luaState, valueIndex));
                    node->addAttribute("value_type", Shared::Util::formatInt64(type));
                } else if (isSavableTable(luaState, valueIndex)) {
                    XmlNode *node = managerNode->addChild("LuaScript");
                    addTextAttribute(node, "variable", name);
                    node->addAttribute("value_type", Shared::Util::formatInt64(type));
                    saveTable(luaState, valueIndex, node);
                }
            }
        }
        lua_settop(luaState, keysIndex);
    }
    lua_settop(luaState, top);
}

void LuaScript::loadGame(const XmlNode *managerNode) {
    // Everything is read and checked before the state changes: a broken node
    // raises its error with no global half set.
    std::vector<SavedGlobal> globals;
    for (const XmlNode *node : managerNode->getChildList("LuaScript")) {
        globals.push_back(readGlobal(*node));
        if (luaDebugEnabled) {
            std::printf("Loading lua global [%s] with %d table items\n", globals.back().name.c_str(),
                        static_cast<int>(globals.back().entries.size()));
        }
    }
    FpuDoubleModeGuard guard;
    lua_pushcfunction(luaState, setSavedGlobals);
    lua_pushlightuserdata(luaState, &globals);
    const int status = lua_pcall(luaState, 1, 0, 0);
    if (status != LUA_OK) {
        const std::string text = errorToText(status);
        lua_pop(luaState, 1);
        throw talvor_runtime_error("Error restoring the saved lua globals: " + text, true);
    }
}

}}  // namespace Shared::Lua
