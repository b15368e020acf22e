/*
 * Checks how an engine function called from Lua reads its arguments and returns results. Each test
 * puts a lambda into probeBody and runs a Lua statement that calls "probe", which hands the lambda
 * the call's arguments. Errors then show up in two places: those the argument reader throws are
 * caught inside probe and kept in probeError, while those Lua itself raises end the script's call
 * and come back as the text from run. Many tests check both, to show which kind of refusal took
 * place.
 */
#include "lua/lua_arguments.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <string>

#include "lua/lua_engine_call.h"
#include "lua/lua_script.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Lua;
using Shared::Platform::talvor_runtime_error;

namespace {

// What the engine function "probe" does with its arguments, and what it saw.
std::function<void(LuaArguments &)> probeBody;
// Not cleared by run, only when a fixture is built, so a test that makes several calls clears it
// by hand where an old text would mislead.
std::string probeError;

// Lua takes a plain function pointer, which cannot carry captures, so the body to run is found
// through a global. Catching the error here lets the Lua call finish normally, and run then
// returns an empty text. The returned count tells Lua how many of the values on its stack are
// results.
int probe(lua_State *L) {
    return LuaEngineCall::run(L, [](LuaArguments &arguments) {
        try {
            probeBody(arguments);
        } catch (const talvor_runtime_error &error) {
            probeError = error.what();
        }
        return arguments.getReturnCount();
    });
}

class LuaArgumentsTest : public ::testing::Test {
protected:
    LuaArgumentsTest() {
        script.registerFunction(probe, "probe");
        probeError.clear();
    }

    // Runs the Lua statement; the text endCall threw, or "".
    std::string run(const std::string &statement) {
        // The statement becomes the body of a global function that replaces the one from the run
        // before. Its locals are therefore locals of the caller of probe, which the test with
        // "secret" relies on.
        script.loadCode("function test() " + statement + " end", "test");
        try {
            script.beginCall("test");
            script.endCall();
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
        return "";
    }

    LuaScript script;
};

TEST_F(LuaArgumentsTest, IntegersFromNumbersAndNumericStrings) {
    int value = 0;
    // Positions count back from the end: -1 is the last argument, so probe(1, -7) yields -7.
    probeBody = [&value](LuaArguments &arguments) { value = arguments.getInt(-1); };
    EXPECT_EQ("", run("probe('12')"));
    EXPECT_EQ(12, value);
    EXPECT_EQ("", run("probe(1, -7)"));
    EXPECT_EQ(-7, value);

    EXPECT_EQ("", run("probe('abc')"));
    // The message is followed by a picture of the stack, so the text being checked includes the
    // argument that was refused.
    EXPECT_EQ(0u, probeError.find("Lua error: Can not get int from Lua state\n\nLua Stack:\n-1: String: abc\n"))
        << probeError;

    // Lua's own refusal ends the script's call.
    const std::string error = run("probe(2.5) reached = true");
    EXPECT_NE(std::string::npos, error.find("bad argument #1 to 'probe' (number has no integer representation)"))
        << error;
    // The assignment after probe did not run, so the global is still nil: the error ended the
    // function and not just the one call. The pop takes off the value that lua_getglobal pushed.
    lua_getglobal(script.getLuaState(), "reached");
    EXPECT_TRUE(lua_isnil(script.getLuaState(), -1));
    lua_pop(script.getLuaState(), 1);
}

TEST_F(LuaArgumentsTest, FloatsStringsAndArgumentTexts) {
    float number = 0;
    std::string text;
    // Starts as a real text, so the nullptr expected below must have come from the call. A table
    // has no text, and asking for one is not an error here.
    const char *argumentText = "unset";
    probeBody = [&](LuaArguments &arguments) {
        number = arguments.getFloat(-3);
        text = arguments.getString(-2);
        argumentText = arguments.getArgumentText(-1);
    };
    EXPECT_EQ("", run("probe('0.25', 7, {})"));
    EXPECT_FLOAT_EQ(0.25f, number);
    EXPECT_EQ("7", text);
    EXPECT_EQ(nullptr, argumentText);

    probeBody = [&](LuaArguments &arguments) { text = arguments.getString(-1); };
    EXPECT_EQ("", run("probe({})"));
    EXPECT_EQ(0u, probeError.find("Lua error: Can not get string from Lua state")) << probeError;
    // The doubled backslash leaves the escape to Lua, which makes a string of three bytes with a
    // NUL in the middle. The reader stops at the NUL and yields "a".
    EXPECT_EQ("", run("probe('a\\0b')"));
    EXPECT_EQ("a", text);
}

TEST_F(LuaArgumentsTest, TableArguments) {
    // The kind picks the getter in the loop, so the table can mix readers and each row states one
    // call with its outcome.
    struct Case {
        const char *arguments;
        const char *kind;
        const char *expected;  // the vector's text, or the start of the error
    };
    // A table of the wrong length or a value that is no table is an error for every kind tried. A
    // bad element is not: in vec2i both 'x' and 4.5 read as 0, and in vec4f 'x' does.
    const Case cases[] = {
        {"{4, 5}", "vec2i", "4 5"},
        {"{4, 'x'}", "vec2i", "4 0"},
        {"{4.5, 6}", "vec2i", "0 6"},
        {"{4}", "vec2i", "Lua error: Can not get vec2i from Lua state, array size not 2"},
        {"7", "vec2i", "Lua error: Can not get vec2i from Lua state, value on the stack is not a table"},
        {"{1, 2, 3, 4}", "vec4i", "1 2 3 4"},
        {"{1, 2, 3}", "vec4i", "Lua error: Can not get vec4i from Lua state, array size not 4"},
        {"{0.5, 1, 'x', 2}", "vec4f", "0.5 1 0 2"},
        {"'x'", "vec4f", "Lua error: Can not get vec4f from Lua state, value on the stack is not a table"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.arguments);
        std::string result;
        const std::string kind = entry.kind;
        probeBody = [&result, kind](LuaArguments &arguments) {
            if (kind == "vec2i") {
                const Vec2i v = arguments.getVec2i(-1);
                result = std::to_string(v.x) + " " + std::to_string(v.y);
            } else if (kind == "vec4i") {
                const Vec4i v = arguments.getVec4i(-1);
                result = std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " +
                         std::to_string(v.w);
            } else {
                const Vec4f v = arguments.getVec4f(-1);
                char text[64];
                std::snprintf(text, sizeof(text), "%g %g %g %g", v.x, v.y, v.z, v.w);
                result = text;
            }
        };
        // The comparison below takes the error text whenever there is one, so a text left by the
        // row before would hide this row's result.
        probeError.clear();
        EXPECT_EQ("", run(std::string("probe(") + entry.arguments + ")"));
        EXPECT_EQ(0u, (probeError.empty() ? result : probeError).find(entry.expected))
            << result << " / " << probeError;
    }
    // An element Lua refuses as an integer ends the call.
    probeBody = [](LuaArguments &arguments) { arguments.getVec4i(-1); };
    // Unlike vec2i, which reads 'x' as 0, vec4i lets Lua refuse the element. The error passes by
    // probeError and comes back from run.
    const std::string error = run("probe({1, 2, 'x', 4})");
    EXPECT_NE(std::string::npos, error.find("bad argument #1 to 'probe'")) << error;
}

// A call with fewer arguments than the function reads: the positions below
// the call's own hold the function and then the caller's locals ("secret").
TEST_F(LuaArgumentsTest, ReadingBelowTheCallsArgumentsIsRefused) {
    // The call gives one argument, so -1 is the only valid position and both -2 and -3 lie below
    // it. "secret" holds four numbers, which would make a valid vector if a reader strayed that
    // far.
    const std::function<void(LuaArguments &)> readers[] = {
        [](LuaArguments &arguments) { arguments.getInt(-3); },
        [](LuaArguments &arguments) { arguments.getFloat(-3); },
        [](LuaArguments &arguments) { arguments.getString(-3); },
        [](LuaArguments &arguments) { arguments.getVec2i(-3); },
        [](LuaArguments &arguments) { arguments.getVec4i(-2); },
        [](LuaArguments &arguments) { arguments.getVec4f(-2); },
    };
    for (const std::function<void(LuaArguments &)> &reader : readers) {
        probeBody = reader;
        probeError.clear();
        EXPECT_EQ("", run("local secret = {42, 42, 42, 42} probe(7)"));
        // The expected text stops at the minus sign, so it fits readers asking for -2 as well as
        // -3.
        EXPECT_EQ(0u, probeError.find("Lua error: the call gives 1 arguments, too few to read argument -")) << probeError;
    }
    const char *text = "unset";
    // Asking for a text is the lenient case: a position below the arguments gives nullptr, where
    // the readers above throw.
    probeBody = [&text](LuaArguments &arguments) { text = arguments.getArgumentText(-3); };
    EXPECT_EQ("", run("local secret = 'caller' probe(7)"));
    EXPECT_EQ(nullptr, text);
}

TEST_F(LuaArgumentsTest, ResultsAsTheScriptSeesThem) {
    // Six results in the order of the calls, which is the order in which the script receives them.
    probeBody = [](LuaArguments &arguments) {
        arguments.returnInt(3);
        arguments.returnVec2i(Vec2i(3, 4));
        arguments.returnIntList({5, 6});
        arguments.returnIntList({});
        arguments.returnFloat(0.5f);
        arguments.returnString("s");
    };
    // A failed assert raises a Lua error, which run would return as text. Only returnInt gives a
    // Lua integer; the elements of vectors and lists arrive as floats, and an empty list arrives
    // as an empty table, not as nil.
    EXPECT_EQ("", run(R"(
        local i, v, list, empty, f, s = probe()
        assert(math.type(i) == 'integer' and i == 3)
        assert(math.type(v[1]) == 'float' and v[1] == 3 and v[2] == 4 and #v == 2)
        assert(math.type(list[2]) == 'float' and list[1] == 5 and list[2] == 6 and #list == 2)
        assert(next(empty) == nil and f == 0.5 and s == 's'))"));
}

TEST_F(LuaArgumentsTest, StackPicture) {
    std::string picture = "unset";
    probeBody = [&picture](LuaArguments &arguments) { picture = arguments.getStackText(); };
    EXPECT_EQ("", run("probe({1, 2}, 'hi')"));
    // The last argument comes first. A table shows its length and is followed by an extra empty
    // line.
    EXPECT_EQ("-1: String: hi\n-2: Table (2)\n\n", picture);
    EXPECT_EQ("", run("probe('2.5', true)"));
    // The string '2.5' counts as a number because it converts to one, and is shown with two
    // decimals; a boolean has no form of its own.
    EXPECT_EQ("-1: Unknown\n-2: Number: 2.50\n", picture);
    EXPECT_EQ("", run("probe()"));
    EXPECT_EQ("", picture);
}

}  // namespace
