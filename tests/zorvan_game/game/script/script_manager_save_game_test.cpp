// The scenario script's state in a saved game: a running scenario saved to a
// file and loaded into a second match goes on with the same events on the
// same frames; the saved form reads back as written, optional parts keep
// what is held, and a broken node is refused without stopping the match.

#include "../../world/match_frame.h"
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/shell_commands.h"
#include "../scripted_match.h"
#include "xml/xml_tree.h"
#include "xml_node_text.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace {

// Adds to the shared match fixture a walk whose triggers fire in a known order, and helpers that
// send a manager's state through a file on disk. The tests save from the fixture's own manager and
// restore into managers they create themselves, so the two can be compared side by side.
class ScriptManagerSaveGameTest : public ZorvanTest::ScriptedMatch {
protected:
    // The worker walks east through an area and over a cell, on a clock of
    // one-second days, with every kind of trigger and the handlers noting
    // when they fire.
    void setUpWalk(ScriptManager *scriptManager) {
        bindMatch(16, false, scriptManager);
        // Start and goal share row 8, so the worker enters the area between x 6 and 9 first and
        // reaches the cell at x 12 later, still short of the goal at x 16.
        order(unit(3, northFaction, "worker", Vec2i(2, 8)), "move", Vec2i(16, 8));
        gameConfig().setString("DayTime", "1", true);
        // The time flow is initialised after the setting is written, so that it works with the
        // one-second day.
        match->world.getTimeFlow()->init(nullptr);
    }

    // The order of the registrations fixes the ids the checks name: the area is 1, the cell 2, the
    // efficient timer 3 and the ticker 4. The registration in onLoad must then get 5, which shows
    // that counting goes on from the save. A new registration in between shifts these numbers.
    static std::string walkHandlers() {
        // The values are picked to lose something in a careless round trip: 16777217 is 2^24 + 1,
        // the first whole number a single-precision float cannot hold, 0.1 + 0.2 needs 17 digits
        // to come back exactly, and the text mixes both kinds of quotes with backslashes.
        return R"(<startup>
            big = 16777217 tenth = 0.1 sum = 0.1 + 0.2
            -- Made here: the scenario's own texts have their placeholders
            -- filled in when it loads.
            text = 'at $' .. 'HOME "quoted" \'single\' C:\\dir\\file'
            flags = {1, 'two', true}
            registerCellAreaTriggerEvent({6, 6, 9, 10})
            registerCellTriggerEventForUnitToLocation(3, {12, 8})
            timer = startEfficientTimerEvent(6)
            ticker = startTimerEvent()
            registerDayNightEvent()
            registerUnitTriggerEvent(3)
            ticks = 0
        </startup>
        <cellTriggerEvent>note('cell ' .. triggeredCellEventId() .. ' in ' .. triggeredEventAreaEntryUnitId() ..
            ' out ' .. triggeredEventAreaExitUnitId())</cellTriggerEvent>
        )" + ZorvanTest::tickerTimerHandler() + R"(
        <dayNightTriggerEvent>note('daynight')</dayNightTriggerEvent>
        <unitTriggerEvent>note('unit ' .. lastUnitTriggerEventUnit() .. ' ' .. lastUnitTriggerEventType())
        </unitTriggerEvent>
        <onSave>storeSaveGameData('savedAt', getWorldFrameCount())</onSave>
        <onLoad>loadedAt = loadSaveGameData('savedAt') nextId = registerCellAreaTriggerEvent({1, 1, 0, 0})</onLoad>)";
    }

    // The frame is tested before each step, so a match already at or past lastFrame is left alone.
    // Both matches stop at the same frame number, which makes their notes comparable.
    void runTo(int lastFrame) {
        while (frame() < lastFrame) {
            ZorvanTest::stepMatchFrame(match->world);
        }
    }

    // Reads in binary, so searches and edits see the exact bytes of the file. A file that cannot
    // be opened gives an empty text, and the callers' searches then fail.
    static std::string readFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The Lua value of an expression in the manager's state.
    static bool holds(ScriptManager &scriptManager, const std::string &condition) {
        lua_State *L = scriptManager.getLuaScript().getLuaState();
        // With "return " in front the condition leaves its value on the stack. If it fails to run,
        // the error message lies there instead, so the single pop balances the stack either way,
        // and the expectation has already failed the test.
        EXPECT_EQ(LUA_OK, luaL_dostring(L, ("return " + condition).c_str())) << condition;
        const bool result = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return result;
    }

    // The match's script state written to a saved-game file and read back.
    std::unique_ptr<XmlTree> saveAndReadBack(ScriptManager &scriptManager, const std::string &path,
                                             const std::string &edit = "", const std::string &replacement = "") {
        XmlTree tree;
        tree.init("Game");
        scriptManager.saveGame(tree.getRootNode());
        tree.save(path);
        // Only the first occurrence of the edit text is replaced. A search text that is not found
        // fails the test but still loads the unedited file.
        if (!edit.empty()) {
            std::string text = readFile(path);
            const std::size_t at = text.find(edit);
            EXPECT_NE(std::string::npos, at) << edit;
            if (at != std::string::npos) {
                text.replace(at, edit.size(), replacement);
            }
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the file is loaded again.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        }
        // The tree is handed to the caller because the root node passed to init is taken from it
        // and must not outlive it.
        std::unique_ptr<XmlTree> loaded(new XmlTree());
        loaded->load(path, Shared::Util::PathTagMap(), false, true);
        return loaded;
    }
};

TEST_F(ScriptManagerSaveGameTest, ALoadedScenarioGoesOnWithTheSameEventsOnTheSameFrames) {
    // Saved while the worker stands inside the area, the efficient timer and
    // the day still to come.
    setUpWalk(&manager);
    startScript(walkHandlers());
    // Stopping at x 7, one cell inside the area that begins at 6, puts the entry before the save
    // and the exit after it. The restored state must therefore remember that unit 3 is inside.
    while (pos(3).x < 7) {
        ZorvanTest::stepMatchFrame(match->world);
    }
    const int savedAt = frame();
    ASSERT_LT(savedAt, 240);
    const std::string path = root.path() + "saved.xml";
    std::unique_ptr<XmlTree> saved = saveAndReadBack(manager, path);
    // The first match simply runs on past its save and becomes the reference. It has to finish
    // here, before setUpWalk binds the second match.
    runTo(savedAt + 400);
    const std::vector<std::string> uninterrupted = notes();

    // The file holds the texts as the script wrote them, and no home folder.
    const std::string file = readFile(path);
    // The search runs over the raw file, so the double quotes have to stand in it unescaped.
    EXPECT_NE(std::string::npos, file.find("at $HOME \"quoted\"")) << file;
    const char *home = std::getenv("HOME");
    // A home folder of one character, such as "/", could turn up in the file by chance, so the
    // check is left out for it, as it is when HOME is not set.
    if (home != nullptr && std::strlen(home) > 1) {
        EXPECT_EQ(std::string::npos, file.find(home)) << file;
    }
    // A separate parser judges whether the file is well formed, since reading it back with the
    // game's own reader could hide a mistake the writer shares. The test needs xmllint to be
    // installed.
    EXPECT_TRUE(Shared::PlatformCommon::runShellCommand({"xmllint", "--noout", path}, 0, nullptr));

    // The same walk with a manager that runs nothing until the save is loaded.
    ScriptManager loadedManager;
    setUpWalk(&loadedManager);
    loadedManager.init(&match->world, nullptr);
    runTo(savedAt);
    // The handlers are loaded only when the second match has reached the frame of the save. Had
    // they been there for the first init, their startup would have run and noted events of its
    // own.
    loadScenario(walkHandlers());
    loadedManager.init(&match->world, nullptr, saved->getRootNode());
    ASSERT_TRUE(loadedManager.getMessageQueue().empty()) << loadedManager.getMessageQueue().front().text;
    runTo(savedAt + 400);
    // The whole lists are compared, including notes from before the save. The second manager ran
    // no script then, so those can only have come back with the saved state.
    EXPECT_EQ(uninterrupted, notesOf(loadedManager));
    // Two lists lacking the same event would also be equal, so each kind of event has to be found
    // in the reference. The match is on the start of a note, which may go on with more text.
    for (const char *event : {"cell 1 in 3 out 0", "cell 1 in 0 out 3", "cell 2 in 0 out 0", "timer 3", "daynight",
                              "second 10", "unit 3 5"}) {
        bool seen = false;
        for (const std::string &note : uninterrupted) {
            seen = seen || note.find(event) == 0;
        }
        EXPECT_TRUE(seen) << event << " never fired";
    }

    // Numbers come back as doubles, texts unchanged; the id count goes on.
    for (const char *condition : {
             "math.type(big) == 'float' and big == 16777217", "tenth == 0.1 and sum == 0.1 + 0.2",
             "text == 'at $HOME \"quoted\" \\'single\\' C:\\\\dir\\\\file'",
             "flags[1] == 1 and flags[2] == 'two' and flags[3] == true and #flags == 3",
             "nextId == 5", "math.type(timer) == 'float' and timer == 3",
         }) {
        EXPECT_TRUE(holds(loadedManager, condition)) << condition;
    }
    // The value is compared with a quoted text because saved-game data comes back as a string, and
    // in Lua a number never equals a string.
    EXPECT_TRUE(holds(loadedManager, "loadedAt == '" + std::to_string(savedAt) + "'"));
    for (int slot = 0; slot < ScriptManager::maxFactions; ++slot) {
        EXPECT_EQ(manager.getPlayerModifiers(slot).aiEnabled, loadedManager.getPlayerModifiers(slot).aiEnabled);
    }
}

TEST_F(ScriptManagerSaveGameTest, TheSavedFormReadsBackAsWrittenAndOptionalPartsKeepWhatIsHeld) {
    bindScriptedMatch();
    unit(3, northFaction, "worker", Vec2i(2, 8));
    // The timer takes id 1 and the cell trigger id 2, while the unit trigger is kept under its
    // unit's id 3; the cases below look them up by these numbers. The last call fails on its
    // argument and leaves the one message that the save carries.
    startScript("<startup>startTimerEvent() registerCellTriggerEventForUnitToLocation(3, {3, 4}) "
                "registerUnitTriggerEvent(3) registerDayNightEvent() disableAi(2) setPlayerAsWinner(1) endGame() "
                "storeSaveGameData('a', 'first') storeSaveGameData('a', 'second') "
                "asked = loadSaveGameData('never') disableAi('not a faction')</startup>");
    ASSERT_EQ(1u, manager.getMessageQueue().size());
    // A save and its load give the node back as written.
    const std::string path = root.path() + "saved.xml";
    std::unique_ptr<XmlTree> saved = saveAndReadBack(manager, path);
    ScriptManager loadedManager;
    loadedManager.init(&match->world, nullptr, saved->getRootNode());
    XmlTree again;
    again.init("Game");
    loadedManager.saveGame(again.getRootNode());
    // Saving what was just loaded must give the same text, so a value that is dropped or changed
    // on either way shows up here.
    EXPECT_EQ(ZorvanTest::xmlNodeText(saved->getRootNode()->getChild("ScriptManager")),
              ZorvanTest::xmlNodeText(again.getRootNode()->getChild("ScriptManager")));
    const XmlNode *node = saved->getRootNode()->getChild("ScriptManager");
    // A timer started with startTimerEvent is written without this attribute, which makes it one
    // of the optional ones.
    EXPECT_FALSE(node->getChild("TimerTriggerEventList")->getChild("TimerTriggerEvent")->hasAttribute(
        "triggerSecondsElapsed"));
    // The second store under 'a' replaced the first, and reading 'never', which was not stored,
    // left an item under that key. That makes two items, not three.
    ASSERT_EQ(2u, node->getChildList("SavedGameDataItem").size());
    EXPECT_EQ("second", node->getChild("SavedGameDataItem")->getAttribute("value")->getValue());
    EXPECT_EQ("never", node->getChild("SavedGameDataItem", 1)->getAttribute("key")->getValue());
    EXPECT_EQ("", node->getChild("SavedGameDataItem", 1)->getAttribute("value")->getValue());
    EXPECT_TRUE(loadedManager.getGameOver());
    EXPECT_TRUE(loadedManager.getPlayerModifiers(1).winner);
    EXPECT_FALSE(loadedManager.getPlayerModifiers(2).aiEnabled);

    // Parts a save may lack or spell otherwise.
    struct Case {
        const char *name;
        // Has to match the saved bytes exactly, including the order and spacing of the attributes.
        // A change in how the manager writes them means changing these texts too.
        const char *edit;
        const char *replacement;
        std::function<void(ScriptManager &)> check;
    };
    const Case cases[] = {
        {"a cell trigger without its second corner and a first corner of another shape",
         "destPos=\"x [3] y [4]\" triggerCount=\"0\" destPosEnd=\"x [0] y [0]\"", "destPos=\"3, 4\" triggerCount=\"0\"",
         [](ScriptManager &m) {
             // The saved cell was (3, 4). Written as "3, 4" instead of "x [3] y [4]" it is read as
             // (0, 0), without a message.
             EXPECT_EQ(Vec2i(0, 0), m.getCellTriggerEventList().at(2).destPos);
             EXPECT_EQ(Vec2i(0, 0), m.getCellTriggerEventList().at(2).destPosEnd);
         }},
        {"a unit trigger in the older spelling", "eventType=\"0\"", "evenType=\"3\"",
         [](ScriptManager &m) { EXPECT_EQ(3, m.getUnitTriggerEventList().at(3)); }},
        {"a unit trigger without its type", "eventType=\"0\"", "",
         [](ScriptManager &m) { EXPECT_EQ(0, m.getUnitTriggerEventList().at(3)); }},
        {"a message without its translation flag", "messageNotTranslated=\"1\"", "",
         [](ScriptManager &m) { EXPECT_TRUE(m.getMessageQueue().front().messageNotTranslated); }},
        {"no day-night and last-unit-trigger attributes",
         "registeredDayNightEvent=\"1\" lastDayNightTriggerStatus=\"0\"", "",
         [](ScriptManager &m) {
             // A load does not run the startup that registered the event, so only the attribute
             // could have set this flag.
             EXPECT_FALSE(m.isDayNightEventRegistered()) << "a new manager's value";
             EXPECT_EQ(0, m.getLastDayNightTriggerStatus());
         }},
        {"a save that says a pass over the cell triggers runs", "inCellTriggerEvent=\"0\"",
         "inCellTriggerEvent=\"1\"",
         [](ScriptManager &m) {
             // None runs while a game loads: a removal takes effect at once.
             luaL_dostring(m.getLuaScript().getLuaState(), "unregisterCellTriggerEvent(2)");
             EXPECT_TRUE(m.getCellTriggerEventList().empty());
         }},
        {"no last-unit-trigger attributes", "lastUnitTriggerEventUnitId=\"-1\" lastUnitTriggerEventType=\"0\"", "",
         [](ScriptManager &m) {
             EXPECT_EQ(-1, m.getLastUnitTriggerEventUnitId());
             EXPECT_EQ(0, m.getLastUnitTriggerEventType());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves anew from the untouched manager, so an edit does not carry over into the
        // next case although all use one path.
        std::unique_ptr<XmlTree> edited = saveAndReadBack(manager, path, c.edit, c.replacement);
        ScriptManager editedManager;
        editedManager.init(&match->world, nullptr, edited->getRootNode());
        // A refused node would add a message of its own, so exactly one message means the edited
        // save was accepted silently.
        ASSERT_EQ(1u, editedManager.getMessageQueue().size()) << "only the saved message";
        EXPECT_EQ("error 0", editedManager.getMessageQueue().front().header);
        c.check(editedManager);
    }
}

TEST_F(ScriptManagerSaveGameTest, ABrokenSavedStateIsReportedAndTheMatchGoesOn) {
    bindScriptedMatch();
    Unit *worker = unit(3, northFaction, "worker", Vec2i(2, 8));
    // The timer gets id 1 and leaves 2 as the next id, the values the edits search for. The two
    // other handlers show afterwards what still runs.
    startScript("<startup>startTimerEvent()</startup><onLoad>loaded = true</onLoad>"
                "<unitCreated>note('created')</unitCreated>");
    const std::string path = root.path() + "saved.xml";
    // Each row holds up to two replacements and belongs to the entry of errors with the same
    // index, so both lists must stay in step. Renaming ScriptManager needs two, since its start
    // and end tags have to agree for the file to load at all.
    const std::pair<const char *, const char *> edits[][2] = {
        {{"currentEventId=\"2\"", "currentEventId=\"two\""}, {"", ""}},
        {{"<PlayerModifiers ", "<PlayerModifiers winner=\"0\" aiEnabled=\"1\" consumeEnabled=\"1\"/><PlayerModifiers "},
         {"", ""}},
        {{"<TimerTriggerEvent ", "<Other "}, {"", ""}},
        {{"<ScriptManager ", "<Other "}, {"</ScriptManager>", "</Other>"}},
        // The next id would be handed out again and overwrite timer 1.
        {{"currentEventId=\"2\"", "currentEventId=\"1\""}, {"", ""}},
        {{"currentEventId=\"2\"", "currentEventId=\"-2147483648\""}, {"", ""}},
        {{"startFrame=\"1\"", "startFrame=\"-2147483648\""}, {"", ""}},
    };
    const char *const errors[] = {"two",
                                  "9 PlayerModifiers",
                                  "TimerTriggerEvent",
                                  "ScriptManager",
                                  "TimerTriggerEventList has the id 1, outside 1 to the saved currentEventId 1",
                                  "currentEventId -2147483648 is below 1",
                                  "startFrame -2147483648 lies before the match began"};
    for (std::size_t i = 0; i < sizeof(errors) / sizeof(errors[0]); ++i) {
        SCOPED_TRACE(errors[i]);
        XmlTree tree;
        tree.init("Game");
        manager.saveGame(tree.getRootNode());
        tree.save(path);
        std::string text = readFile(path);
        for (const auto &edit : edits[i]) {
            if (edit.first[0] != '\0') {
                const std::size_t at = text.find(edit.first);
                ASSERT_NE(std::string::npos, at) << edit.first;
                text.replace(at, std::strlen(edit.first), edit.second);
            }
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        XmlTree broken;
        broken.load(path, Shared::Util::PathTagMap(), false, true);
        ScriptManager loadedManager;
        // A saved state that cannot be restored must not throw out of init: it becomes a single
        // message in the queue, and the manager stays usable.
        EXPECT_NO_THROW(loadedManager.init(&match->world, nullptr, broken.getRootNode()));
        ASSERT_EQ(1u, loadedManager.getMessageQueue().size());
        const ScriptManagerMessage &message = loadedManager.getMessageQueue().front();
        EXPECT_EQ("error", message.header);
        EXPECT_NE(std::string::npos, message.text.find(errors[i])) << message.text;
        EXPECT_FALSE(holds(loadedManager, "loaded == true")) << "onLoad runs only after a whole restore";
        // The restore is over: events reach the script again.
        loadedManager.onUnitCreated(worker);
        EXPECT_EQ(1u, notesOf(loadedManager).size());
    }
}

}  // namespace
