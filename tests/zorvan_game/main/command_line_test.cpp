/*
 * Checks how the command line is read, from matching option names up to choosing what the game
 * starts with. The option tests hand an argument vector to the finders and compare indexes, split
 * values and unknown names; the table and help tests tie the printed help to the option table. The
 * start mode tests cover the connect address, the map preview's settings and the search for a
 * saved game. That last test changes the shared configuration and path cache and puts both back at
 * its end.
 */
#include "main/command_line.h"
#include "main/start_mode_choice.h"

#include "../global/test_game_config.h"
#include "facilities/game_paths.h"
#include "global/control_type.h"
#include "global/game_settings.h"
#include "platform/common/cache_manager.h"
#include "runtime_error_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Zorvan::Game;

namespace {

// An argument vector that owns its texts.
struct Arguments {
    // The parameter hides the member and has been moved from, so the loop goes through
    // this->texts. The pointers lead into this object's own strings: resizing the texts or copying
    // the object would leave pointers to the wrong buffers.
    explicit Arguments(std::vector<std::string> texts) : texts(std::move(texts)) {
        for (std::string &text : this->texts) pointers.push_back(&text[0]);
    }
    int count() const { return static_cast<int>(pointers.size()); }
    char **vector() { return pointers.data(); }
    std::vector<std::string> texts;
    std::vector<char *> pointers;
};

}  // namespace

TEST(CommandOptionMatching, PrefixesIgnoreCaseAndValuesFollowAfterEquals) {
    struct Case {
        std::vector<std::string> arguments;
        const char *option;
        bool found;
        int index;
    };
    // Matching goes by prefix: "--helpme" begins with "--help" and is found, while "--hel" is too
    // short and gives -1. For the same reason "--connecthost=..." answers to both "--connect" and
    // "--connecthost".
    const Case cases[] = {
        {{"talvor", "--HELP"}, "--help", true, 1},
        {{"talvor", "--helpme"}, "--help", true, 1},
        {{"talvor", "--hel"}, "--help", false, -1},
        {{"talvor", "--connecthost=10.0.0.2:7000"}, "--connect", true, 1},
        {{"talvor", "--connecthost=10.0.0.2:7000"}, "--connecthost", true, 1},
        {{"talvor", "--steam-debug"}, "--steam", true, 1},
        {{"talvor", "--version", "--use-ports=1,2"}, "--use-ports", true, 2},
        // The program path is never an option.
        {{"--help"}, "--help", false, -1},
    };
    for (const Case &c : cases) {
        Arguments arguments(c.arguments);
        // 99 is neither -1 nor an index used here, so a finder that left the index untouched on a
        // miss would fail the check.
        int index = 99;
        EXPECT_EQ(findCommandOption(arguments.count(), arguments.vector(), c.option, &index), c.found)
            << c.arguments.back() << " / " << c.option;
        EXPECT_EQ(index, c.index) << c.arguments.back() << " / " << c.option;
    }
}

TEST(CommandOptionMatching, ValueRuleKeepsEmptyPiecesAndPrefersTheFormWithEquals) {
    // The bare "--data-path" at index 1 is passed over for the form with "=" at index 3.
    // "--server-title=a=b" splits at each "=" into three pieces, and value() gives only the second
    // one, "a".
    Arguments arguments({"talvor", "--data-path", "--server-title=a=b", "--data-path=/games/"});
    const CommandOptionValue path = readCommandOptionValue(arguments.count(), arguments.vector(), "--data-path");
    EXPECT_EQ(path.argument, "--data-path=/games/");
    EXPECT_EQ(path.value(), "/games/");
    const CommandOptionValue title = readCommandOptionValue(arguments.count(), arguments.vector(), "--server-title");
    EXPECT_EQ(title.value(), "a");
    ASSERT_EQ(title.pieces.size(), 3u);
    EXPECT_EQ(title.pieces[2], "b");

    Arguments empty({"talvor", "--show-map-crc="});
    const CommandOptionValue emptyValue = readCommandOptionValue(empty.count(), empty.vector(), "--show-map-crc");
    EXPECT_FALSE(emptyValue.hasValue());
    EXPECT_EQ(emptyValue.shownValue(), "");
    // Neither form has a value, but the shown text tells them apart: empty after a trailing "=",
    // "(null)" when there is no "=" at all.
    Arguments bare({"talvor", "--show-map-crc"});
    const CommandOptionValue bareValue = readCommandOptionValue(bare.count(), bare.vector(), "--show-map-crc");
    EXPECT_TRUE(bareValue.present);
    EXPECT_EQ(bareValue.shownValue(), "(null)");
}

TEST(CommandOptionMatching, UnknownArgumentsAreListedInOrder) {
    Arguments arguments({"talvor", "--foo", "--version", "--he", "--disable-vbox"});
    const std::vector<std::string> unknown = findUnknownArguments(arguments.count(), arguments.vector());
    // "--disable-vbox" begins with "--disable-vbo" and so is that option.
    EXPECT_EQ(unknown, (std::vector<std::string>{"--foo", "--he"}));
}

TEST(CommandOptionTable, HoldsSixtyEightDistinctOptionsFromHelpToVerbose) {
    // A set drops repeats, so two equal names among 68 entries would leave at most 67.
    std::set<std::string> names(commandOptionNames, commandOptionNames + commandOptionCount);
    EXPECT_EQ(names.size(), 68u);
    EXPECT_STREQ(commandOptionNames[0], "--help");
    EXPECT_STREQ(commandOptionNames[10], "--use-ports");
    EXPECT_STREQ(commandOptionNames[64], "--steam");
    EXPECT_STREQ(commandOptionNames[67], "--verbose");
}

TEST(CommandLineHelp, ListsSixtyOneOptionsInTableOrderWithUsePortsFirst) {
    testing::internal::CaptureStdout();
    printCommandLineHelp("/some/folder/talvor", true);
    const std::string help = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the very start, so this is a prefix check. The
    // folder part of the program path must be gone from the usage line.
    EXPECT_EQ(help.rfind("\n\ntalvor, usage\n\nCommandline Parameter:  Description:", 0), 0u);
    EXPECT_EQ(help.substr(help.size() - 2), "\n\n");
    EXPECT_NE(help.find("\n\n--server-title=x  \tSet server title."), std::string::npos);
    EXPECT_NE(help.find("example: talvor --preview-map=four_meres,fenland"), std::string::npos);

    // Head lines are the lines that start with an option name.
    std::vector<std::string> heads;
    std::size_t position = 0;
    while ((position = help.find("\n\n--", position)) != std::string::npos) {
        // Skipping the two newlines puts the position on the option's first dash, so the next
        // search starts behind this match and cannot find it again.
        position += 2;
        // The name ends at the first "=", space, tab or newline: "--server-title=x" gives
        // "--server-title".
        const std::size_t end = help.find_first_of("= \t\n", position);
        heads.push_back(help.substr(position, end - position));
    }
    // These seven options are in the table but get no help text, which leaves 68 - 7 = 61 heads.
    const std::set<std::string> undocumented = {"--disable-streflop-checks", "--debug-network-packets",
                                                "--debug-network-packet-sizes", "--debug-network-packet-stats",
                                                "--enable-new-protocol", "--steam-debug", "--steam-reset-stats"};
    std::vector<std::string> expected;
    for (const char *name : commandOptionNames) {
        if (undocumented.count(name) == 0) expected.push_back(name);
    }
    // The help prints "--use-ports", table index 10, one place earlier than the table has it. The
    // swap relies on no undocumented name standing before it, which the next line confirms.
    std::swap(expected[9], expected[10]);
    ASSERT_EQ(expected[9], "--use-ports");
    EXPECT_EQ(heads.size(), 61u);
    EXPECT_EQ(heads, expected);
}

TEST(StartModeConnect, TheHostMustBeADottedAddressAndThePortFollowsTheColon) {
    struct Case {
        const char *value;
        bool valid;
        const char *host;
        int port;
    };
    // Without digits after the colon the port falls back to the default passed in, 61357. 256 is
    // past the largest part of an address and 70000 past the largest port, 65535. "auto-connect"
    // is accepted although it is no address.
    const Case cases[] = {
        {"10.0.0.2:7000", true, "10.0.0.2", 7000},
        {"192.168.1.5", true, "192.168.1.5", 61357},
        {"192.168.1.5:", true, "192.168.1.5", 61357},
        {"255.255.255.255:1", true, "255.255.255.255", 1},
        {"auto-connect", true, "auto-connect", 61357},
        {"server.example:7000", false, "", 0},
        {"localhost", false, "", 0},
        {"10.0.0.256", false, "", 0},
        {"10.0.0", false, "", 0},
        {"10.0.0.2.5", false, "", 0},
        {"10..0.2", false, "", 0},
        {"+1.2.3.4", false, "", 0},
        {"1.2.3.0x4", false, "", 0},
        {"1.2.3.4:port", false, "", 0},
        {"1.2.3.4:70000", false, "", 0},
        {":7000", false, "", 0},
    };
    for (const Case &entry : cases) {
        ConnectTarget target;
        EXPECT_EQ(parseConnectValue(entry.value, 61357, target), entry.valid) << entry.value;
        if (entry.valid) {
            EXPECT_EQ(target.host, entry.host) << entry.value;
            EXPECT_EQ(target.port, entry.port) << entry.value;
        }
    }
}

TEST(StartModeMapPreview, OneObserverWatchesTheMapWithTheForestTilesetByDefault) {
    GameSettings settings;
    fillMapPreviewSettings("island", "", ZorvanTest::testGameConfig(), settings);
    EXPECT_EQ(settings.getMap(), "island");
    EXPECT_EQ(settings.getTileset(), "forest");
    EXPECT_EQ(settings.getTech(), "corepack");
    EXPECT_EQ(settings.getFactionCount(), 1);
    EXPECT_EQ(settings.getFactionControl(0), ctHuman);
    EXPECT_EQ(settings.getFactionTypeName(0), "*Observer*");
    EXPECT_EQ(settings.getTeam(0), 8);
    for (int slot = 1; slot < 8; ++slot) {
        EXPECT_EQ(settings.getFactionControl(slot), ctClosed);
        EXPECT_EQ(settings.getStartLocationIndex(slot), slot);
        EXPECT_EQ(settings.getNetworkPlayerName(slot), "Closed");
    }
    // Filling the same settings again must replace the "forest" left by the first call.
    fillMapPreviewSettings("island", "desert", ZorvanTest::testGameConfig(), settings);
    EXPECT_EQ(settings.getTileset(), "desert");
}

typedef std::map<std::string, std::string> PathCache;

// The file "--load-saved-game=name" names: as given when it is there, else
// in "saved/" of the user data folder; a name found nowhere is reported in
// full, however long.
TEST(StartModeSavedGame, TheNameIsLookedForAsGivenThenInTheUserSavedFolder) {
    ZorvanTest::TempDir root;
    Zorvan::Game::Config &config = ZorvanTest::testGameConfig();
    const std::string rootBefore = config.getString("UserData_Root", "");
    config.setString("UserData_Root", root.path(), true);
    PathCache &paths = Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(Zorvan::Game::gamePathCacheKey);
    const PathCache pathsBefore = paths;
    // Drops the cached logs path, so that one worked out under the earlier root cannot stand in
    // for the temporary one.
    paths.erase(Zorvan::Game::gamePathKindLogs);
    std::filesystem::create_directories(root.file("saved"));
    std::ofstream(root.file("saved/evening.xml")) << "<talvor-saved-game/>";
    std::ofstream(root.file("here.xml")) << "<talvor-saved-game/>";

    EXPECT_EQ("", findSavedGameFile("", config)) << "no name: the last saved game";
    EXPECT_EQ(root.file("here.xml"), findSavedGameFile(root.file("here.xml"), config));
    EXPECT_EQ(root.file("saved/evening.xml"), findSavedGameFile("evening.xml", config));
    const std::string longName = std::string(9000, 'x') + ".xml";
    const std::string error = ZorvanTest::errorOf([&] { findSavedGameFile(longName, config); });
    EXPECT_EQ("File specified for loading a saved game cannot be found: [" + longName + "]", error);

    // The checks above are EXPECTs, which do not leave the test, so a failed one still gets this
    // far and later tests find the old state.
    paths = pathsBefore;
    config.setString("UserData_Root", rootBefore, true);
}
