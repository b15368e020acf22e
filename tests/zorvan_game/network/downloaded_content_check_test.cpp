// Downloads that the map lists or the XML reader take but the match refuses
// are refused before they replace anything, each with a reason in words
// that names the item, not the temporary place it arrived in.

#include "network/downloaded_content_check.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"
#include "util/system_flags.h"
#include "world/scenario.h"
#include "written_maps.h"

using Zorvan::Game::DownloadedContentCheck;
using ZorvanTest::WrittenMaps;

namespace {

// What no reason a player reads holds: a source condition or place, a
// trace, the temporary folder.
void expectWords(const std::string &reason, const std::string &name, const std::string &temporary) {
    EXPECT_EQ(0u, reason.find("the download does not read as " + name + ": ")) << reason;
    for (const std::string &code : {std::string("Stack Trace"), std::string("In ["), std::string("||"),
                                    std::string("!="), std::string("Line:"), std::string("errno"), temporary}) {
        EXPECT_EQ(std::string::npos, reason.find(code)) << reason;
    }
}

class DownloadedContentCheckTest : public testing::Test {
protected:
    // A scenario folder named name holding its file of these players and
    // scripts, as an unpacked download.
    std::string scenario(const std::string &name, const std::string &players,
                         const std::string &scripts = "<scripts />") const {
        download.write(name + "/" + name + ".xml",
                       "<scenario><difficulty value=\"1\" /><players>" + players +
                           "</players><map value=\"twin_fords\" /><tileset value=\"fenland\" />"
                           "<tech-tree value=\"emberfield\" /><default-units value=\"true\" />"
                           "<default-resources value=\"false\" /><default-victory-conditions value=\"true\" />" +
                           scripts + "</scenario>");
        return download.file(name);
    }

    ZorvanTest::TempDir download;
};

}  // namespace

// Maps the lists read but the match does not (a side of 24, a height factor
// of 0, a height that is no number or near the float's end), or neither
// does (9 players, a version 3 header, a cut header).
TEST_F(DownloadedContentCheckTest, MapsTheMatchRefusesAreRefusedInWords) {
    const WrittenMaps &maps = WrittenMaps::instance();
    ASSERT_TRUE(maps.ok());
    std::string reason;
    EXPECT_TRUE(DownloadedContentCheck::reads(Shared::Platform::fceMap, "rivers.qvm", maps.path("rivers_v2"), reason))
        << reason;
    const struct {
        const char *map;
        const char *why;
    } cases[] = {
        {"side24", "Map width is not a power of 2"},
        {"height_factor0", "Map height factor must be above 0, found: 0"},
        {"players9", "Max Players must be in the range 1-8, found: 9"},
        {"version3", "its header gives version 3: maps are of version 1 or 2"},
        {"short_header", "it is too short to hold a map's header"},
        {"start_beyond", "Start location of player 2 at 40,40 lies outside the map of 32 x 32"},
        {"cut_objects", "Map file is shorter than its header says"},
        {"height_nan", "Height of surface cell 5,3 must be a number from -1000000 to 1000000, found: nan"},
        {"height_minus3e38", "Height of surface cell 5,3 must be a number from -1000000 to 1000000, found: -3e+38"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.map);
        const std::string path = maps.path(c.map);
        const std::string before = ZorvanTest::readFileBytes(path);
        reason.clear();
        EXPECT_FALSE(DownloadedContentCheck::reads(Shared::Platform::fceMap, "fuzzmap.qvm", path, reason));
        expectWords(reason, "fuzzmap.qvm", maps.folder());
        EXPECT_NE(std::string::npos, reason.find(c.why)) << reason;
        EXPECT_EQ(before, ZorvanTest::readFileBytes(path));
    }
}

// Scenarios the XML reader takes but the match does not: a player without
// its control, a control no player can have, scripts it cannot name, an
// external script that is not there, scripts that do not compile.
TEST_F(DownloadedContentCheckTest, ScenariosTheMatchRefusesAreRefusedInWords) {
    const std::string fine = "<player control=\"human\" faction=\"highguard\" team=\"1\" />";
    std::string reason;
    EXPECT_TRUE(DownloadedContentCheck::reads(Shared::Platform::fceScenario, "good", scenario("good", fine), reason))
        << reason;
    // Scripts that compile as the match wraps them, a comment on the last
    // line included; none of them is run.
    EXPECT_TRUE(DownloadedContentCheck::reads(
        Shared::Platform::fceScenario, "good_scripts",
        scenario("good_scripts", fine, "<scripts><startup>error('run')\n-- done</startup></scripts>"), reason))
        << reason;
    download.write("good_lua/script.lua", "function startup() error('run') end");
    EXPECT_TRUE(DownloadedContentCheck::reads(Shared::Platform::fceScenario, "good_lua",
                                              scenario("good_lua", fine, "<scripts external=\"true\" />"), reason))
        << reason;
    const struct {
        const char *name;
        std::string players;
        std::string scripts;
        const char *why;
        std::string scriptLua = "";
    } cases[] = {
        {"no_control", "<player faction=\"highguard\" team=\"1\" />", "<scripts />", "control"},
        {"odd_control", "<player control=\"boss\" faction=\"highguard\" team=\"1\" />", "<scripts />",
         "Invalid controller value specified in scenario: [boss]"},
        {"team_nine", "<player control=\"human\" faction=\"highguard\" team=\"9\" />", "<scripts />",
         "Invalid team value specified in scenario: 9 must be between 1 and 8"},
        {"bad_script", fine, "<scripts><on-x y=\"a b\">x()</on-x></scripts>", "must be a Lua name"},
        {"no_lua", fine, "<scripts external=\"true\" />", "script.lua"},
        {"broken_startup", fine, "<scripts><startup>this is ( not lua</startup></scripts>",
         "Error loading lua code: Syntax error: [string \"startup\"]:1:"},
        {"broken_lua", fine, "<scripts external=\"true\" />",
         "Error loading lua code: Syntax error: [string \"script.lua\"]:1:", "function ( broken"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reason.clear();
        if (!c.scriptLua.empty()) download.write(std::string(c.name) + "/script.lua", c.scriptLua);
        EXPECT_FALSE(
            DownloadedContentCheck::reads(Shared::Platform::fceScenario, c.name, scenario(c.name, c.players, c.scripts), reason));
        expectWords(reason, c.name, download.path());
        EXPECT_NE(std::string::npos, reason.find(c.why)) << reason;
        EXPECT_EQ(std::string::npos, reason.find('\n')) << reason;
    }
}

// An inline script is a function's body: one that closes its function and
// goes on outside it compiles once wrapped, and its outside code would run
// as the match loads the scenario. Every kind of script is refused for it in
// words; scripts that are one body pass, whatever their last line holds.
TEST_F(DownloadedContentCheckTest, InlineScriptsThatEscapeTheirFunctionAreRefusedInWords) {
    const std::string fine = "<player control=\"human\" faction=\"highguard\" team=\"1\" />";
    const std::string escaping = " end error(\"raised when the scenario loads\") function after_it() ";
    const char *const kinds[] = {"<startup>%</startup>",
                                 "<global>%</global>",
                                 "<onLoad>%</onLoad>",
                                 "<onSave>%</onSave>",
                                 "<unitCreated>%</unitCreated>",
                                 "<unitCreatedOfType type=\"soldier\">%</unitCreatedOfType>",
                                 "<unitDied>%</unitDied>",
                                 "<unitAttacked>%</unitAttacked>",
                                 "<unitAttacking>%</unitAttacking>",
                                 "<resourceHarvested>%</resourceHarvested>",
                                 "<gameOver>%</gameOver>",
                                 "<unitTriggerEvent>%</unitTriggerEvent>",
                                 "<cellTriggerEvent>%</cellTriggerEvent>",
                                 "<timerTriggerEvent>%</timerTriggerEvent>"};
    const auto scriptOf = [](const std::string &kind, const std::string &code) {
        std::string script = kind;
        script.replace(script.find('%'), 1, code);
        return "<scripts>" + script + "</scripts>";
    };
    std::string reason;
    int index = 0;
    for (const std::string kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string name = "escape" + std::to_string(index++);
        reason.clear();
        EXPECT_FALSE(DownloadedContentCheck::reads(Shared::Platform::fceScenario, name,
                                                   scenario(name, fine, scriptOf(kind, escaping)), reason));
        expectWords(reason, name, download.path());
        const std::string function = kind.substr(1, kind.find_first_of(" >") - 1);
        EXPECT_NE(std::string::npos, reason.find("The script " + function)) << reason;
        EXPECT_NE(std::string::npos,
                  reason.find("is not the body of one function: it closes its function and goes on outside it"))
            << reason;
        EXPECT_EQ(std::string::npos, reason.find('\n')) << reason;
    }
    // Out of the function into a return of the chunk's own.
    reason.clear();
    EXPECT_FALSE(DownloadedContentCheck::reads(
        Shared::Platform::fceScenario, "way_out",
        scenario("way_out", fine, scriptOf(kinds[0], " end return (function() error('x') end)() and function() ")),
        reason));
    EXPECT_NE(std::string::npos, reason.find("is not the body of one function")) << reason;
    const char *const bodies[] = {
        "x = 1",
        "if true then x = 1 end\n-- the last line is a comment",
        "local function helper() return 2 end\nx = helper()",
        "",
        "return",
        "--[[ a long comment ]] x = {}",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        for (const std::string kind : {kinds[0], kinds[5]}) {
            reason.clear();
            EXPECT_TRUE(DownloadedContentCheck::reads(Shared::Platform::fceScenario, "one_body",
                                                      scenario("one_body", fine, scriptOf(kind, body)), reason))
                << reason;
        }
    }
}

// A main file that is no well-formed XML is refused in one sentence that
// names the file; the parser's own words (a line number, "expected =") go
// to the log, not to the player.
TEST_F(DownloadedContentCheckTest, DamagedXmlIsRefusedInOneSentenceAndTheParsersWordsGoToTheLog) {
    const std::string damaged = "<scenario><difficulty value=\"1\" broken /></scenario>";
    download.write("fuzzscen/fuzzscen.xml", damaged);
    download.write("fuzzfen/fuzzfen.xml", damaged);
    download.write("fuzztree/fuzztree.xml", "<tech-tree />");
    download.write("fuzztree/factions/reds/reds.xml", damaged);
    const struct {
        Shared::Platform::FtpClientEventKind kind;
        const char *name;
        const char *why;
    } cases[] = {
        {Shared::Platform::fceScenario, "fuzzscen", "its file fuzzscen.xml cannot be read as XML"},
        {Shared::Platform::fceTileset, "fuzzfen", "its file fuzzfen.xml cannot be read as XML"},
        {Shared::Platform::fceTechtree, "fuzztree", "its file factions/reds/reds.xml cannot be read as XML"},
    };
    using Shared::Util::SystemFlags;
    Shared::Util::SystemFlagsType &errors = SystemFlags::getFlagsForType(SystemFlags::debugError);
    const bool wasOn = errors.enabled;
    errors.enabled = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        testing::internal::CaptureStdout();
        const bool read = DownloadedContentCheck::reads(c.kind, c.name, download.file(c.name), reason);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(read);
        expectWords(reason, c.name, download.path());
        EXPECT_EQ("the download does not read as " + std::string(c.name) + ": " + c.why, reason);
        EXPECT_NE(std::string::npos, log.find("Message: ")) << log;
    }
    errors.enabled = wasOn;
}
