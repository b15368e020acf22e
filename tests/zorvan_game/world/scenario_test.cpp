/*
 * Tests how a scenario file becomes a match. Most cases write a small XML scenario into a
 * temporary folder, read it with loadScenarioInfo into a ScenarioInfo and turn that record into
 * GameSettings with buildGameSettings; others call load, checkLoads or the path lookups directly.
 * The record keeps the file's player slots and 1-based teams, while the settings hold only the
 * players taking part, with 0-based teams. The demo game content and the Config singleton are
 * shared by the tests, so a test that changes a setting has to put it back.
 */
#include "world/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "child_process.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "platform/common/file_utils.h"
#include "platform/posix/socket.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder,
// while the demo content is set up once for the whole suite.
class ScenarioTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the scenario paths and settings that
    // the tests read through Config have to be in place by then.
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    // Writes <folder>/<name>/<name>.xml of a scenario with these players and
    // these other elements; returns the file's path.
    std::string writeScenario(const std::string &name, const std::string &players,
                              const std::string &scripts = "<scripts />", const std::string &extra = "",
                              int difficulty = 1) const {
        // The file sits in a folder of its own name because the lookup expects
        // <dir>/<name>/<name>.xml. A loop that passes the same name again writes to the same path,
        // so each round has to load its file before the next one is written.
        return folder.write(name + "/" + name + ".xml",
                            "<scenario><difficulty value=\"" + std::to_string(difficulty) + "\" /><players>" +
                                players +
                                "</players><map value=\"twin_fords\" /><tileset value=\"fenland\" />"
                                "<tech-tree value=\"emberfield\" /><default-units value=\"true\" />"
                                "<default-resources value=\"false\" /><default-victory-conditions value=\"true\" />" +
                                extra + scripts + "</scenario>");
    }

    // The text Scenario::load raised, or "" when it loaded.
    static std::string loadError(Scenario &scenario, const std::string &file) {
        // Only talvor_runtime_error becomes text. Any other exception leaves the helper and fails
        // the test, so a caller that compares the text also checks the error's type.
        try {
            scenario.load(file);
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
        return "";
    }

    // Its path() ends in a slash, which the tests rely on when they append names to it.
    TempDir folder;
};

// Follows a scenario of the demo content through the summary, the settings and the full load, so a
// change to that scenario's XML or script can need a change here.
TEST_F(ScenarioTest, GamesOwnScenarioGivesItsSummarySettingsAndScript) {
    const std::vector<std::string> dirs = Config::getInstance().getPathListForType(ptScenarios);
    const std::string file = Scenario::getScenarioPath(dirs, "first_watch");
    // Stops the test here, since everything below reads this file and would only add failures that
    // follow from the missing path.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file, Scenario::findScenarioFolder(dirs, "first_watch") + "first_watch.xml");

    ScenarioInfo info;
    Scenario::loadScenarioInfo(file, &info, false);
    EXPECT_EQ(2, info.difficulty);
    EXPECT_EQ(ctHuman, info.factionControls[0]);
    EXPECT_EQ(ctCpu, info.factionControls[1]);
    EXPECT_EQ(ctClosed, info.factionControls[7]);
    EXPECT_EQ(1, info.teams[0]);
    EXPECT_EQ(2, info.teams[1]);
    EXPECT_EQ(0, info.teams[2]);
    EXPECT_EQ("highguard", info.factionTypeNames[0]);
    EXPECT_EQ("marshfolk", info.factionTypeNames[1]);
    EXPECT_FLOAT_EQ(1.0f, info.resourceMultipliers[0]);
    EXPECT_EQ("twin_fords", info.mapName);
    EXPECT_EQ("fenland", info.tilesetName);
    EXPECT_EQ("emberfield", info.techTreeName);
    EXPECT_TRUE(info.defaultUnits);
    EXPECT_FALSE(info.defaultVictoryConditions);
    EXPECT_TRUE(info.fogOfWar);
    EXPECT_FALSE(info.fogOfWarExplored);
    EXPECT_EQ("First Watch", info.displayName);
    EXPECT_EQ("first_watch", info.name);
    EXPECT_NE(std::string::npos, info.description.find("Highguard")) << info.description;
    EXPECT_NE(std::string::npos, info.description.find("The Marshfolk cross the Twin Fords")) << info.description;

    // These settings start without a game UUID, so buildGameSettings has to make one. Slot 1 shows
    // the shift of teams: team 2 in the record becomes team 1 in the settings.
    GameSettings settings;
    Scenario::buildGameSettings(dirs, info, &settings, info.description);
    EXPECT_EQ(2, settings.getFactionCount());
    EXPECT_EQ(0, settings.getThisFactionIndex());
    EXPECT_EQ(file, settings.getScenarioDir());
    EXPECT_EQ("first_watch", settings.getScenario());
    // Holds while the NetPlayerName setting gives no other name, which is one reason the test that
    // changes this setting restores it at its end.
    EXPECT_EQ(Shared::Platform::Socket::getHostName(), settings.getNetworkPlayerName(0));
    EXPECT_EQ("AI1", settings.getNetworkPlayerName(1));
    EXPECT_EQ(1, settings.getTeam(1));
    EXPECT_EQ(1, settings.getStartLocationIndex(1));
    EXPECT_EQ(5, settings.getResourceMultiplierIndex(1));
    // The pattern is that of a time-based UUID: the third group starts with the version digit 1,
    // and the fourth with 8, 9, a or b, the variant bits.
    EXPECT_TRUE(std::regex_match(settings.getGameUUID(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << settings.getGameUUID();

    Scenario scenario;
    scenario.load(file);
    // Must be an ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(nullptr, scenario.getExternalScript());
    EXPECT_EQ("script.lua", scenario.getExternalScript()->name);
    // Compares whole contents, so a load that trimmed the script or converted its line ends would
    // fail.
    EXPECT_EQ(ZorvanTest::readFileBytes(Scenario::findScenarioFolder(dirs, "first_watch") + "script.lua"),
              scenario.getExternalScript()->code);
    EXPECT_EQ(0, scenario.getScriptCount());
    EXPECT_EQ(2u, scenario.getChecksumValue().getFileList().size());

    // The script is Lua the interpreter's own compiler accepts.
    const std::string copy = folder.write("script.lua", scenario.getExternalScript()->code);
    // With -p luac only parses and writes no output file. The test needs luac5.4 on the search
    // path.
    ChildProcess luac({"luac5.4", "-p", copy}, true);
    // Starts at -1 so that an exit code never filled in cannot pass for success.
    int exitCode = -1;
    ASSERT_TRUE(luac.waitForExit(20000, &exitCode));
    EXPECT_EQ(0, exitCode) << luac.transcript();
}

// A closed slot leaves no gap in the settings: the players of slots 1 to 4 become factions 0 to 3,
// yet each keeps its slot number as start location.
TEST_F(ScenarioTest, SlotsArePackedIntoTheSettings) {
    const std::string file = writeScenario(
        "packed", "<player control=\"closed\" /><player control=\"human\" faction=\"highguard\" team=\"1\" />"
                  "<player control=\"cpu-mega\" faction=\"marshfolk\" team=\"2\" />"
                  "<player control=\"cpu\" faction=\"marshfolk\" team=\"2\" resource_multiplier=\"0.7\" />"
                  "<player control=\"cpu-easy\" faction=\"marshfolk\" team=\"3\" resource_multiplier=\"0.9\" />");
    ScenarioInfo info;
    Scenario::loadScenarioInfo(file, &info, false);
    // The file gives slot 2 no multiplier, so this is the default of cpu-mega. Slot 6 has no
    // player element at all and stays at 0.
    EXPECT_FLOAT_EQ(2.5f, info.resourceMultipliers[2]);
    EXPECT_FLOAT_EQ(0.0f, info.resourceMultipliers[6]);

    GameSettings settings;
    // A UUID that is already set must survive buildGameSettings; one is made only where there was
    // none, as in the test of the game's own scenario.
    settings.setGameUUID("kept");
    Scenario::buildGameSettings({folder.path()}, info, &settings, "d");
    EXPECT_EQ("kept", settings.getGameUUID());
    EXPECT_EQ(4, settings.getFactionCount());
    EXPECT_EQ(0, settings.getThisFactionIndex());
    const int startLocations[] = {1, 2, 3, 4};
    // An index counts steps of 0.1 from 0.5. The human's default 1.0 gives 5, cpu-mega's 2.5 gives
    // 20 and 0.9 gives 3. For 0.7 the float result falls just short of 2 and is cut to 1, so
    // rounding instead would change the expected value.
    const int multiplierIndexes[] = {5, 20, 1, 3};
    // The computers are numbered from AI1 in packed order. The human's name depends on the setting
    // or the machine, so its entry is null and must be skipped: comparing a std::string with a
    // null pointer is undefined.
    const char *const names[] = {nullptr, "AI1", "AI2", "AI3"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(startLocations[i], settings.getStartLocationIndex(i));
        EXPECT_EQ(multiplierIndexes[i], settings.getResourceMultiplierIndex(i));
        if (names[i] != nullptr) {
            EXPECT_EQ(names[i], settings.getNetworkPlayerName(i));
        }
    }
    EXPECT_EQ(ctHuman, settings.getFactionControl(0));
    // Team 3 in the file, counted from 0 in the settings.
    EXPECT_EQ(2, settings.getTeam(3));
}

// The lobby lists the multipliers 0.5 to 4.9 and the harvest and the
// computer's set-up take the index: a value beyond the list takes its nearer
// end, one that is no number (the XML reader gives none, but the record may
// hold one) the control's default; the values inside keep their index, cut
// toward zero.
TEST_F(ScenarioTest, MultipliersBeyondTheLobbysListTakeItsNearerEnd) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A recorded value of 0 means that the loaded multiplier is used as it is. 1e39 exceeds the
    // largest float, about 3.4e38, while 1e30 fits a float but its index would not fit an int, and
    // such a conversion is undefined in C++, so the limit has to apply before the cast. For
    // cpu-ultra the default index 10 stands for 1.5.
    const struct {
        const char *value;
        const char *control;
        int index;
        float recorded;
    } cases[] = {
        {"1.0", "human", 5, 0},    {"0.7", "cpu", 1, 0},         {"0.9", "cpu", 3, 0},
        {"2.5", "cpu", 20, 0},     {"0.5", "cpu", 0, 0},         {"4.9", "cpu", 44, 0},
        {"1e30", "cpu", 44, 0},    {"1e39", "human", 44, 0},     {"5.0", "cpu", 44, 0},
        {"-1", "cpu", 0, 0},       {"-1e30", "cpu", 0, 0},       {"0.3", "cpu", 0, 0},
        {"1.0", "cpu", 5, nan},    {"1.0", "cpu-mega", 20, nan}, {"1.0", "cpu-ultra", 10, -nan},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.control);
        const std::string file =
            writeScenario("multiplier", std::string("<player control=\"") + c.control +
                                            "\" faction=\"highguard\" team=\"1\" resource_multiplier=\"" + c.value +
                                            "\" />");
        ScenarioInfo info;
        Scenario::loadScenarioInfo(file, &info, false);
        // Has to come after the load, which would otherwise overwrite the NaN, and before
        // buildGameSettings, which turns it into an index. Both signs of NaN are tried.
        if (std::isnan(c.recorded)) info.resourceMultipliers[0] = c.recorded;
        GameSettings settings;
        Scenario::buildGameSettings({folder.path()}, info, &settings, "d");
        ASSERT_EQ(1, settings.getFactionCount());
        EXPECT_EQ(c.index, settings.getResourceMultiplierIndex(0));
    }
}

// Checks that the scenario alone decides the flags it covers, whatever the settings held before.
TEST_F(ScenarioTest, FogOfWarAndSharingFlags) {
    const std::string human = "<player control=\"human\" faction=\"highguard\" team=\"1\" />";
    struct Case {
        const char *extra;
        bool fogOfWar;
        uint32_t flags;
    };
    // Each round starts from 0x69. With no extra element 0x1, 0x20 and 0x40 are cleared and 0x8 is
    // left. An explored map and fog switched off both keep 0x1, giving 0x9, and the two sharing
    // elements keep 0x20 and 0x40, giving 0x68.
    const Case cases[] = {
        {"", true, 0x8},
        {"<fog-of-war value=\"explored\" />", true, 0x9},
        {"<fog-of-war value=\"false\" />", false, 0x9},
        {"<shared-team-units value=\"true\" /><shared-team-resources value=\"true\" />", true, 0x68},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.extra);
        ScenarioInfo info;
        Scenario::loadScenarioInfo(writeScenario("fog", human, "<scripts />", entry.extra), &info, false);
        GameSettings settings;
        // Bit 0x1 set before shows that a visible map clears it, 0x8 that others stay.
        settings.setFlagTypes1(0x1 | 0x8 | 0x20 | 0x40);
        Scenario::buildGameSettings({folder.path()}, info, &settings, "");
        EXPECT_EQ(entry.fogOfWar, settings.getFogOfWar());
        EXPECT_EQ(entry.flags, settings.getFlagTypes1());
    }
}

// The same bad value is refused on two ways in, with different error types: loadScenarioInfo
// raises a plain std::runtime_error, and load raises a talvor_runtime_error that puts the file's
// path before the same message.
TEST_F(ScenarioTest, SummaryValuesOutOfRangeAreRefused) {
    struct Case {
        const char *players;
        int difficulty;
        const char *message;
    };
    // The limits are inclusive, so each number lies one step outside its range. The last case
    // shows that control names are case-sensitive: cpu is known, CPU is not.
    const Case cases[] = {
        {"<player control=\"human\" faction=\"a\" team=\"1\" />", 6,
         "Invalid difficulty value specified in scenario: 6 must be between 0 and 5"},
        {"<player control=\"human\" faction=\"a\" team=\"1\" />", -1,
         "Invalid difficulty value specified in scenario: -1 must be between 0 and 5"},
        {"<player control=\"human\" faction=\"a\" team=\"0\" />", 1,
         "Invalid team value specified in scenario: 0 must be between 1 and 8"},
        {"<player control=\"human\" faction=\"a\" team=\"9\" />", 1,
         "Invalid team value specified in scenario: 9 must be between 1 and 8"},
        {"<player control=\"CPU\" faction=\"a\" team=\"1\" />", 1,
         "Invalid controller value specified in scenario: [CPU] must be one of the following"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.message);
        const std::string file = writeScenario("bad", entry.players, "<scripts />", "", entry.difficulty);
        ScenarioInfo info;
        try {
            Scenario::loadScenarioInfo(file, &info, false);
            ADD_FAILURE() << "accepted";
        } catch (const talvor_runtime_error &error) {
            ADD_FAILURE() << "wrong error type: " << error.what();
        } catch (const std::runtime_error &error) {
            // Position 0 means that the message starts with the expected text. More may follow,
            // such as the list of controls after an unknown one.
            EXPECT_EQ(0u, std::string(error.what()).find(entry.message)) << error.what();
        }
        Scenario scenario;
        const std::string error = loadError(scenario, file);
        EXPECT_NE(std::string::npos, error.find("Error loading scenario [" + file + "]:\n" + entry.message))
            << error;
    }
}

// A handler is named after its element, with the type and when attributes joined on by
// underscores, so type worker and when 2 give unitCreatedOfType_worker_2.
TEST_F(ScenarioTest, ScriptsBecomeLuaFunctionsWithCheckedNames) {
    const std::string human = "<player control=\"human\" faction=\"highguard\" team=\"1\" />";
    Scenario scenario;
    const std::string file =
        writeScenario("scripted", human,
                      "<scripts><startup>x = 1</startup><unitCreatedOfType type=\"worker\" when=\"2\">y = 2"
                      "</unitCreatedOfType></scripts>");
    // The script count and the indexed reads below only make sense after a successful load, hence
    // the ASSERTs.
    ASSERT_EQ("", loadError(scenario, file));
    ASSERT_EQ(2, scenario.getScriptCount());
    EXPECT_EQ(nullptr, scenario.getExternalScript());
    EXPECT_EQ("startup", scenario.getScript(0)->name);
    EXPECT_EQ("x = 1", scenario.getScript(0)->code);
    EXPECT_EQ("unitCreatedOfType_worker_2", scenario.getScript(1)->name);

    // A handler name is pasted into Lua code: anything but a plain name would
    // let the scenario file write code outside its handlers.
    for (const char *value : {"a b", "x()end os=nil function y", "a-b", "é"}) {
        SCOPED_TRACE(value);
        Scenario refused;
        const std::string error = loadError(
            refused, writeScenario("named", human,
                                   std::string("<scripts><unitCreatedOfType type=\"") + value +
                                       "\">y = 2</unitCreatedOfType></scripts>"));
        EXPECT_NE(std::string::npos, error.find("Invalid script name in scenario: [unitCreatedOfType_")) << error;
    }
    // An underscore may lead and digits may follow, but a digit may not come first.
    EXPECT_TRUE(Scenario::isLuaIdentifier("_a9"));
    EXPECT_FALSE(Scenario::isLuaIdentifier("9a"));

    Scenario missing;
    // Only the XML is written, so the script.lua it refers to is absent from its folder. The load
    // has to fail and name the full path instead of going on without a script.
    const std::string external = writeScenario("external", human, "<scripts external=\"true\" />");
    const std::string error = loadError(missing, external);
    EXPECT_NE(std::string::npos, error.find("Can not open file: [" + folder.path() + "external/script.lua]"))
        << error;
}

// The lobby's check before a launch reads a scenario as the match's load
// does: what loads passes, and what fails fails with the load's own text.
TEST_F(ScenarioTest, TheCheckFailsWhereTheLoadFails) {
    const std::string human = "<player control=\"human\" faction=\"highguard\" team=\"1\" />";
    // The error field is a fragment expected in the message, and an empty one marks a scenario
    // with no error text to look for. The scriptless case leaves out the scripts element entirely,
    // which is an error, unlike an empty element.
    const struct {
        const char *name;
        const char *scripts;
        const char *error;
    } cases[] = {
        {"whole", "<scripts><startup>x = 1</startup></scripts>", ""},
        // A scenario of the player's own loads as it stands; only a download
        // must hold functions' bodies alone.
        {"escaping", "<scripts><startup> end error(\"raised when it loads\") function after_it() </startup></scripts>",
         ""},
        {"scriptless", "", "scripts"},
        {"external", "<scripts external=\"true\" />", "script.lua"},
        {"misnamed", "<scripts><unitCreatedOfType type=\"a b\">y = 2</unitCreatedOfType></scripts>",
         "Invalid script name"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::string file = writeScenario(entry.name, human, entry.scripts);
        std::string checked;
        try {
            Scenario::checkLoads(file);
        } catch (const talvor_runtime_error &error) {
            checked = error.what();
        }
        Scenario loaded;
        const std::string loadText = loadError(loaded, file);
        // Compares only whether both calls raised an error. The wording is checked below on the
        // text from checkLoads.
        EXPECT_EQ(loadText.empty(), checked.empty()) << checked;
        if (entry.error[0] == '\0') continue;
        EXPECT_NE(std::string::npos, checked.find("Error loading scenario [" + file + "]:")) << checked;
        EXPECT_NE(std::string::npos, checked.find(entry.error)) << checked;
    }
}

// A name is used twice in the path, as folder and as file, so one with folder steps could lead out
// of the listed folders. Such names must give an empty result from all the lookups.
TEST_F(ScenarioTest, ScenarioNamesAreSinglePathComponents) {
    writeScenario("plain", "<player control=\"human\" faction=\"a\" team=\"1\" />");
    // Files that names with folder steps would reach from the listed folder.
    writeScenario("escape", "<player control=\"human\" faction=\"a\" team=\"1\" />");
    folder.write("escape.xml", "<scenario />");
    // Without its trailing slash this entry shows that the lookup adds a separator where one is
    // missing, while the other entry already ends in one.
    const std::string listed = folder.path().substr(0, folder.path().size() - 1);
    const std::vector<std::string> dirs = {folder.path() + "plain/", listed};
    EXPECT_EQ(folder.path() + "plain/plain.xml", Scenario::getScenarioPath(dirs, "plain"));
    // With the third argument true the result is the listed folder that holds the scenario,
    // spelled as in the list, without an added slash. findScenarioFolder gives the scenario's own
    // folder, with a slash.
    EXPECT_EQ(listed, Scenario::getScenarioPath(dirs, "plain", true));
    EXPECT_EQ(folder.path() + "plain/", Scenario::findScenarioFolder(dirs, "plain"));
    // Joining "../escape" to the first listed folder gives this path, which resolves to escape.xml
    // at the top. Since that file can be read, the empty results below come from refusing the name
    // and not from a missing file. The escape folder has to exist for the path to resolve.
    ASSERT_TRUE(Shared::PlatformCommon::isFileReadable(folder.path() + "plain/../escape/../escape.xml"));
    for (const char *name : {"../escape", "", ".", "..", "plain/../plain", "/plain", "a\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ("", Scenario::getScenarioPath(dirs, name));
        EXPECT_EQ("", Scenario::getScenarioPath(dirs, name, true));
        EXPECT_EQ("", Scenario::findScenarioFolder(dirs, name));
    }
    // A well-formed name that no listed folder holds also gives an empty path, not an exception.
    EXPECT_EQ("", Scenario::getScenarioPath(dirs, "missing"));
}

// The local player of a scenario goes by the name every other screen gives
// it: a setting that names nobody gives the machine's name, one with control
// characters is cleaned and cut to the rule.
TEST_F(ScenarioTest, TheLocalPlayerIsNamedByTheNameRule) {
    const std::string file = writeScenario("named", "<player control=\"human\" faction=\"highguard\" team=\"1\" />"
                                                    "<player control=\"cpu\" faction=\"marshfolk\" team=\"2\" />");
    ScenarioInfo info;
    Scenario::loadScenarioInfo(file, &info, false);
    Config &config = Config::getInstance();
    // Config outlives this test, so the old value is kept for the last line to restore. The loop
    // uses EXPECT, so a failed comparison still reaches that line.
    const std::string before = config.getString("NetPlayerName", "");
    const std::string machine = Shared::Platform::Socket::getHostName();
    // The second setting is a space and a zero-width space, so nothing visible is left. In the
    // third the tab and the escape character each become a space, and the result is cut to 16
    // characters, which ends it at "escap".
    const struct {
        std::string setting;
        std::string name;
    } cases[] = {
        {"???", machine},
        {" \xE2\x80\x8B", machine},
        {"Tab\tand\x1b[2Jescape with a name far longer than sixteen", "Tab and [2Jescap"},
        {"Alpha", "Alpha"},
    };
    for (const auto &c : cases) {
        // The scenario was read before this change, so the name must be taken from the setting
        // when buildGameSettings runs, not when the summary is loaded.
        config.setString("NetPlayerName", c.setting, true);
        GameSettings settings;
        Scenario::buildGameSettings({folder.path()}, info, &settings, "d");
        EXPECT_EQ(c.name, settings.getNetworkPlayerName(0)) << c.setting;
    }
    config.setString("NetPlayerName", before, true);
}

}  // namespace
