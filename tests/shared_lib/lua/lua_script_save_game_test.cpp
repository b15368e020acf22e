// The script's globals in a saved game: what is written, what is left out,
// and that what comes back is the same value (numbers as doubles, every bit).

#include "lua/lua_script.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using namespace Shared::Lua;
using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace {

// "variable=value/value_type" for each "LuaScript" child, with its "Table"
// children as " [key_type:key]=value/value_type", sorted by variable.
std::vector<std::string> savedForm(const XmlNode &node) {
    std::vector<std::string> lines;
    for (const XmlNode *global : node.getChildList("LuaScript")) {
        std::string line = global->getAttribute("variable")->getValue() + "=";
        // A table global carries no "value", so nothing stands between "=" and "/": keyed =
        // {[true] = 1} gives "keyed=/5 [1:true]=1/3".
        if (global->hasAttribute("value")) {
            line += global->getAttribute("value")->getValue();
        }
        line += "/" + global->getAttribute("value_type")->getValue();
        for (const XmlNode *entry : global->getChildList("Table")) {
            line += " [" + entry->getAttribute("key_type")->getValue() + ":" + entry->getAttribute("key")->getValue() +
                    "]=" + entry->getAttribute("value")->getValue() + "/" +
                    entry->getAttribute("value_type")->getValue();
        }
        lines.push_back(line);
    }
    // Sorting makes the order of the globals irrelevant to the comparison. The entries within a
    // line keep the order they were written in, so that order is compared.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A chunk that fails to load or run makes loadCode throw, which ends the calling test.
void run(LuaScript &script, const std::string &code) {
    script.loadCode(code, "test");
}

// The Lua value of an expression, as a checking script sees it.
bool holds(LuaScript &script, const std::string &condition) {
    // Goes straight to the Lua API on the script's state, so it sees the same globals without
    // passing through beginCall and endCall. It leaves the stack as it found it, which the
    // lua_gettop checks that follow rely on.
    lua_State *L = script.getLuaState();
    EXPECT_EQ(LUA_OK, luaL_loadstring(L, ("return " + condition).c_str())) << condition;
    // After a failure the one value on the stack is the error message, a string that lua_toboolean
    // reads as true. This expectation, not the returned result, is then what fails the test.
    EXPECT_EQ(LUA_OK, lua_pcall(L, 0, 1, 0)) << condition << ": " << lua_tostring(L, -1);
    const bool result = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return result;
}

TEST(LuaScriptSaveGameTest, WritesScalarsAndFlatTablesOnly) {
    LuaScript script;
    // Four of these must be left out: the function, the name that starts with an underscore, the
    // table that holds a table, and the empty table.
    run(script, "x = 5 s = 'a' b = true f = function() end _hidden = 1 t = {1, 'two', true} n = {{}} "
                "empty = {} keyed = {[true] = 1} half = 0.5 whole = 7.0");
    XmlNode node("ScriptManager");
    script.saveGame(&node);
    // The number after the slash is Lua's own type constant: 1 boolean, 3 number, 4 string, 5
    // table. The list is complete, so library tables that are globals too, such as math, must not
    // appear. The integer x is written "5", the float whole "7.0".
    const std::vector<std::string> expected = {
        "b=true/1", "half=0.5/3", "keyed=/5 [1:true]=1/3", "s=a/4", "t=/5 [3:1]=1/3 [3:2]=two/4 [3:3]=true/1",
        "whole=7.0/3", "x=5/3",
    };
    EXPECT_EQ(expected, savedForm(node));
    EXPECT_EQ(0, lua_gettop(script.getLuaState()));

    // Into a state whose "global" gave other values: numbers come back as
    // floats, the empty table that was never written keeps its value.
    LuaScript loaded;
    run(loaded, "empty = {'kept'} x = 'before'");
    loaded.loadGame(&node);
    // 5 == 5.0 holds in Lua for both subtypes, so math.type is needed to show that the integer
    // came back as a float.
    EXPECT_TRUE(holds(loaded, "math.type(x) == 'float' and x == 5.0"));
    EXPECT_TRUE(holds(loaded, "math.type(t[1]) == 'float' and t[1] == 1 and t[2] == 'two' and t[3] == true"));
    EXPECT_TRUE(holds(loaded, "#t == 3 and keyed[true] == 1.0 and s == 'a' and b == true"));
    EXPECT_TRUE(holds(loaded, "empty[1] == 'kept' and f == nil and _hidden == nil and n == nil"));
    EXPECT_EQ(0, lua_gettop(loaded.getLuaState()));
}

TEST(LuaScriptSaveGameTest, NumbersAndTextsComeBackWithEveryBit) {
    LuaScript script;
    // 16777217 is 2^24 + 1, the first whole number a single-precision float cannot hold, and
    // 9007199254740992 is 2^53. 5e-324 is the smallest positive double, and 0.1 + 0.2 differs from
    // 0.3 in its last bits, so a writer with too few digits would change it.
    run(script, "big = 16777217 huge = 9007199254740992 tenth = 0.1 sum = 0.1 + 0.2 tiny = 5e-324 "
                "neg = -0.0 inf = math.huge minf = -math.huge "
                "text = 'at $HOME, \"quoted\", it\\'s <b>&amp;</b> $(HOME) ${HOME} C:\\\\dir\\\\file' "
                "zero = 'a\\0b' list = {0.1, '$HOME', [2.5] = 'x', n = 16777217}");
    XmlNode node("ScriptManager");
    script.saveGame(&node);
    // The text is written as it is: no placeholder expanded, no home folder.
    const char *home = std::getenv("HOME");
    for (const XmlNode *global : node.getChildList("LuaScript")) {
        if (global->getAttribute("variable")->getValue() == "text") {
            EXPECT_EQ("at $HOME, \"quoted\", it's <b>&amp;</b> $(HOME) ${HOME} C:\\dir\\file",
                      global->getAttribute("value")->getValue());
        }
        // A home of "/" is skipped because the slash in "</b>" would match it although nothing was
        // expanded.
        if (home != nullptr && std::strlen(home) > 1 && global->hasAttribute("value")) {
            EXPECT_EQ(std::string::npos, global->getAttribute("value")->getValue().find(home));
        }
    }
    LuaScript loaded;
    // Loads from the same node in memory, so this covers the conversion to and from attribute text
    // without an XML file in between.
    loaded.loadGame(&node);
    // -0.0 compares equal to 0, so the sign of neg is tested through 1 / neg, which is minus
    // infinity only for the negative zero.
    for (const char *condition : {
             "big == 16777217 and math.type(big) == 'float'", "huge == 2^53", "tenth == 0.1", "sum == 0.1 + 0.2",
             "tiny == 5e-324", "1 / neg == -math.huge", "inf == math.huge and minf == -math.huge",
             "text == 'at $HOME, \"quoted\", it\\'s <b>&amp;</b> $(HOME) ${HOME} C:\\\\dir\\\\file'",
             "zero == 'a\\0b'", "list[1] == 0.1 and list[2] == '$HOME' and list[2.5] == 'x' and list.n == 16777217",
         }) {
        EXPECT_TRUE(holds(loaded, condition)) << condition;
    }
}

// Every byte value, in global names, texts, table keys and values, comes
// back through a saved file; the file's nodes follow a fixed order, and
// texts XML carries are written as they are.
TEST(LuaScriptSaveGameTest, EveryByteComesBackThroughASavedFileInAFixedOrder) {
    LuaScript script;
    // The raw string leaves the escapes to Lua. keyed gets 512 keys: each byte alone, and each
    // between 'k' and 'x'. The bytes C3 28 are not valid UTF-8, and a global name cut at its zero
    // byte would come back as 'a'.
    run(script, R"(
        local bytes = {} for i = 0, 255 do bytes[#bytes + 1] = string.char(i) end
        every = table.concat(bytes)
        keyed = {} for i = 0, 255 do keyed[string.char(i)] = i keyed['k' .. string.char(i) .. 'x'] = string.char(i) end
        _G['a\0b'] = 'zero in a name' broken = '\xC3\x28' lines = 'a\tb\nc\rd' plain = 'caf\xC3\xA9 <&>'
        zeta = 1 alpha = 2 mid = {c = 1, a = 2, [2] = 3, [1] = 4, [true] = 5, [false] = 6, [-1.5] = 7}
    )");
    ZorvanTest::TempDir folder;
    XmlTree tree;
    tree.init("ScriptManager");
    script.saveGame(tree.getRootNode());
    // Saving to disk and loading into a second tree puts the XML writer and parser between the two
    // states, so bytes that XML cannot carry have to survive both.
    tree.save(folder.file("saved.xml"));
    XmlTree loadedTree;
    loadedTree.load(folder.file("saved.xml"));

    std::vector<std::string> names;
    for (const XmlNode *global : loadedTree.getRootNode()->getChildList("LuaScript")) {
        names.push_back(global->getAttribute("variable")->getValue());
        // Valid UTF-8 and markup characters need no special form: the value reads back unchanged
        // and no "value_encoding" marks it.
        if (names.back() == "plain") {
            EXPECT_EQ("caf\xC3\xA9 <&>", global->getAttribute("value")->getValue());
            EXPECT_FALSE(global->hasAttribute("value_encoding"));
        }
        if (names.back() == "mid") {
            std::string keys;
            for (const XmlNode *entry : global->getChildList("Table")) {
                keys += entry->getAttribute("key")->getValue() + " ";
            }
            // Keys come as false, true, then numbers by value, then texts. The table constructor
            // lists them in another order, so this order has to come from the writer.
            EXPECT_EQ("false true -1.5 1 2 a c ", keys);
        }
    }
    // names holds the variables in document order. Equality with a sorted copy shows that the file
    // already lists the globals by the name it stores.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names);

    LuaScript loaded;
    loaded.loadGame(loadedTree.getRootNode());
    for (const char *condition : {
             "#every == 256",
             "every == (function() local b = {} for i = 0, 255 do b[#b + 1] = string.char(i) end "
             "return table.concat(b) end)()",
             "(function() for i = 0, 255 do local c = string.char(i) if keyed[c] ~= i or keyed['k' .. c .. 'x'] ~= c "
             "then return false end end return true end)()",
             "_G['a\\0b'] == 'zero in a name'", "broken == '\\xC3\\x28'", "lines == 'a\\tb\\nc\\rd'",
             "plain == 'caf\\xC3\\xA9 <&>'", "mid[true] == 5 and mid[-1.5] == 7 and mid.c == 1",
         }) {
        EXPECT_TRUE(holds(loaded, condition)) << condition;
    }
}

TEST(LuaScriptSaveGameTest, BrokenSavedGlobalsAreRefusedWithoutSettingAny) {
    struct Case {
        const char *name;
        const char *valueType;
        const char *value;
        const char *keyType;  // null: no table entry
        const char *key;
        const char *entryValueType;
        const char *error;
    };
    // Types 6 and 5 are Lua's function and table, refused here as a global's value and as a key.
    // "nan" does parse as a number, but Lua allows no NaN as a table key. Type 9 lies beyond Lua's
    // last type, thread, which is 8.
    const Case cases[] = {
        {"a bool that is not true or false", "1", "yes", nullptr, nullptr, nullptr, "Not a valid bool value"},
        {"a number that is no number", "3", "12abc", nullptr, nullptr, nullptr, "is not a number"},
        {"an empty number", "3", "", nullptr, nullptr, nullptr, "is not a number"},
        {"a value type the writer never makes", "6", "x", nullptr, nullptr, nullptr, "has the type 6"},
        {"a table key of no key type", "5", nullptr, "5", "k", "4", "has the type 5"},
        {"a table key that is nan", "5", nullptr, "3", "nan", "4", "(nan)"},
        {"a table value of no kind", "5", nullptr, "4", "k", "9", "has the type 9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XmlNode node("ScriptManager");
        // A valid global stands before the broken one. If loadGame set globals while still
        // reading, first would already be 1 when the error came, and the last check of the loop
        // would fail.
        XmlNode *first = node.addChild("LuaScript");
        first->addAttribute("variable", "first");
        first->addAttribute("value", "1");
        first->addAttribute("value_type", "3");
        XmlNode *broken = node.addChild("LuaScript");
        broken->addAttribute("variable", "broken");
        broken->addAttribute("value_type", c.valueType);
        // A null value leaves the attribute out, as in the table cases, where the fault lies in
        // the entry instead.
        if (c.value != nullptr) {
            broken->addAttribute("value", c.value);
        }
        if (c.keyType != nullptr) {
            XmlNode *entry = broken->addChild("Table");
            entry->addAttribute("key_type", c.keyType);
            entry->addAttribute("key", c.key);
            entry->addAttribute("value", "v");
            entry->addAttribute("value_type", c.entryValueType);
        }
        LuaScript script;
        try {
            script.loadGame(&node);
            ADD_FAILURE() << "accepted";
        } catch (const talvor_runtime_error &error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.error)) << error.what();
        }
        EXPECT_TRUE(holds(script, "first == nil and broken == nil"));
    }
}

TEST(LuaScriptSaveGameTest, AStateWithoutRoomForTheSavedGlobalsFailsWithAScriptError) {
    XmlNode node("ScriptManager");
    XmlNode *global = node.addChild("LuaScript");
    global->addAttribute("variable", "wide");
    global->addAttribute("value_type", "5");
    // 2000 texts of a little over 1000 bytes each make about 2 MB, twice the limit set below. The
    // appended index keeps them different from one another.
    for (int i = 0; i < 2000; ++i) {
        XmlNode *entry = global->addChild("Table");
        entry->addAttribute("key_type", "3");
        entry->addAttribute("key", std::to_string(i));
        entry->addAttribute("value", std::string(1000, 'x') + std::to_string(i));
        entry->addAttribute("value_type", "4");
    }
    // Two megabytes of texts into a state allowed one.
    const std::size_t savedLimit = LuaScript::memoryLimit;
    // The limit is lowered only while the state is built, so the test passes only if the state
    // keeps the limit it was created under. Restoring it at once keeps it from reaching later
    // tests.
    LuaScript::memoryLimit = 1024 * 1024;
    LuaScript script;
    LuaScript::memoryLimit = savedLimit;
    try {
        script.loadGame(&node);
        ADD_FAILURE() << "accepted";
    } catch (const talvor_runtime_error &error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("Memory allocation error")) << error.what();
    }
    // The failed load must also take its half-built values off the stack.
    EXPECT_EQ(0, lua_gettop(script.getLuaState()));
}

}  // namespace
