/*
 * Runs scripts in LuaScript states and checks how far they can reach, when they are stopped, and
 * what error text the host receives. Most tests define a global function with loadCode, call it
 * through beginCall and endCall, and compare the text of the talvor_runtime_error that comes out.
 * The sandbox switch and the limits are static members of LuaScript, so a test sets them before it
 * builds a state, and the fixture puts them back afterwards. Other tests compare a script's
 * answers with a plain Lua state, the output of two child processes with each other, and the x87
 * control word after a failing call with a fixed value.
 */
#include "lua/lua_script.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <lua.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "lua/lua_engine_call.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/x87_precision.h"

using namespace Shared::Lua;
using Shared::Platform::talvor_runtime_error;

// POSIX leaves this declaration to the program; runWalkChild copies the list to build the child's
// environment.
extern char **environ;

namespace {

// Restores the process-wide settings of the host that a test changes.
class LuaScriptTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops early does not hand its limits to
    // the next one. The sandbox switch goes back to false, not to a remembered value.
    void TearDown() override {
        LuaScript::sandboxDisabled = false;
        LuaScript::memoryLimit = savedMemoryLimit;
        LuaScript::instructionLimit = savedInstructionLimit;
        LuaScript::timeLimitMillis = savedTimeLimit;
    }

    // The text endCall throws for the global function, or "" when it returns.
    static std::string callError(LuaScript &script, const std::string &function) {
        // A name with no function behind it also gives "", because beginCall and endCall accept a
        // missing function. An expected "" therefore proves success only when the script did
        // define the function.
        try {
            script.beginCall(function);
            script.endCall();
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
        return "";
    }

    // Returns the text loadCode throws, or "" when the chunk loads and runs. Standard output is
    // captured and dropped meanwhile. Both exits have to end the capture, since googletest allows
    // one at a time and the next CaptureStdout would abort.
    static std::string loadError(LuaScript &script, const std::string &code) {
        try {
            testing::internal::CaptureStdout();
            script.loadCode(code, "chunk");
        } catch (const talvor_runtime_error &error) {
            testing::internal::GetCapturedStdout();
            return error.what();
        }
        testing::internal::GetCapturedStdout();
        return "";
    }

    // googletest builds a new fixture object for each test, so these initializers run before the
    // test body and hold the values from before its changes.
    const std::size_t savedMemoryLimit = LuaScript::memoryLimit;
    const int64_t savedInstructionLimit = LuaScript::instructionLimit;
    const int64_t savedTimeLimit = LuaScript::timeLimitMillis;
};

// A compiled chunk, as a precompiled scenario script would bring it.
std::string binaryChunk() {
    // The chunk is compiled in a plain state of its own, so the result does not depend on any
    // LuaScript setting.
    lua_State *L = luaL_newstate();
    EXPECT_EQ(LUA_OK, luaL_loadstring(L, "marker = 42"));
    std::string bytes;
    lua_dump(
        L,
        [](lua_State *, const void *data, size_t size, void *target) {
            // lua_dump may hand over the chunk in several pieces, so each is appended. Returning 0
            // tells it to go on.
            static_cast<std::string *>(target)->append(static_cast<const char *>(data), size);
            return 0;
        },
        &bytes, 0);
    lua_close(L);
    return bytes;
}

// Every way out of the match that the fence must close, each tried by a script.
const char *const refusedStatements[] = {
    "os.execute('true')",      "os.getenv('HOME')",         "os.tmpname()",
    "os.setlocale('C')",       "os.remove('x')",            "os.rename('x', 'y')",
    "os.exit(3)",              "io.open('/etc/hostname')",  "io.popen('true')",
    "io.lines('/etc/hostname')", "io.write('x')",           "io.stdout:write('x')",
    "io.type(1)",              "string.dump(print)",        "('x'):dump()",
    "package.loadlib('a', 'b')", "require('os')",           "load('return 1')",
    "loadfile('/etc/hostname')", "dofile('/etc/hostname')", "debug.getinfo(1)",
    "getmetatable('')",        "setmetatable({}, {})",      "rawget(_G, 'os')",
    "rawset(_G, 'x', 1)",      "rawequal(1, 1)",            "loadstring('return 1')",
};

TEST_F(LuaScriptTest, FenceRefusesEveryWayOutOfTheMatch) {
    LuaScript script;
    // Has to stop the test when it fails: in a state without the fence, os.exit(3) from the list
    // would end the whole test program.
    ASSERT_TRUE(script.isSandboxed());
    for (const char *statement : refusedStatements) {
        SCOPED_TRACE(statement);
        // Wrapping the statement in a function lets the chunk load without running it, so the
        // failure appears in the call and carries the name probe.
        script.loadCode(std::string("function probe() ") + statement + " end", "probe");
        const std::string error = callError(script, "probe");
        EXPECT_NE(std::string::npos, error.find("Error calling lua function [probe] error: Runtime error")) << error;
        // The functions have to be absent, not replaced by ones that refuse: calling os.execute or
        // indexing io then fails on a nil value.
        EXPECT_NE(std::string::npos, error.find("nil value")) << error;
    }
    EXPECT_EQ(0, lua_gettop(script.getLuaState()));
}

TEST_F(LuaScriptTest, FenceKeepsWhatScriptsUseInsideTheMatch) {
    LuaScript script;
    // A failed assert becomes a script error, so an empty error text means that every line held.
    // In the loop the name is the assert message and tells which global was still there.
    script.loadCode(R"(
        function probe()
            assert(type(os.time()) == 'number' and type(os.clock()) == 'number')
            assert(os.date('!%Y', 0) == '1970' and os.difftime(5, 2) == 3)
            assert(string.format('%d-%s', 4, 'x') == '4-x' and ('ab'):rep(2) == 'abab')
            assert(math.floor(2.5) == 2 and table.concat({1, 2}, ',') == '1,2')
            assert(coroutine.wrap(function() coroutine.yield(7) end)() == 7)
            assert(utf8.char(65) == 'A' and select('#', 1, 2) == 2 and rawlen({1}) == 1)
            assert(pcall(error, 'e') == false and tostring(1) == '1' and next({}) == nil)
            for _, name in ipairs({'io', 'package', 'debug', 'load', 'require', 'dofile'}) do
                assert(_G[name] == nil, name)
            end
        end)",
                    "probe");
    EXPECT_EQ("", callError(script, "probe"));
}

TEST_F(LuaScriptTest, FencedStateRefusesBinaryChunks) {
    LuaScript script;
    const std::string error = loadError(script, binaryChunk());
    // The refusal comes from loading, before any of the chunk runs. Lua's message for it mentions
    // a binary chunk.
    EXPECT_EQ(0u, error.find("Error loading lua code: Syntax error")) << error;
    EXPECT_NE(std::string::npos, error.find("binary")) << error;
}

TEST_F(LuaScriptTest, DisabledSandboxKeepsEverythingAndSaysSoEachTime) {
    // Set before the states are built, because the constructor is what reports the missing
    // sandbox.
    LuaScript::sandboxDisabled = true;
    // The error log is on in a game unless the player turns it off.
    Shared::Util::SystemFlagsType &errorLog = Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugError);
    const bool errorLogWasOn = errorLog.enabled;
    errorLog.enabled = true;
    // Two states in a row show that the notice comes with each state and not once per process.
    for (int state = 0; state < 2; ++state) {
        // The capture covers the constructor alone and ends before loadError starts its own.
        testing::internal::CaptureStdout();
        LuaScript script;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, log.find("WITHOUT its sandbox")) << log;
        EXPECT_FALSE(script.isSandboxed());
        // The functions are only looked up, not called, so the test has no effect on the system.
        script.loadCode(R"(
            function probe()
                assert(os.execute and io.popen and require and load and debug.getinfo and string.dump)
                assert(os.getenv and os.setlocale and getmetatable and package.loadlib)
            end)",
                        "probe");
        EXPECT_EQ("", callError(script, "probe"));
        // The same bytes that the fenced state refuses load here without an error.
        EXPECT_EQ("", loadError(script, binaryChunk()));
    }
    errorLog.enabled = errorLogWasOn;
}

// Scripts that never return to the game, or grow without end; each must end
// with a script error, also when it hides inside pcall, xpcall or a coroutine,
// and the state must serve the next call.
struct RunawayCase {
    const char *name;
    const char *body;
    // Part of the error text that tells which limit ended the script: "instructions" or "memory".
    const char *expected;
};

// The pcall and xpcall loops would run on forever if a script could catch the stop for good. The
// coroutine tree starts three children per level over 40 levels, so the count has to be shared by
// all coroutines. '.-b' on 200000 letters without a b tries every start up to the end, about 2 *
// 10^10 steps inside a single library call. For the allocation cases, some 256 texts of 64 KiB
// fill the 16 MiB the test allows.
const RunawayCase runawayCases[] = {
    {"loop", "while true do end", "instructions"},
    {"loop under pcall", "while true do pcall(function() while true do end end) end", "instructions"},
    {"loop under xpcall", "while true do xpcall(function() while true do end end, function(e) return e end) end", "instructions"},
    {"loop in coroutine",
     "while true do coroutine.resume(coroutine.create(function() while true do end end)) end", "instructions"},
    // Each coroutine ends before its own count reaches the hook.
    {"tree of short coroutines",
     "local function f(depth) for i = 1, 50 do end if depth > 0 then for i = 1, 3 do coroutine.wrap(f)(depth - 1) end "
     "end end f(40)",
     "instructions"},
    // Backtracking inside the library, where no instruction runs.
    {"backtracking find", "string.rep('a', 200000):find('.-b')", "instructions"},
    {"backtracking gsub", "local s = ('ab'):rep(3000) s:gsub('(a.-)(a.-)(a.-)c', '%3%2%1')", "instructions"},
    {"long plain find", "local s = ('a'):rep(1000000) for i = 1, 1000 do s:find(('a'):rep(5000) .. 'b', 1, true) end",
     "instructions"},
    {"endless message handler after a stop",
     "xpcall(function() while true do end end, function() while true do end end)", "instructions"},
    {"endless message handler of an error",
     "xpcall(function() error('x') end, function() while true do end end)", "instructions"},
    {"allocation", "local t = {} local i = 0 while true do i = i + 1 t[i] = ('x'):rep(65536) .. i end", "memory"},
    {"allocation under pcall",
     "local t = {} while true do pcall(function() while true do t[#t + 1] = ('x'):rep(65536) .. #t end end) end",
     "memory"},
};

TEST_F(LuaScriptTest, RunawayScriptIsStoppedWithScriptError) {
    // Both limits are lowered before the state is built, so that each runaway ends soon.
    LuaScript::memoryLimit = 16 * 1024 * 1024;
    LuaScript::instructionLimit = 20000000;
    LuaScript script;
    script.loadCode("function fine() done = (done or 0) + 1 end", "fine");
    // One state serves all cases, so every stop has to leave it usable: memory taken by one case
    // must be free again for the next, and each call needs a new instruction budget.
    for (const RunawayCase &runaway : runawayCases) {
        SCOPED_TRACE(runaway.name);
        script.loadCode(std::string("function runaway() ") + runaway.body + " end", "runaway");
        const std::string error = callError(script, "runaway");
        EXPECT_EQ(0u, error.find("Error calling lua function [runaway] error: ")) << error;
        EXPECT_NE(std::string::npos, error.find(runaway.expected)) << error;
        // fine adds one to done after each stopped script, which shows that the state still runs
        // code.
        EXPECT_EQ("", callError(script, "fine"));
    }
    lua_getglobal(script.getLuaState(), "done");
    // One call of fine per entry of runawayCases, so this number has to change with the table.
    // lua_getglobal has left done on top of the stack.
    EXPECT_EQ(12, lua_tointeger(script.getLuaState(), -1));
    lua_pop(script.getLuaState(), 1);

    // Loading code that never ends goes to the loader's caller.
    const std::string error = loadError(script, "while true do end");
    EXPECT_EQ(0u, error.find("Error initializing lua: Runtime error")) << error;
    EXPECT_NE(std::string::npos, error.find("script stopped")) << error;
}

// The guard of the pattern functions leaves their answers as they are and
// lets searches of a working size through.
TEST_F(LuaScriptTest, PatternFunctionsAnswerAsTheLibraryDoes) {
    LuaScript::instructionLimit = 20000000;
    LuaScript script;
    // The reference is an ordinary state with the standard libraries, whose pattern functions have
    // no guard around them.
    lua_State *plain = luaL_newstate();
    luaL_openlibs(plain);
    // The calls cover captures, anchors, back references, %b and %f, a start counted from the end,
    // plain search and an empty pattern. The gsub over 20000 words is the search of a working
    // size: 100000 bytes have to pass within the instruction limit.
    const char *const calls[] = {
        "return ('hello world'):find('o w')", "return ('hello world'):find('(o)(.)', 6)",
        "return ('key = value'):match('^(%w+)%s*=%s*(%w+)$')", "return ('  trim  '):match('^%s*(.-)%s*$')",
        "return ('a,b,,c'):gsub(',', ';')", "return ('abc'):gsub('', '-')", "return ('THE (quick) fox'):find('%((%a+)%)')",
        "return ('f(a(b)c)d'):match('%b()')", "return ('THE quick'):gsub('%f[%a]%a+', 'w')",
        "return ('abcabc'):match('(a)(b)c%1%2')", "return ('x.y'):find('.', 1, true)", "return ('aaa'):find('a-', -2)",
        "local n = 0 for w in ('one two  three'):gmatch('%a+') do n = n + #w end return n",
        "return select(2, ('word '):rep(20000):gsub('%w+', 'x'))", "return ('[a]'):find('[]]')",
        "return ('a]'):match('[^%]]')", "return ('2024-01-02'):match('(%d+)-(%d+)-(%d+)')",
    };
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        // Runs the call and joins all its results as text, so a difference in their number shows
        // as well as one in their values.
        auto answers = [call](lua_State *L) {
            const int top = lua_gettop(L);
            EXPECT_EQ(LUA_OK, luaL_dostring(L, call)) << lua_tostring(L, -1);
            std::string text;
            for (int i = top + 1; i <= lua_gettop(L); ++i) {
                text += std::string(luaL_tolstring(L, i, nullptr)) + " ";
                // luaL_tolstring pushes the text it returns. Without this pop each pass would
                // raise lua_gettop, and the loop would never reach its end.
                lua_pop(L, 1);
            }
            lua_settop(L, top);
            return text;
        };
        // First the call goes through beginCall and endCall and must not be stopped. The inner
        // function lets statements such as a for loop with a return stand where the table
        // constructor needs an expression.
        script.loadCode(std::string("function probe() answer = {(function() ") + call + " end)()} end", "probe");
        EXPECT_EQ("", callError(script, "probe"));
        EXPECT_EQ(answers(plain), answers(script.getLuaState()));
    }
    lua_close(plain);
}

// The clock ends a call that runs too long whatever instructions it may
// still run (work inside library functions runs none).
TEST_F(LuaScriptTest, ClockStopsACallWhateverItsInstructionBudget) {
    // 2^60 instructions cannot be used up within the test, which leaves the clock as the limit
    // that ends the call.
    LuaScript::instructionLimit = int64_t(1) << 60;
    LuaScript::timeLimitMillis = 200;
    LuaScript script;
    // The index #t % 64 + 1 stays between 1 and 64: with 64 entries it is 1 again, and the old
    // text is replaced. The table stops growing, so the memory limit does not end the call before
    // the clock does.
    script.loadCode("function spin() local t = {} while true do t[#t % 64 + 1] = ('x'):rep(4096) end end", "spin");
    const std::string error = callError(script, "spin");
    EXPECT_NE(std::string::npos, error.find("script stopped: it ran more than 200 milliseconds")) << error;
    // The time allowed belongs to a single call: after one has run out, the next still gets to
    // finish.
    script.loadCode("function fine() done = true end", "fine");
    EXPECT_EQ("", callError(script, "fine"));
}

// What a script sees of a table walk and of math.random, as one line.
const char *const walkAndDrawScript = R"(
    local t = {} for i = 1, 24 do t['key' .. i] = i end t[3] = 'three' t[true] = 0 t[0.5] = 1
    local seen = {} for k in pairs(t) do seen[#seen + 1] = tostring(k) end
    local k, walked = next(t), 0 while k ~= nil do walked = walked + 1 k = next(t, k) end
    seen[#seen + 1] = '|' .. walked .. '|'
    for i = 1, 4 do seen[#seen + 1] = tostring(math.random(1000000)) end
    seen[#seen + 1] = tostring(math.random(0))
    line = table.concat(seen, ' ')
)";

// Run by the test below in a process of its own: prints the line.
TEST_F(LuaScriptTest, ChildProcessPrintsItsWalkAndDraws) {
    // In an ordinary run the variable is not set and the test is skipped. runWalkChild sets it for
    // the process it starts.
    if (std::getenv("ZORVAN_LUA_WALK_CHILD") == nullptr) {
        GTEST_SKIP() << "only run as the helper of WalksAndDrawsTheSameInEveryProcess";
    }
    LuaScript script;
    script.loadCode(walkAndDrawScript, "walk");
    lua_getglobal(script.getLuaState(), "line");
    // The markers let the parent cut this line out of the other output googletest prints.
    std::printf("<<%s>>\n", lua_tostring(script.getLuaState(), -1));
}

// The standard output of this test program run with the helper test only.
std::string runWalkChild() {
    // Starts the program with a filter for the helper test and reads its output through a pipe.
    // Any failure on the way gives "", which the calling test rejects.
    int out[2];
    if (pipe(out) != 0) {
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the write end of the pipe, and the read end, which it
    // has no use for, is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> environment = {"ZORVAN_LUA_WALK_CHILD=1"};
    for (char **entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    // The pointers are taken once environment is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<char *> environmentPointers;
    for (std::string &entry : environment) {
        environmentPointers.push_back(&entry[0]);
    }
    // posix_spawn finds the end of the list by this null pointer.
    environmentPointers.push_back(nullptr);
    // On Linux this link leads to the running executable, so the child is the same test program
    // wherever it was built.
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=LuaScriptTest.ChildProcessPrintsItsWalkAndDraws";
    char *arguments[] = {&program[0], &filter[0], nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its own write end before reading. While it stays open, read would
    // wait for more data after the child has exited.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // read returns 0 once the child's end is closed and -1 on an error; both end the loop. If the
    // spawn failed, nothing is read.
    for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (spawned == 0) {
        // Waiting comes after the reading: a child that fills the pipe blocks until someone reads,
        // so waiting first could hang both processes.
        waitpid(child, &status, 0);
    }
    const std::size_t begin = text.find("<<");
    const std::size_t end = text.find(">>", begin);
    // For "<<a b>>" begin is 0 and end is 5, so three characters from position 2 give "a b".
    // Output without both markers, as from a skipped or crashed child, gives "".
    return begin == std::string::npos || end == std::string::npos ? "" : text.substr(begin + 2, end - begin - 2);
}

// Two processes (each with its own string hash seed and address layout)
// walk a table and draw numbers alike, and the walk is in the keys' order.
TEST_F(LuaScriptTest, WalksAndDrawsTheSameInEveryProcess) {
    const std::string first = runWalkChild();
    const std::string second = runWalkChild();
    // Two failed children would both give "" and compare equal, so an empty line has to be ruled
    // out first.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // Booleans, numbers, then texts by their bytes; next walks as pairs does.
    const std::string walk =
                                 "true 0.5 3 key1 key10 key11 key12 key13 key14 key15 key16 key17 key18 key19 key2 "
                                 "key20 key21 key22 key23 key24 key3 key4 key5 key6 key7 key8 key9 |27| ";
    // 24 named keys plus 3, true and 0.5 make the 27 that next counts. Texts compare by bytes,
    // hence key10 before key2. The random numbers follow this prefix and are checked only by
    // comparing the two processes.
    EXPECT_EQ(0u, first.find(walk)) << first;
}

TEST_F(LuaScriptTest, DefaultLimitsStopAnEndlessLoop) {
    LuaScript script;
    script.loadCode("function spin() local n = 0 while true do n = n + 1 end end", "spin");
    const std::string error = callError(script, "spin");
    // With the default limits either the instruction count or the clock may come first, so only
    // the part common to both messages is expected.
    EXPECT_NE(std::string::npos, error.find("script stopped")) << error;
}

// The x87 word an engine function last saw.
uint16_t wordInsideCall = 0;

int recordControlWord(lua_State *L) {
    // The word is read before LuaEngineCall::run starts, so it shows the precision Lua code runs
    // under when it calls an engine function.
    wordInsideCall = Shared::Util::streflopGetX87ControlWord();
    return LuaEngineCall::run(L, [](LuaArguments &arguments) { return arguments.getInt(-1); });
}

#if defined(__x86_64__) || defined(__i386__)
TEST_F(LuaScriptTest, FailingCallsLeaveTheGamesSinglePrecision) {
    using namespace Shared::Util;
    // The control words belong to the thread, so the x87 word found here has to go back at the end
    // for the tests that follow.
    const uint16_t saved = streflopGetX87ControlWord();
    const uint32_t savedMxcsr = streflopGetMxcsr();
    LuaScript::instructionLimit = 5000000;
    {
        // The script lives in an inner block, so its destructor has run before the saved word is
        // put back.
        LuaScript script;
        script.registerFunction(recordControlWord, "record");
        // Three ways to fail: an error raised in Lua, an argument an engine function refuses (2.5
        // where an int is read), and a stop by the instruction limit after an engine call that
        // succeeds.
        script.loadCode("function viaLua() error('no') end\n"
                        "function viaArgument() record(2.5) end\n"
                        "function viaRunaway() record(1) while true do end end",
                        "failing");
        for (const char *function : {"viaLua", "viaArgument", "viaRunaway"}) {
            SCOPED_TRACE(function);
            // 64-bit precision and the default masks: an exit that left the
            // word alone, or restored it, would show.
            streflopSetX87ControlWord(0x037F);
            // Zero means that record was not called, as with viaLua, and the precision check below
            // is then skipped.
            wordInsideCall = 0;
            EXPECT_NE("", callError(script, function));
            // Bits 8 and 9 select the x87 precision: 0x037F has both set for 64 bits, 0x007F has
            // both zero for single precision. The low six bits, the exception masks, are the same
            // in both words.
            EXPECT_EQ(0x007F, streflopGetX87ControlWord());
            // The SSE control bits are kept; its sticky status flags (the low
            // six bits) record whatever arithmetic happened.
            EXPECT_EQ(savedMxcsr & ~0x3Fu, streflopGetMxcsr() & ~0x3Fu);
            if (wordInsideCall != 0) {
                // While a script runs the precision has to be double, since Lua's numbers are
                // doubles. It is single again only once the call has ended.
                EXPECT_EQ(x87PrecisionDouble, wordInsideCall & x87PrecisionMask);
            }
        }
        streflopSetX87ControlWord(0x037F);
        // A chunk that fails while loadCode runs it leaves by another path than a failed call and
        // has to set the same word.
        EXPECT_NE("", loadError(script, "error('at load')"));
        EXPECT_EQ(0x007F, streflopGetX87ControlWord());
    }
    streflopSetX87ControlWord(saved);
}
#endif

TEST_F(LuaScriptTest, ErrorValueWithoutTextIsShownThroughItsTextForm) {
    // The cases need setmetatable, which the fence removes. The notice this prints is captured and
    // dropped.
    LuaScript::sandboxDisabled = true;
    // raiseEndless loops inside __tostring, after the error was raised, so making the error text
    // has to be subject to a limit too.
    LuaScript::instructionLimit = 2000000;
    testing::internal::CaptureStdout();
    LuaScript script;
    testing::internal::GetCapturedStdout();
    script.loadCode(R"(
        function raiseTable() error({}) end
        function raiseNil() error() end
        function raiseNamed() error(setmetatable({}, {__tostring = function() return 'named value' end})) end
        function raiseFailing() error(setmetatable({}, {__tostring = function() error('inner') end})) end
        function raiseEndless() error(setmetatable({}, {__tostring = function() while true do end end})) end
    )",
                    "values");
    // The address in "table: 0x" changes from run to run, so only the text before it is compared.
    // When __tostring fails or does not end, a fixed text with the value's type takes its place.
    const std::pair<const char *, const char *> cases[] = {
        {"raiseTable", "Runtime error: table: 0x"},
        {"raiseNil", "Runtime error: nil"},
        {"raiseNamed", "Runtime error: named value"},
        {"raiseFailing", "Runtime error: (an error value of type table without text)"},
        {"raiseEndless", "Runtime error: (an error value of type table without text)"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.first);
        const std::string error = callError(script, entry.first);
        EXPECT_NE(std::string::npos, error.find(entry.second)) << error;
    }
    EXPECT_EQ(0, lua_gettop(script.getLuaState()));
}

TEST_F(LuaScriptTest, CallsOfMissingAndFailingFunctions) {
    LuaScript script;
    lua_State *L = script.getLuaState();
    // No function of this name exists, and the pair of calls has to pass without an error. A
    // single stack slot left behind by each call would add up over a million rounds.
    for (int i = 0; i < 1000000; ++i) {
        script.beginCall("unitDied");
        script.endCall();
    }
    EXPECT_EQ(0, lua_gettop(L));

    script.loadCode("function boom() error('bad') end", "events");
    const std::string error = callError(script, "boom");
    // "events" is the chunk name given to loadCode, and Lua puts it and the line number in front
    // of the message.
    EXPECT_EQ(0u, error.find("Error calling lua function [boom] error: Runtime error: [string \"events\"]:1: bad"))
        << error;
    EXPECT_EQ(0, lua_gettop(L));

    EXPECT_EQ(0u, loadError(script, "function (").find("Error loading lua code: Syntax error"));
    EXPECT_EQ(0, lua_gettop(L));
}

// A function registered with Lua receives just the lua_State, so the test hands it the script
// through this pointer, which does not own it.
LuaScript *nestingScript = nullptr;
std::string nestedCallError;

// An engine function that raises an event: its handler runs as a call of
// its own inside the running one, and its error stays with the engine.
int raiseNestedEvent(lua_State *) {
    // The exception is caught here, so it does not pass through the outer Lua call that is still
    // running, and the outer handler goes on after raiseEvent returns.
    try {
        nestingScript->beginCall("innerHandlerWithALongName");
        nestingScript->endCall();
    } catch (const talvor_runtime_error &error) {
        nestedCallError = error.what();
    }
    return 0;
}

// The calls raised inside a call do not take its name, even when they fail,
// and a failed call leaves the next one its own.
TEST_F(LuaScriptTest, ACallRaisedInsideACallLeavesItItsName) {
    LuaScript script;
    nestingScript = &script;
    script.registerFunction(raiseNestedEvent, "raiseEvent");
    // The outer handler raises the event twice, so the second starts after a nested call has
    // failed. It then fails itself, and that error has to carry the outer name although the inner
    // one was used last.
    script.loadCode("function innerHandlerWithALongName() error('inner') end\n"
                    "function outerHandlerWithALongName() raiseEvent() raiseEvent() error('outer') end",
                    "events");
    // The second round starts after a failed outer call and must report the same names again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        nestedCallError.clear();
        const std::string error = callError(script, "outerHandlerWithALongName");
        EXPECT_EQ(0u, error.find("Error calling lua function [outerHandlerWithALongName] error: ")) << error;
        EXPECT_NE(std::string::npos, error.find("outer")) << error;
        EXPECT_EQ(0u, nestedCallError.find("Error calling lua function [innerHandlerWithALongName] error: "))
            << nestedCallError;
    }
    EXPECT_EQ(0, lua_gettop(script.getLuaState()));
    // The script is a local of this test, so the pointer is cleared before it would dangle.
    nestingScript = nullptr;
}

}  // namespace
