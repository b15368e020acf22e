// A whole match saved to one file and resumed from it: a match with a
// computer player and a running scenario, saved mid-match and set up anew
// from that file alone, goes on with the same world and the same script
// events on every frame; the match's own values come back; and a file that is
// no saved game of a version this game loads is refused with a clear error
// that leaves the match as it was.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../world/world_match.h"
#include "ai/ai_interface.h"
#include "facilities/game_util.h"
#include "game/script/script_manager.h"
#include "global/control_type.h"
#include "platform/common/shell_commands.h"
#include "runtime_error_text.h"
#include "scripted_match.h"
#include "world/scenario.h"
#include "world/time_flow.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using namespace Zorvan::Game;

namespace ZorvanTest {

namespace {

// Slot 0 is the local player's northmen, slot 1 northmen of the computer;
// the scenario's handlers note what fires as "text@frame" and keep values
// of every kind the saved script state holds.
class GameSaveGameTest : public WorldMatchTest {
protected:
    static constexpr int factionCount = 2;

    void SetUp() override {
        WorldMatchTest::SetUp();
        gameConfig().setString("AiLog", "0", true);
        gameConfig().setString("AiRedir", "false", true);
        gameConfig().setString("EnableAIWorkerThreads", "true", true);
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            gameConfig().setString(key, "80", true);
        }
        // One-second days: the day and night event fires within the test.
        gameConfig().setString("DayTime", "1", true);
        // Quick workers, walked and made, so that a short match shows the
        // triggers and the computer player's production.
        std::string worker = readText(workerFile());
        for (const auto &change : {std::make_pair("<time value=\"30\" />", "<time value=\"3\" />"),
                                   std::make_pair("<name value=\"move_skill\" />\n            <ep-cost value=\"0\" />\n"
                                                  "            <hp-cost value=\"0\" />\n            <speed value=\"120\" />",
                                                  "<name value=\"move_skill\" /><speed value=\"480\" />")}) {
            ASSERT_NE(std::string::npos, worker.find(change.first)) << change.first;
            worker.replace(worker.find(change.first), std::strlen(change.first), change.second);
        }
        std::ofstream(workerFile(), std::ios::binary | std::ios::trunc) << worker;
        scenarioFile = root.write("scenarios/resumed/resumed.xml", scenarioText());
    }

    void TearDown() override {
        if (game != nullptr) {
            game->endComputerPlayers();
        }
        world.reset();
        scripts.reset();
        WorldMatchTest::TearDown();
    }

    std::string workerFile() const {
        return root.path() + "techs/fixture_tree/factions/northmen/units/worker/worker.xml";
    }

    static std::string scenarioText() {
        return R"(<scenario><difficulty value="1" /><players><player control="human" faction="northmen" team="1" />
            <player control="cpu" faction="northmen" team="2" /></players><map value="eight" />
            <tileset value="fixture" /><tech-tree value="fixture_tree" /><default-units value="true" />
            <default-resources value="true" /><default-victory-conditions value="true" /><scripts>
            <global>fired = {} function note(text) fired[#fired + 1] = text .. '@' .. getWorldFrameCount() end</global>
            <startup>
                big = 16777217 tenth = 0.1 sum = 0.1 + 0.2
                -- Made here: the scenario's own texts have their placeholders
                -- filled in when it loads.
                text = 'at $' .. 'HOME "quoted" \'single\''
                flags = {1, 'two', true}
                registerCellAreaTriggerEventForFactionToLocation(0, {40, 36, 50, 52})
                registerCellTriggerEventForFactionToLocation(0, {60, 60})
                timer = startEfficientTimerEvent(12)
                ticker = startTimerEvent()
                registerDayNightEvent()
                registerUnitTriggerEvent(getUnitsForFaction(0, 'move', -1)[1])
                ticks = 0
            </startup>
            <cellTriggerEvent>note('cell ' .. triggeredCellEventId() .. ' unit ' .. triggeredCellEventUnitId() ..
                ' in ' .. triggeredEventAreaEntryUnitId() .. ' out ' .. triggeredEventAreaExitUnitId())
            </cellTriggerEvent>
            )" + tickerTimerHandler() + R"(
            <dayNightTriggerEvent>
                -- The hour itself is left out: the saved day clock keeps six
                -- decimals, so a resumed clock is off by a millionth.
                note('daynight ' .. tostring(getIsDayTime()))
            </dayNightTriggerEvent>
            <unitTriggerEvent>note('unit ' .. lastUnitTriggerEventUnit() .. ' ' .. lastUnitTriggerEventType())
            </unitTriggerEvent>
            <unitCreated>note('created ' .. lastCreatedUnit() .. ' ' .. lastCreatedUnitName())</unitCreated>
            <onSave>storeSaveGameData('savedAt', getWorldFrameCount())</onSave>
            <onLoad>loadedAt = loadSaveGameData('savedAt') nextId = registerCellAreaTriggerEvent({1, 1, 0, 0})
                unregisterCellTriggerEvent(nextId)</onLoad>
            </scripts></scenario>)";
    }

    // A new match with its own script manager, content and settings; not
    // set up yet.
    void newMatch() {
        if (game != nullptr) {
            game->endComputerPlayers();
        }
        newWorld();
        scripts.reset(new ScriptManager());
        world->setScriptManager(scripts.get());
        loadContent("eight");
        GameSettings *gs = settings(factionCount);
        gs->setFactionTypeName(1, "northmen");
        gs->setFactionControl(1, ctCpu);
        gs->setTeam(1, 1);
        world->getScenario()->load(scenarioFile);
    }

    // The uninterrupted match: its day clock starts as a tileset's does, and
    // the local player's units walk out through the scenario's triggers.
    void startMatch() {
        newMatch();
        world->getTimeFlow()->init(nullptr);
        game->initMatch();
        for (int i = 0; i < world->getFaction(0)->getUnitCount(); ++i) {
            Unit *unit = world->getFaction(0)->getUnit(i);
            const CommandType *move = unit->getType()->getFirstCommandTypeOfClass(ccMove);
            if (move != nullptr) {
                ASSERT_EQ(crSuccess, unit->giveCommand(new Command(move, Vec2i(60, 60))).code);
            }
        }
    }

    // A new match set up from the saved file alone.
    void resumeMatch(const std::string &path) {
        newMatch();
        game->loadGame(path);
        game->initMatch();
    }

    std::vector<std::string> notes() { return scriptNotes(*scripts); }

    bool holds(const std::string &condition) {
        lua_State *L = scripts->getLuaScript().getLuaState();
        EXPECT_EQ(LUA_OK, luaL_dostring(L, ("return " + condition).c_str())) << condition;
        const bool result = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return result;
    }

    // Frames up to lastFrame, one "frame checksum" line each, and the
    // notes the script made by then.
    std::vector<std::string> runTo(int lastFrame) { return runFrames(lastFrame - world->getFrameCount()); }

    ShortScriptLimits scriptLimits;
    std::string scenarioFile;
    std::unique_ptr<ScriptManager> scripts;
};

TEST_F(GameSaveGameTest, AResumedMatchGoesOnWithTheSameWorldAndScriptEventsOnEveryFrame) {
    const int savedAt = 413;
    const int lastFrame = 600;
    startMatch();
    ASSERT_EQ(1, game->getComputerPlayerCount());
    runTo(savedAt);
    const int computerUnitsAtSave = world->getFaction(1)->getUnitCount();
    game->setUnitHighlight(world->getFaction(0)->getUnit(0)->getId(), 2.5f, 0.25f,
                           Shared::Graphics::Vec4f(1.0f, 0.5f, 0.0f, 1.0f));
    game->setDisableSpeedChange(true);
    const std::string path = game->saveGame("talvor-saved_%s.xml", "saved/");
    const std::vector<std::string> uninterrupted = runTo(lastFrame);
    const std::vector<std::string> uninterruptedNotes = notes();
    // The span after the save holds every kind of event, the computer
    // player's work among them.
    EXPECT_GT(world->getFaction(1)->getUnitCount(), computerUnitsAtSave) << "the computer player produced";
    for (const char *event : {"cell 1 unit", "cell 2 unit", "timer 3", "daynight", "second 14", "unit ", "created "}) {
        bool seenAfterSave = false;
        for (const std::string &note : uninterruptedNotes) {
            const int frame = std::atoi(note.substr(note.rfind('@') + 1).c_str());
            seenAfterSave = seenAfterSave || (note.find(event) == 0 && frame > savedAt);
        }
        EXPECT_TRUE(seenAfterSave) << event << " never fired after the save";
    }

    // One file, well formed, its "Game" node in the file's order, the
    // script's texts as written and no home folder in it.
    const std::string text = readText(path);
    EXPECT_TRUE(Shared::PlatformCommon::runShellCommand({"xmllint", "--noout", path}, 0, nullptr));
    const char *home = std::getenv("HOME");
    if (home != nullptr && std::strlen(home) > 1) {
        EXPECT_EQ(std::string::npos, text.find(home));
    }
    Shared::Xml::XmlTree tree;
    tree.load(path, Shared::Util::PathTagMap(), false, true);
    const Shared::Xml::XmlNode *gameNode = tree.getRootNode()->getChild("Game");
    std::vector<std::string> children;
    for (unsigned int i = 0; i < gameNode->getChildCount(); ++i) {
        children.push_back(gameNode->getChildAt(i)->getName());
    }
    EXPECT_EQ((std::vector<std::string>{"World", "AiInterface", "Gui", "GameCamera", "ScriptManager", "GameSettings",
                                        "unitHighlightList", "CommandsInFlight"}),
              children);
    std::string savedText;
    for (const Shared::Xml::XmlNode *global : gameNode->getChild("ScriptManager")->getChildList("LuaScript")) {
        if (global->getAttribute("variable")->getValue() == "text") {
            savedText = global->getAttribute("value")->getValue();
        }
    }
    EXPECT_EQ("at $HOME \"quoted\" 'single'", savedText);
    tree.clearRootNode();

    // A new match from that file alone.
    const std::map<int, UnitHighlight> highlights = game->getUnitHighlights();
    resumeMatch(path);
    EXPECT_EQ(nullptr, game->getLoadGameNode()) << "the document goes once the match is set up";
    EXPECT_EQ(nullptr, world->getLoadWorldNode());
    EXPECT_EQ(savedAt, world->getFrameCount());
    EXPECT_EQ(1, game->getComputerPlayerCount());
    ASSERT_TRUE(scripts->getMessageQueue().empty()) << scripts->getMessageQueue().front().text;
    EXPECT_TRUE(game->getPaused()) << "a resumed match waits for its player";
    EXPECT_TRUE(game->getDisableSpeedChange());
    ASSERT_EQ(1u, game->getUnitHighlights().size());
    EXPECT_EQ(highlights.begin()->first, game->getUnitHighlights().begin()->first);
    EXPECT_EQ(2.5f, game->getUnitHighlights().begin()->second.radius);
    EXPECT_EQ(0.25f, game->getUnitHighlights().begin()->second.thickness);
    EXPECT_EQ(highlights.begin()->second.colour, game->getUnitHighlights().begin()->second.colour);

    const std::vector<std::string> resumed = runTo(lastFrame);
    const std::vector<std::string> expected(uninterrupted.begin(), uninterrupted.end());
    ASSERT_EQ(expected.size(), resumed.size());
    for (std::size_t i = 0; i < resumed.size(); ++i) {
        ASSERT_EQ(expected[i], resumed[i]) << "first divergence";
    }
    const std::vector<std::string> resumedNotes = notes();
    ASSERT_EQ(uninterruptedNotes.size(), resumedNotes.size());
    for (std::size_t i = 0; i < resumedNotes.size(); ++i) {
        ASSERT_EQ(uninterruptedNotes[i], resumedNotes[i]) << "first divergence of the script's events";
    }
    for (const char *condition : {
             "math.type(big) == 'float' and big == 16777217", "tenth == 0.1 and sum == 0.1 + 0.2",
             "text == 'at $HOME \"quoted\" \\'single\\''",
             "flags[1] == 1 and flags[2] == 'two' and flags[3] == true and #flags == 3",
         }) {
        EXPECT_TRUE(holds(condition)) << condition;
    }
    EXPECT_TRUE(holds("loadedAt == '" + std::to_string(savedAt) + "'"));
    EXPECT_TRUE(holds("nextId == 5")) << "the trigger ids go on";
}

TEST_F(GameSaveGameTest, OnlyASavedGameOfALoadableVersionIsTakenAndARefusedFileChangesNothing) {
    startMatch();
    runTo(20);
    const std::string saved = readText(game->saveGame("talvor-saved.xml", "saved/"));
    const std::string version = "version=\"" + getGameVersion() + "\"";
    ASSERT_NE(std::string::npos, saved.find(version));
    // The file as written with these changes, in a file of its own.
    int editedFiles = 0;
    auto edited = [&](const std::vector<std::pair<std::string, std::string>> &changes) {
        std::string text = saved;
        for (const auto &change : changes) {
            const std::size_t at = text.find(change.first);
            EXPECT_NE(std::string::npos, at) << change.first;
            if (at != std::string::npos) {
                text.replace(at, change.first.size(), change.second);
            }
        }
        return root.write("saved/edited" + std::to_string(++editedFiles) + ".xml", text);
    };
    const struct {
        const char *name;
        std::string path;
        const char *error;  // empty: the file loads
    } cases[] = {
        {"the file as written", edited({}), ""},
        {"the oldest loadable version", edited({{version, "version=\"v3.11.1\""}}), ""},
        {"inside another root", edited({{"<talvor-saved-game ", "<wrapper><talvor-saved-game "}, {"</talvor-saved-game>", "</talvor-saved-game></wrapper>"}}), ""},
        {"without highlights and speed lock", edited({{"<unitHighlightList/>", ""}, {" disableSpeedChange=\"0\"", ""}}), ""},
        {"an older version", edited({{version, "version=\"v3.10.2\""}}),
         "This saved game was written by version v3.10.2 and cannot be loaded by version v3.13-dev."},
        {"a newer version", edited({{version, "version=\"v3.14\""}}), "written by version v3.14 and cannot"},
        {"a version that looks like a format", edited({{version, "version=\"%n%x%s\""}}),
         "written by version %n%x%s and cannot"},
        {"no version", edited({{version, ""}}), "version"},
        {"another kind of file", root.write("saved/map.xml", "<?xml version=\"1.0\"?><map><cells/></map>"),
         "is no saved game: its root element is \"map\", not \"talvor-saved-game\""},
        {"no XML at all", root.write("saved/text.xml", "a saved <game"), "saved/text.xml"},
        {"no file", root.path() + "saved/missing.xml", "saved/missing.xml"},
        {"no world", edited({{"<World ", "<Other "}, {"</World>", "</Other>"}}), "World"},
        {"no game-over flag", edited({{" gameOver=\"0\"", ""}}), "gameOver"},
        {"a broken highlight colour", edited({{"<unitHighlightList/>",
                                              "<unitHighlightList><info unitid=\"1\" radius=\"1.0\" "
                                             "thickness=\"1.0\" color=\"x [a] y [0] z [0] w [0]\"/>"
                                             "</unitHighlightList>"}}),
         "Error converting from string to type, found: [a]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        newMatch();
        const std::string error = errorOf([&] { game->loadGame(c.path); });
        if (c.error[0] == '\0') {
            EXPECT_EQ("", error);
            EXPECT_NE(nullptr, game->getLoadGameNode());
            EXPECT_EQ(game->getLoadGameNode()->getChild("World"), world->getLoadWorldNode());
            EXPECT_TRUE(game->getUnitHighlights().empty());
            EXPECT_FALSE(game->getDisableSpeedChange());
            continue;
        }
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        EXPECT_EQ(nullptr, game->getLoadGameNode());
        EXPECT_EQ(nullptr, world->getLoadWorldNode());
        EXPECT_FALSE(game->getPaused());
        // The match can still start afresh.
        EXPECT_EQ("", errorOf([&] { game->initMatch(); }));
        EXPECT_EQ(factionCount, world->getFactionCount());
    }
}

}  // namespace
}  // namespace ZorvanTest
