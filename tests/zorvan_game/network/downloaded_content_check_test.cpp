// Downloads that the map lists or the XML reader take but the match refuses
// are refused before they replace anything, each with a reason in words
// that names the item, not the temporary place it arrived in.

#include "network/downloaded_content_check.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"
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
