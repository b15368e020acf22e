/*
 * Runs script managers on small scenarios written to a temporary folder and judges them by Lua
 * globals, queued messages and the manager's getters. A scenario has to be loaded into the world
 * before init, because init runs the handlers the world holds at that moment. Scripts leave
 * results in globals for luaGlobalText to read, while calls that fail show up in the message queue
 * and the error count. The instruction limit, the memory limit and the error log switch are shared
 * by the whole process, so whoever changes one must put it back.
 */
#include "game/script/script_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include <lua.hpp>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../../../data/demo_content_fixture.h"
#include "child_process.h"
#include "global/config.h"
#include "temp_dir.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"
#include "world/world.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Lua::LuaScript;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

namespace {

// Each test gets its own world and folder, while the demo content is set up once for the whole
// suite.
class ScriptManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }
    // Runs even when a failed ASSERT has left the test early, so a lowered limit does not reach
    // the next test.
    void TearDown() override { LuaScript::instructionLimit = savedInstructionLimit; }

    // Loads into the world a scenario whose scripts element holds these handlers.
    void loadScenario(const std::string &scripts) {
        // The handlers are pasted in unescaped, so Lua code holding "<" or "&" would break the
        // XML. The file name is the same on every call, so one test can load several scenarios
        // only one after the other.
        const std::string file = folder.write(
            "s/s.xml", "<scenario><difficulty value=\"1\" /><players><player control=\"human\" faction=\"highguard\" "
                       "team=\"1\" /></players><map value=\"twin_fords\" /><tileset value=\"fenland\" />"
                       "<tech-tree value=\"emberfield\" /><default-units value=\"true\" />"
                       "<default-resources value=\"true\" /><default-victory-conditions value=\"true\" />"
                       "<scripts>" + scripts + "</scripts></scenario>");
        world.getScenario()->load(file);
    }

    std::string luaGlobalText(ScriptManager &manager, const char *name) {
        lua_State *L = manager.getLuaScript().getLuaState();
        lua_getglobal(L, name);
        // Numbers are converted to text here, so a global set to 1 reads as "1". Nil, booleans and
        // tables give no text and read as "(none)". The text is copied before the pop, after which
        // Lua may free it.
        const char *text = lua_tostring(L, -1);
        const std::string result = text != nullptr ? text : "(none)";
        lua_pop(L, 1);
        return result;
    }

    // Taken when the fixture is constructed, before the test body can change the limit.
    const int64_t savedInstructionLimit = LuaScript::instructionLimit;
    TempDir folder;
    World world;
};

// The exit code of the interpreter's own compiler checking one file (it takes
// one file at a time with -p).
int compilerExitCode(const std::string &file) {
    ChildProcess compiler({"luac5.4", "-p", file}, true);
    std::string line;
    // The output is read to its end before waiting, since a child that blocks on a full pipe would
    // not exit.
    while (compiler.readLine(line, 20000)) {
    }
    // Starts away from 0, so that an exit code that was not filled in cannot pass for a successful
    // compile.
    int exitCode = -1;
    EXPECT_TRUE(compiler.waitForExit(20000, &exitCode));
    return exitCode;
}

TEST_F(ScriptManagerTest, WrappedScriptsCompileOnTheirOwnLines) {
    struct Case {
        const char *text;
        const char *wrapped;
    };
    // What goes before "end" depends on how the text ends: nothing after "f()" or after a blank
    // last line, a newline after a closing comment, which would otherwise swallow "end", and a
    // space after "hit = 1", because Lua reads "1end" as a malformed number. Nothing is put in
    // front of the text, so its lines keep their numbers.
    const Case cases[] = {
        {"f()", "function unitDied()f()end\n"},
        {"\n  hit = true\n  ", "function unitDied()\n  hit = true\n  end\n"},
        {"hit = true -- the last line is a comment", "function unitDied()hit = true -- the last line is a comment\nend\n"},
        {"\nhit = 1\n-- note", "function unitDied()\nhit = 1\n-- note\nend\n"},
        {"hit = 1", "function unitDied()hit = 1 end\n"},
    };
    int index = 0;
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.text);
        const std::string wrapped = ScriptManager::wrapScript("unitDied", entry.text);
        EXPECT_EQ(entry.wrapped, wrapped);
        EXPECT_EQ(0, compilerExitCode(folder.write("wrapped" + std::to_string(index) + ".lua", wrapped)));
        // Glued to "end" as they are, the texts from the third on do not compile.
        if (index >= 2) {
            EXPECT_NE(0, compilerExitCode(folder.write("glued" + std::to_string(index) + ".lua",
                                                       std::string("function unitDied()") + entry.text + "end\n")));
        }
        ++index;
    }
    // The name is pasted into the function's head, so anything that is not a plain name could
    // close the head and add code of its own. wrapScript refuses it by throwing.
    EXPECT_THROW(ScriptManager::wrapScript("x() end os.exit() function y", "f()"), talvor_runtime_error);
}

TEST_F(ScriptManagerTest, GlobalRunsBeforeStartupOrOnLoad) {
    loadScenario("<global>order = (order or '') .. 'g'</global><startup>order = order .. 's'\n</startup>"
                 "<onLoad>order = order .. 'l'\n</onLoad><unitDied>died = 1\n</unitDied>");
    ScriptManager manager;
    manager.init(&world, nullptr);
    EXPECT_EQ(&manager, ScriptManager::getActiveScriptManager());
    EXPECT_EQ("gs", luaGlobalText(manager, "order"));
    EXPECT_TRUE(manager.getMessageQueue().empty());

    // A loaded game: "global" runs, the saved globals come back over what it
    // set, then "onLoad" runs instead of "startup".
    Shared::Xml::XmlNode savedGame("Game");
    manager.saveGame(&savedGame);
    manager.init(&world, nullptr, &savedGame);
    // The saved "gs" replaces whatever "global" has just built, and "onLoad" then adds its "l".
    // Without the restored globals the "s" would be missing, as "startup" does not run on a load.
    EXPECT_EQ("gsl", luaGlobalText(manager, "order"));

    // Calls the handler by name, as the engine would, to show that the other handlers are defined
    // after a load as well.
    manager.getLuaScript().beginCall("unitDied");
    manager.getLuaScript().endCall();
    EXPECT_EQ("1", luaGlobalText(manager, "died"));
}

TEST_F(ScriptManagerTest, EveryEngineFunctionIsRegisteredAndBuilt) {
    // Both calls get a wrong argument and stand on lines of their own, so their reports can be
    // told apart by line number. The assignment after them runs only if neither call ends the
    // script.
    loadScenario("<startup>\n\n\n\n\nshowMessage({}, 'b')\ndisableAi('x') after = 'on'\n</startup>");
    ScriptManager manager;
    manager.init(&world, nullptr);
    lua_State *L = manager.getLuaScript().getLuaState();
    std::set<std::string> names;
    for (int i = 0; i < ScriptManager::engineFunctionCount; ++i) {
        const char *name = ScriptManager::getEngineFunctionName(i);
        names.insert(name);
        // lua_getglobal pushes the value even when it is nil, so each pass has to pop it to keep
        // the stack from growing.
        EXPECT_EQ(LUA_TFUNCTION, lua_getglobal(L, name)) << name;
        lua_pop(L, 1);
        // Each name has a function of its own.
        EXPECT_TRUE(ScriptManager::isEngineFunctionBuilt(name)) << name;
    }
    // The set drops duplicates, so a size of 131 also shows that no two functions share a name.
    // Index 131 is the first one past the end and gives null.
    EXPECT_EQ(131u, names.size());
    EXPECT_EQ(nullptr, ScriptManager::getEngineFunctionName(131));

    // Each call was reported and the script went on after it.
    EXPECT_EQ("on", luaGlobalText(manager, "after"));
    ASSERT_EQ(2u, manager.getMessageQueue().size());
    const ScriptManagerMessage &first = manager.getMessageQueue().front();
    EXPECT_EQ("error 0", first.header);
    EXPECT_EQ(0u, first.text.find("Error! The game may no longer be stable!\n\nin "
                                  "script_manager_interface_functions.cpp::ScriptManager::showMessage "))
        << first.text;
    EXPECT_NE(std::string::npos, first.text.find("\nLua: tag=<[string \"startup\"]> line=5 \n\n")) << first.text;
    EXPECT_NE(std::string::npos, first.text.find("Can not get string from Lua state"));
    const std::string &second = manager.getMessageQueue().back().text;
    EXPECT_NE(std::string::npos, second.find("Can not get int from Lua state")) << second;
    EXPECT_NE(std::string::npos, second.find("\nLua: tag=<[string \"startup\"]> line=6 \n")) << second;
    // The number in the header is the error count before the error was added: 0 for the first and
    // 1 for the second, which leaves the count at 2.
    EXPECT_EQ("error 1", manager.getMessageQueue().back().header);
    EXPECT_EQ(2, manager.getErrorCount());
    EXPECT_TRUE(manager.getMessageBox().getEnabled());
    EXPECT_EQ("error 0", manager.getMessageBox().getHeader());
    // The box shows one message at a time, and confirming it brings up the next one in the queue.
    manager.onMessageBoxOk(true);
    EXPECT_EQ("error 1", manager.getMessageBox().getHeader());
}

TEST_F(ScriptManagerTest, LoadScenarioQueuesTheSwitch) {
    loadScenario("<startup>loadScenario('first_watch', 0)\n</startup>");
    ScriptManager manager;
    manager.init(&world, nullptr);
    EXPECT_TRUE(manager.getMessageQueue().empty());
    // The call only leaves the name with the world, and its second argument 0 arrives as false.
    // The running scenario is not replaced inside the call.
    EXPECT_EQ("first_watch", world.getQueuedScenarioName());
    EXPECT_FALSE(world.getQueuedScenarioKeepFactions());
}

// The asserts run inside the script: the first that fails ends "startup", so "reached" stays unset
// and the queue holds an extra message.
TEST_F(ScriptManagerTest, GameFlowSwitchesAndInformation) {
    // disableAi(2) turns off consumption as well, but enableAi(2) brings back only the AI;
    // consumption needs its own call. Turning off consumption for 3 leaves its AI on. Seeds that
    // differ by 714025 give the same draws, so 714028 and 3 are interchangeable.
    loadScenario(R"(<startup>
        disableAi(2) assert(getConsumeEnabled(2) == 0)
        enableAi(2) assert(getAiEnabled(2) == 1 and getConsumeEnabled(2) == 0)
        enableConsume(2) assert(getConsumeEnabled(2) == 1)
        disableConsume(3) assert(getAiEnabled(3) == 1 and getConsumeEnabled(3) == 0)
        disableAi(8) setPlayerAsWinner(-1) enableConsume(100) assert(getAiEnabled(8) == 0)
        setPlayerAsWinner(1)
        assert(isGameOver() == 0) endGame() assert(isGameOver() == 1 and gameWon() == 0)
        setRandomGenInit(714025 + 3) local drawn = {getRandomGen(0, 1000), getRandomGen(0, 1000)}
        setRandomGenInit(3) assert(getRandomGen(0, 1000) == drawn[1] and getRandomGen(0, 1000) == drawn[2])
        assert(getRandomGen(5, 5) == 5 and select('#', getRandomGen(6, 5)) == 0)
        assert(getWorldFrameCount() == 77 and humanFaction() == 1 and getFactionPlayerType(5) == 0)
        reached = 'end'
    </startup>)");
    // Both values are set before init, because "startup" reads them while init is still running.
    world.setFrameCount(77);
    world.setThisFactionIndex(1);
    ScriptManager manager;
    manager.init(&world, nullptr);
    EXPECT_EQ("end", luaGlobalText(manager, "reached"));
    // The one message comes from getRandomGen(6, 5), which returns no value at all. The calls with
    // the faction indexes 8, -1 and 100 are ignored without a message, and asking for the AI of 8
    // gives 0.
    ASSERT_EQ(1u, manager.getMessageQueue().size());
    EXPECT_NE(std::string::npos, manager.getMessageQueue().front().text.find("min > max"))
        << manager.getMessageQueue().front().text;
    EXPECT_TRUE(manager.getGameOver());
    EXPECT_TRUE(manager.getPlayerModifiers(1).winner);
    EXPECT_FALSE(manager.getPlayerModifiers(0).winner);
    EXPECT_FALSE(manager.getConsumeEnabled(3));
    EXPECT_TRUE(manager.getConsumeEnabled(2));
}

TEST_F(ScriptManagerTest, StartupFailureShowsAnErrorBoxAndTheMatchGoesOn) {
    // Low enough for the endless loop below to be stopped quickly; TearDown puts the old limit
    // back.
    LuaScript::instructionLimit = 5000000;
    const std::pair<const char *, const char *> cases[] = {
        {"error('broken')\n", "broken"},
        {"while true do end\n", "script stopped"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.first);
        loadScenario(std::string("<startup>") + entry.first + "</startup>");
        ScriptManager manager;
        EXPECT_NO_THROW(manager.init(&world, nullptr));
        ASSERT_EQ(1u, manager.getMessageQueue().size());
        const ScriptManagerMessage &message = manager.getMessageQueue().front();
        EXPECT_EQ("error", message.header);
        EXPECT_EQ(0u, message.text.find("The game may no longer be stable!\n\n\t [Error calling lua function [startup]"))
            << message.text;
        EXPECT_NE(std::string::npos, message.text.find(entry.second)) << message.text;
        // An error that ends a whole handler is not counted and its header bears no number. Only
        // failures inside engine functions raise the count.
        EXPECT_EQ(0, manager.getErrorCount());
    }

    // Code that does not compile goes to the caller of init.
    loadScenario("<startup>x = = 1\n</startup>");
    ScriptManager manager;
    testing::internal::CaptureStdout();
    try {
        manager.init(&world, nullptr);
        ADD_FAILURE() << "init accepted code that does not compile";
    } catch (const talvor_runtime_error &error) {
        EXPECT_EQ(0u, std::string(error.what()).find("Error loading lua code: Syntax error")) << error.what();
    }
    // Ends the capture and drops the text. Googletest allows only one capture of stdout at a time,
    // so leaving it open would break the next test that starts one.
    testing::internal::GetCapturedStdout();
}

// What the engine keeps for the script counts against its memory: a script
// that stores or shows without end is stopped, and a call failing the same
// way again and again leaves one box.
TEST_F(ScriptManagerTest, KeptDataAndMessagesCountAgainstTheScriptsMemory) {
    // TearDown restores only the instruction limit, so this one is put back on the last line. The
    // checks in between are EXPECTs, which do not leave the test early.
    const std::size_t savedMemoryLimit = LuaScript::memoryLimit;
    LuaScript::memoryLimit = 16 * 1024 * 1024;
    // Each of the first two handlers asks for 1000 texts of 100000 bytes, about 100 million
    // against a limit of 16777216, so most must be refused. The index in each key and message
    // keeps them distinct, so none replaces or merges with another.
    loadScenario("<fill>local text = ('x'):rep(100000) for i = 1, 1000 do storeSaveGameData('k' .. i, text) end"
                 "</fill><shout>local text = ('x'):rep(100000) for i = 1, 1000 do showMessage(text .. i, 'h') end"
                 "</shout><fail>for i = 1, 20000 do showMessage() end</fail>");
    for (const char *handler : {"fill", "shout"}) {
        SCOPED_TRACE(handler);
        ScriptManager filled;
        filled.init(&world, nullptr);
        // Read after init, so that only errors raised by the handler itself are compared.
        const int errorsBefore = filled.getErrorCount();
        // Once the store is full the script's own texts may not fit either:
        // then the call ends with a stop.
        try {
            filled.getLuaScript().beginCall(handler);
            filled.getLuaScript().endCall();
        } catch (const talvor_runtime_error &error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find("script stopped: it needs more than"));
        }
        std::size_t kept = 0;
        for (const auto &item : filled.getLuaSavedGameData()) {
            kept += item.second.size();
        }
        for (const ScriptManagerMessage &message : filled.getMessageQueue()) {
            kept += message.text.size();
        }
        // The two bounds frame the limit: what is kept must stay below it, yet reach more than
        // half of it, so that a script is not refused far too early. With texts of 100000 bytes
        // that is roughly 84 to 167 of them.
        EXPECT_LT(kept, LuaScript::memoryLimit);
        EXPECT_GT(kept, LuaScript::memoryLimit / 2);
        EXPECT_GT(filled.getErrorCount(), errorsBefore) << "the refusals are reported";
    }
    ScriptManager failing;
    failing.init(&world, nullptr);
    const std::size_t queued = failing.getMessageQueue().size();
    const int errorsBefore = failing.getErrorCount();
    failing.getLuaScript().beginCall("fail");
    failing.getLuaScript().endCall();
    // Every one of the 20000 failures is counted, but as they are all alike they add just one
    // message to the queue.
    EXPECT_EQ(errorsBefore + 20000, failing.getErrorCount());
    EXPECT_EQ(queued + 1, failing.getMessageQueue().size());
    LuaScript::memoryLimit = savedMemoryLimit;
}

TEST_F(ScriptManagerTest, GamesOwnScenarioRuns) {
    // Takes the scenario from the game's configured folders instead of the temporary one, so this
    // test depends on the content of "first_watch".
    const std::vector<std::string> dirs = Config::getInstance().getPathListForType(ptScenarios);
    world.getScenario()->load(Scenario::getScenarioPath(dirs, "first_watch"));
    ScriptManager manager;
    manager.init(&world, nullptr);
    lua_State *L = manager.getLuaScript().getLuaState();
    for (const char *handler : {"startup", "timerTriggerEvent", "unitDied"}) {
        EXPECT_EQ(LUA_TFUNCTION, lua_getglobal(L, handler)) << handler;
        lua_pop(L, 1);
    }
    // Its start-up shows its first message; a call that fails after it is
    // reported on the line of "script.lua" itself, which is loaded unwrapped.
    ASSERT_FALSE(manager.getMessageQueue().empty());
    EXPECT_EQ("WatchBegins", manager.getMessageQueue().front().text);
    EXPECT_EQ("FirstWatch", manager.getMessageQueue().front().header);
    if (manager.getMessageQueue().size() > 1) {
        // The match of this test has no factions: the first grant of
        // resources fails.
        const std::string path = Scenario::getScenarioPath(dirs, "first_watch");
        // Everything up to the last slash is the scenario's folder, where "script.lua" lies beside
        // the scenario file.
        std::ifstream script(path.substr(0, path.rfind('/') + 1) + "script.lua");
        int line = 0;
        // Counts lines from 1, as Lua does, and stops at the first grant. The expected line is
        // looked up in the script itself, so editing the scenario does not break the test.
        for (std::string text; std::getline(script, text);) {
            ++line;
            if (text.find("giveResource(") != std::string::npos) break;
        }
        const std::string &error = std::next(manager.getMessageQueue().begin())->text;
        EXPECT_NE(std::string::npos,
                  error.find("tag=<[string \"script.lua\"]> line=" + std::to_string(line) + " "))
            << error;
    }
}

TEST_F(ScriptManagerTest, EngineFunctionWithoutActiveManagerLogsAndReturnsNothing) {
    {
        // The inner scope destroys the manager, which must also withdraw it as the active one, so
        // that no pointer to a dead object is left behind.
        ScriptManager manager;
        manager.init(nullptr, nullptr);
        ASSERT_EQ(&manager, ScriptManager::getActiveScriptManager());
    }
    EXPECT_EQ(nullptr, ScriptManager::getActiveScriptManager());
    LuaScript script;
    ScriptManager::registerEngineFunctions(script);
    Shared::Util::SystemFlagsType &errorLog =
        Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugError);
    const bool errorLogWasOn = errorLog.enabled;
    // The error log has to be on for the report to be written at all. Its former state is put back
    // after the call, since the switch outlives the test.
    errorLog.enabled = true;
    // select('#', ...) counts the values showMessage returns, which tells returning nothing apart
    // from returning nil.
    script.loadCode("function probe() result = select('#', showMessage('a', 'b')) after = true end", "probe");
    testing::internal::CaptureStdout();
    script.beginCall("probe");
    script.endCall();
    const std::string log = testing::internal::GetCapturedStdout();
    errorLog.enabled = errorLogWasOn;
    EXPECT_NE(std::string::npos, log.find("showMessage] called while no script manager is active"))
        << log;
    lua_State *L = script.getLuaState();
    lua_getglobal(L, "result");
    EXPECT_EQ(0, lua_tointeger(L, -1));
    lua_getglobal(L, "after");
    // An unset "result" would also read as 0 above, so this second global is what proves that the
    // probe ran to its end.
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 2);
}

}  // namespace
