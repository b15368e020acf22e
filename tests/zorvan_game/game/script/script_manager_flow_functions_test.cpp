/*
 * Runs short Lua chunks against a scripted match and checks what they leave behind: the text of
 * the global r, the manager's message queue and the state of the game or world. A table supplies
 * the cases, and one parameterised test body takes each through the same path of prepare, run,
 * compare and check. The fixture lends the table's functions its run, game, world and setHour
 * helpers. Some checks run a second chunk in the same Lua state, so they continue from what the
 * first one started.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <ostream>
#include <string>

#include "game/game.h"
#include "../scripted_match.h"
#include "xml/xml_node.h"

namespace ZorvanTest {
namespace {

// Declared ahead because the two types refer to each other: FlowCase holds functions that take the
// fixture, and the fixture names FlowCase as its parameter type.
class FlowFunctionsTest;

// One call of the game-flow functions from a script: what is set up before,
// the Lua statements (which may leave an answer in the global r), the
// answer's text (null: not checked), a text the error report holds (null: no
// report), and a check of the match afterwards.
struct FlowCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // Called without a test for emptiness, as is check, so a row with nothing to do passes the
    // function nothing; an empty std::function would throw.
    std::function<void(FlowFunctionsTest &)> prepare;
    const char *code;
    const char *answer;
    const char *error;
    std::function<void(FlowFunctionsTest &)> check;
};

// gtest finds this by argument-dependent lookup, so it has to stay in FlowCase's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FlowCase &flowCase, std::ostream *out) { *out << flowCase.name; }

class FlowFunctionsTest : public ScriptedMatch, public testing::WithParamInterface<FlowCase> {
protected:
    void SetUp() override {
        // gtest calls only the most derived SetUp, so the base class's part has to be called by
        // hand, before the match is bound.
        ScriptedMatch::SetUp();
        bindScriptedMatch();
        startScript("");
    }

public:
    // Runs the statements as one chunk; the text of the global r after them.
    std::string run(const std::string &code) {
        // The added line lets numbers and nil be compared as text; an r that was not set reads
        // "nil". It must be reached even after a reported error, since lua_tostring gives null for
        // a plain nil and no std::string can be built from that.
        manager.getLuaScript().loadCode(code + "\nr = tostring(r)", "case");
        lua_State *L = manager.getLuaScript().getLuaState();
        lua_getglobal(L, "r");
        // Copied before the pop, because Lua guarantees the characters only while the value is on
        // the stack.
        const std::string answer = lua_tostring(L, -1);
        lua_pop(L, 1);
        return answer;
    }

    Zorvan::Game::Game &game() { return match->game; }
    Zorvan::Game::World &world() { return match->world; }

    // Sets the world's clock to the hour, as a saved game would.
    void setHour(const char *hour) {
        Shared::Xml::XmlNode root("World");
        Shared::Xml::XmlNode *node = root.addChild("TimeFlow");
        node->addAttribute("firstTime", "0");
        node->addAttribute("time", hour);
        node->addAttribute("lastTime", hour);
        node->addAttribute("timeInc", "0.250000");
        world().getTimeFlow()->loadGame(&root);
    }
};

void nothing(FlowFunctionsTest &) {}

// Joined answers read from left to right: "101" is enabled, locked, enabled again, and "016.0" is
// not day, night, hour 6.0. Hours 6 and 18 both belong to the night. The warnings row passes 5 and
// reads back 1, so a value other than 0 or 1 also switches them on.
const FlowCase flowCases[] = {
    {"PauseIsForcedInANetworkGame", [](FlowFunctionsTest &t) { t.game().setNetworkGame(true); },
     "togglePauseGame(1)", nullptr, nullptr, [](FlowFunctionsTest &t) { EXPECT_TRUE(t.game().getPaused()); }},
    {"ResumeIsForcedInANetworkGame",
     [](FlowFunctionsTest &t) {
         t.game().setNetworkGame(true);
         // Starts from a paused match, so that the final EXPECT_FALSE shows the script's call had
         // an effect.
         t.game().setPaused(true, true);
     },
     "togglePauseGame(0)", nullptr, nullptr, [](FlowFunctionsTest &t) { EXPECT_FALSE(t.game().getPaused()); }},
    {"SpeedLockSwitchesBothWays", nothing,
     "a = getSpeedChangeEnabled() disableSpeedChange() b = getSpeedChangeEnabled() "
     "enableSpeedChange() r = a .. b .. getSpeedChangeEnabled()",
     "101", nullptr, [](FlowFunctionsTest &t) { EXPECT_FALSE(t.game().getDisableSpeedChange()); }},
    {"SpeedLockStaysSet", nothing, "disableSpeedChange()", nullptr, nullptr,
     [](FlowFunctionsTest &t) { EXPECT_TRUE(t.game().getDisableSpeedChange()); }},
    {"PerformanceTimerStartsUnmeasuredAndAveragesTheSeconds", nothing,
     "startPerformanceTimer() local t = getPerformanceTimerResults() r = t[1] .. ',' .. t[2]", "-1.0,-1.0", nullptr,
     [](FlowFunctionsTest &t) {
         // The two samples give 78 / 2 = 39 and 115 / 2 = 57.5; the second is expected as 57.0, so
         // the fraction is dropped although Lua receives a float.
         t.game().tickPerformanceTimer(40, 60);
         t.game().tickPerformanceTimer(38, 55);
         EXPECT_EQ("39.0,57.0", t.run("local t = getPerformanceTimerResults() r = t[1] .. ',' .. t[2]"));
     }},
    {"EndedPerformanceTimerKeepsItsAverages", nothing,
     "startPerformanceTimer() endPerformanceTimer()", nullptr, nullptr,
     [](FlowFunctionsTest &t) {
         // This sample comes after the timer was ended and must not count, so the unmeasured -1.0
         // remains.
         t.game().tickPerformanceTimer(40, 60);
         EXPECT_EQ("-1.0,-1.0", t.run("local t = getPerformanceTimerResults() r = t[1] .. ',' .. t[2]"));
     }},
    {"ScenarioDirIsTheScenarioPathMacro",
     [](FlowFunctionsTest &t) { t.game().getGameSettings()->setScenarioDir("/games/scenarios/watch/watch.xml"); },
     "r = scenarioDir() .. '|' .. getSystemMacroValue('$SCENARIO_PATH')",
     "/games/scenarios/watch/|/games/scenarios/watch/", nullptr, nothing},
    {"MacroWithoutPathTagIsEmpty", nothing, "r = '[' .. getSystemMacroValue('plain') .. ']'", "[]", nullptr,
     nothing},
    {"PlayerNamesOfTheSlots",
     [](FlowFunctionsTest &t) {
         t.game().getGameSettings()->setNetworkPlayerName(0, "Ada");
         t.game().getGameSettings()->setNetworkPlayerName(1, "Bram");
     },
     "r = getPlayerName(0) .. ',' .. playerName(1)", "Ada,Bram", nullptr, nothing},
    {"PlayerNameOutsideTheSlotsIsReported", nothing, "r = getPlayerName(9)", "nil", "Invalid factionIndex = 9",
     nothing},
    {"AttackWarningsOff", nothing, "setAttackWarningsEnabled(0) r = getAttackWarningsEnabled()", "0", nullptr,
     [](FlowFunctionsTest &t) { EXPECT_TRUE(t.world().getDisableAttackEffects()); }},
    {"AttackWarningsOnAgain", [](FlowFunctionsTest &t) { t.world().setDisableAttackEffects(true); },
     "setAttackWarningsEnabled(5) r = getAttackWarningsEnabled()", "1", nullptr,
     [](FlowFunctionsTest &t) { EXPECT_FALSE(t.world().getDisableAttackEffects()); }},
    {"SixOClockIsNight", [](FlowFunctionsTest &t) { t.setHour("6.000000"); },
     "r = getIsDayTime() .. getIsNightTime() .. getTimeOfDay()", "016.0", nullptr, nothing},
    {"EighteenOClockIsNight", [](FlowFunctionsTest &t) { t.setHour("18.000000"); },
     "r = getIsDayTime() .. getIsNightTime() .. getTimeOfDay()", "0118.0", nullptr, nothing},
    {"NoonIsDay", [](FlowFunctionsTest &t) { t.setHour("12.500000"); },
     "r = getIsDayTime() .. getIsNightTime() .. getTimeOfDay()", "1012.5", nullptr, nothing},
    {"SpeedLockNeedsAMatch", [](FlowFunctionsTest &) { Zorvan::Game::Game::setInstance(nullptr); },
     "disableSpeedChange()", nullptr, "#4 world->getGame() == NULL", nothing},
    {"SpeedQuestionNeedsAMatch", [](FlowFunctionsTest &) { Zorvan::Game::Game::setInstance(nullptr); },
     "r = getSpeedChangeEnabled()", "nil", "#6 world->getGame() == NULL", nothing},
    {"PerformanceTimerNeedsAMatch", [](FlowFunctionsTest &) { Zorvan::Game::Game::setInstance(nullptr); },
     "r = getPerformanceTimerResults()", "nil", "#3 world->getGame() == NULL", nothing},
};

TEST_P(FlowFunctionsTest, CallFromScript) {
    const FlowCase &flowCase = GetParam();
    flowCase.prepare(*this);
    const std::string answer = run(flowCase.code);
    if (flowCase.answer != nullptr) {
        EXPECT_EQ(flowCase.answer, answer);
    }
    if (flowCase.error == nullptr) {
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty queue.
        EXPECT_TRUE(manager.getMessageQueue().empty()) << manager.getMessageQueue().front().text;
    } else {
        // An ASSERT, because back() below needs a message to exist. It also ends the test here,
        // leaving out the row's check.
        ASSERT_EQ(1u, manager.getMessageQueue().size());
        EXPECT_NE(std::string::npos, manager.getMessageQueue().back().text.find(flowCase.error))
            << manager.getMessageQueue().back().text;
    }
    flowCase.check(*this);
}

INSTANTIATE_TEST_SUITE_P(GameFlow, FlowFunctionsTest, testing::ValuesIn(flowCases),
                         [](const testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ZorvanTest
