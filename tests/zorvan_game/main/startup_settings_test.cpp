/*
 * Checks what the game's start does with its settings: reading locale and port text, choosing
 * screenshot names, masking secrets, preparing user folders, making the player id, and passing
 * logging, network and font settings on. The first tests feed plain values to functions and
 * compare results through tables of cases. The later ones run a start step on a Config and then
 * look at the disk, the captured output or process-wide state. Such state (wire form, log flags,
 * font families) outlives a test, so the tests that change those three put them back at their end.
 */
#include "main/startup_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "../global/test_game_config.h"
#include "global/config.h"
#include "main/command_line_overrides.h"
#include "main/screenshot_name.h"
#include "network/network_message.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/posix/upnp_tools.h"
#include "graphics/font.h"
#include "util/system_flags.h"
#include "temp_dir.h"

using namespace Zorvan::Game;
using ZorvanTest::TempDir;

// The first variable that is neither null nor empty decides, in the order lcAll, lcMessages, lang,
// and its language is the part before '_' or '.'. An empty lcAll is passed over, so "fr_CA" gives
// "fr". A plain "C" or "POSIX" does not fall through: with lcAll "C" the result is empty although
// lcMessages says "fr_FR". A single letter such as "e" is no language either.
TEST(StartupLocale, TakesTheFirstSetVariableAndIgnoresThePlainLocales) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        const char *expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"}, {"", "fr_CA", "de_DE", "fr"}, {"pt_BR.UTF-8", "fr", "de", "pt"},
        {"C", "fr_FR", "de", ""},               {nullptr, "POSIX", "de", ""}, {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},          {nullptr, nullptr, "e", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(localeLanguageFrom(c.lcAll, c.lcMessages, c.lang), c.expected) << (c.lang ? c.lang : "(none)");
    }
}

// The text is "internal,external[,status]", and a missing or empty third part leaves status at 0.
// The internal port has a tighter limit than the others because a range above it must fit too:
// 65526 passes, leaving 9 ports up to 65535, while 65527 is refused. External and status ports
// need only stay within 65535.
TEST(StartupPorts, EveryPortAndTheFileTransferRangeMustFit) {
    struct Case {
        const char *value;
        bool valid;
        int internal, external, status;
    };
    // The zeros in the refused rows are placeholders: the loop compares the ports only where valid
    // is true, so nothing is promised about them after a refusal.
    const Case cases[] = {
        {"61400", false, 0, 0, 0},          {"61400,61500", true, 61400, 61500, 0},
        {"61400,61500,61355", true, 61400, 61500, 61355}, {"61400,61500,", true, 61400, 61500, 0},
        {"0,61500", false, 0, 0, 0},        {"61400,65536", false, 0, 0, 0},
        {"61400,61500,70000", false, 0, 0, 0}, {"65526,1", true, 65526, 1, 0},
        {"65527,1", false, 0, 0, 0},        {"-5,7", false, 0, 0, 0},
        {"a,b", false, 0, 0, 0},            {"99999999999,1", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        PortChoice ports;
        EXPECT_EQ(parsePortList(c.value, ports), c.valid) << c.value;
        if (c.valid) {
            EXPECT_EQ(ports.internal, c.internal) << c.value;
            EXPECT_EQ(ports.external, c.external) << c.value;
            EXPECT_EQ(ports.status, c.status) << c.value;
        }
    }
}

// The third argument is the number to start from, and a number is passed over if its file exists
// or the predicate claims its path. From 2, the file screen2.jpg leads to screen3.jpg; once 3 and
// 4 are queued as well, the result is screen5.jpg. The extension is part of the name, so png
// starts free at screen0.png. A null predicate means that only the disk is asked.
TEST(StartupScreenshots, NumberingStartsAtTheQueueSizeAndSkipsTakenAndQueuedNames) {
    TempDir folder;
    folder.write("screen2.jpg", "x");
    EXPECT_EQ(chooseScreenshotPath(folder.path(), "jpg", 2, nullptr), folder.file("screen3.jpg"));
    const std::set<std::string> queued = {folder.file("screen3.jpg"), folder.file("screen4.jpg")};
    const auto isQueued = [&queued](const std::string &path) { return queued.count(path) != 0; };
    EXPECT_EQ(chooseScreenshotPath(folder.path(), "jpg", 2, isQueued), folder.file("screen5.jpg"));
    EXPECT_EQ(chooseScreenshotPath(folder.path(), "png", 0, isQueued), folder.file("screen0.png"));
}

// The wire form is static state of NetworkMessage, not part of a message or a Config. The run
// without the switch comes first, to show that another network option leaves the raw form on.
TEST(StartupNetworkOptions, TheNewProtocolSwitchesTheWholeProcessToThePackedEncoding) {
    Config &config = ZorvanTest::testGameConfig();
    char program[] = "talvor", plain[] = "--debug-network-packets", packed[] = "--enable-new-protocol";
    char *withoutSwitch[] = {program, plain};
    applyNetworkDebugOptions(2, withoutSwitch, config);
    EXPECT_TRUE(NetworkMessage::useRawStructWireForm());
    char *withSwitch[] = {program, packed};
    applyNetworkDebugOptions(2, withSwitch, config);
    EXPECT_FALSE(NetworkMessage::useRawStructWireForm());
    EXPECT_TRUE(config.getBool("EnableNewProtocol", "false"));
    // Without this, tests running later in the same process would encode their messages in the
    // packed form.
    NetworkMessage::setRawStructWireForm(true);
}

// The value is replaced as a whole, so not even its length shows. Keys count as secret by parts of
// their names, in lower case too, as in "ftpPassword". "PassiveFTP" is the near miss: it begins
// with "Pass", so a bare search for that text would hide a harmless setting.
TEST(StartupSettingsDump, MasksEverySecretKey) {
    for (const char *key : {"TranslationGetURLPassword", "ServerPass", "MasterServerToken", "SteamApiSecret",
                            "ftpPassword"}) {
        EXPECT_EQ(shownSettingValue(key, "hunter2"), "***") << key;
    }
    for (const char *key : {"PassiveFTP", "ScreenWidth", "Lang"}) {
        EXPECT_EQ(shownSettingValue(key, "value"), "value") << key;
    }
}

// Two folders are needed: root is the user data folder that is emptied, and outside holds a file
// that must survive when temp points there. The first call also has to create cache and saved,
// which do not exist yet.
TEST(StartupUserFolders, EmptiesTempWithoutFollowingALinkAndMakesTheFolders) {
    Config &config = ZorvanTest::testGameConfig();
    TempDir root;
    TempDir outside;
    const std::string kept = outside.write("keep.txt", "precious");
    ::mkdir(root.file("temp").c_str(), 0700);
    root.write("temp/old.txt", "stale");
    config.setString("UserData_Root", root.path(), true);
    prepareUserFolders(config);
    EXPECT_FALSE(Shared::PlatformCommon::fileExists(root.file("temp/old.txt")));
    EXPECT_TRUE(Shared::PlatformCommon::isdir(root.file("temp/")));
    EXPECT_TRUE(Shared::PlatformCommon::isdir(root.file("cache/")));
    EXPECT_TRUE(Shared::PlatformCommon::isdir(root.file("saved/")));

    // A temp folder that is a link to elsewhere loses the link, not the files.
    Shared::PlatformCommon::removeFolder(root.file("temp/"));
    // The real temp folder had to go first, since symlink() fails when the name is already taken.
    // The assertion stops the test here, because without the link the checks below would pass
    // without proving anything.
    ASSERT_EQ(::symlink(outside.path().c_str(), root.file("temp").c_str()), 0);
    prepareUserFolders(config);
    EXPECT_TRUE(Shared::PlatformCommon::fileExists(kept));
    EXPECT_TRUE(Shared::PlatformCommon::isdir(root.file("temp/")));
    // Both TempDir objects end with this test, so the setting must not go on naming a removed
    // folder.
    config.setString("UserData_Root", "", true);
}

// A start removes the download files a cut game left in the content
// folders, and only those: a player's own file, or a catalogue's map, named
// like a download in another form stays.
TEST(StartupUserFolders, RemovesOnlyTheDownloadFilesACutGameLeft) {
    Config &config = ZorvanTest::testGameConfig();
    TempDir root;
    config.setString("UserData_Root", root.path(), true);
    const std::vector<std::string> mapFolders = config.getPathListForType(ptMaps);
    ASSERT_FALSE(mapFolders.empty());
    const std::string maps = mapFolders.back() + "/";
    // The map folder must lie under the temporary root before anything is written. Otherwise the
    // test would plant files, and have them deleted, in some other folder.
    ASSERT_EQ(0u, maps.find(root.path())) << maps;
    Shared::PlatformCommon::createDirectoryPaths(maps);
    // Only the last name has the whole form: a leading dot, the file's name, then ".download-" and
    // six characters. "m2.download-abc123" has such an ending but no leading dot, so it stays.
    const struct {
        const char *name;
        bool stays;
    } files[] = {{"my notes.download", true},
                 {"m.download", true},
                 {"m2.download-abc123", true},
                 {".hills.qvm.download-a1B2c3", false}};
    for (const auto &f : files) std::ofstream(maps + f.name) << "bytes";
    prepareUserFolders(config);
    for (const auto &f : files) {
        EXPECT_EQ(f.stays, Shared::PlatformCommon::fileExists(maps + f.name)) << f.name;
    }
    config.setString("UserData_Root", "", true);
}

// An empty PlayerId counts as missing. The first call makes an id and returns true; the second
// finds it, returns false and changes nothing. The length is 32 hex digits plus 4 dashes, 36, with
// the first dash after 8 digits. The file is read back to show that the id was saved and not just
// kept in memory.
TEST(StartupPlayerId, IsMadeOnceAsALowerCaseUuid) {
    Config &config = ZorvanTest::testGameConfig();
    config.setString("PlayerId", "");
    ASSERT_TRUE(ensurePlayerId(config));
    const std::string id = config.getString("PlayerId");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
    EXPECT_EQ(id[8], '-');
    EXPECT_FALSE(ensurePlayerId(config));
    EXPECT_EQ(config.getString("PlayerId"), id);
    std::ifstream saved(config.getFileName(true));
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(id), std::string::npos);
}

// A first start where the settings cannot be written (here their folder is
// gone; a full disk or a read-only folder alike): the run goes on with an id
// of its own and says that the settings could not be saved.
TEST(StartupPlayerId, ASettingsFileThatCannotBeWrittenLeavesTheRunItsId) {
    TempDir mainFolder;
    // Held by pointer so that the folder can be removed in mid-test, after Config has read its
    // files and before the id is saved.
    std::unique_ptr<TempDir> userFolder = std::make_unique<TempDir>();
    Config config(Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
                  Config::FileNamePair(mainFolder.write("game.ini", "Windowed=true\n"),
                                       userFolder->write("gameuser.ini", "")),
                  Config::FlagPair(true, false), "");
    userFolder.reset();
    testing::internal::CaptureStderr();
    bool made = false;
    EXPECT_NO_THROW(made = ensurePlayerId(config));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(made);
    EXPECT_EQ(36u, config.getString("PlayerId").size());
    EXPECT_NE(std::string::npos, told.find("The settings could not be saved")) << told;
    EXPECT_NE(std::string::npos, told.find(std::strerror(ENOENT))) << "it says why: " << told;
}

// The general log name is empty here, so it becomes the bare folder, and the sound type, which has
// no name of its own, takes the same path. The network name is put behind the folder, while the
// error name stays as written.
TEST(StartupLogSettings, FilesFollowTheLogFolderAndAFolderNameWritesToStandardOutput) {
    using Shared::Util::SystemFlags;
    Config &config = ZorvanTest::testGameConfig();
    TempDir root;
    SystemFlags::init(false);
    // A root without its trailing slash: the names get one.
    std::string bare = root.path();
    while (!bare.empty() && bare.back() == '/') bare.pop_back();
    config.setString("UserData_Root", bare, true);
    config.setBool("DebugMode", true, true);
    config.setBool("DebugNetwork", true, true);
    config.setString("DebugLogFile", "", true);
    config.setString("DebugLogFileNetwork", "net.log", true);
    config.setString("DebugLogFileError", "errors.log", true);
    setupLogging(config, true);
    const std::string folder = bare + "/";
    EXPECT_EQ(SystemFlags::getFlagsForType(SystemFlags::debugSystem).logFilePath, folder);
    EXPECT_EQ(SystemFlags::getFlagsForType(SystemFlags::debugSound).logFilePath, folder);
    EXPECT_EQ(SystemFlags::getFlagsForType(SystemFlags::debugNetwork).logFilePath, folder + "net.log");
    EXPECT_EQ(SystemFlags::getFlagsForType(SystemFlags::debugError).logFilePath, "errors.log");
    EXPECT_TRUE(SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled);
    EXPECT_FALSE(SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled);

    // The general type is on but its name is the folder: its lines reach
    // standard output, and nothing is written into the folder.
    testing::internal::CaptureStdout();
    SystemFlags::handleDebug(SystemFlags::debugSystem, "general line %d\n", 7);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("general line 7"), std::string::npos) << shown;
    EXPECT_TRUE(std::filesystem::is_empty(root.path()));

    // The log flags are static, so setupLogging has to run again after the keys are cleared; until
    // then they would still point into this test's folder.
    for (const char *key : {"DebugMode", "DebugNetwork"}) config.setBool(key, false, true);
    for (const char *key : {"UserData_Root", "DebugLogFileNetwork", "DebugLogFileError"}) config.setString(key, "", true);
    setupLogging(config, true);
}

namespace {

// The game settings of the test's own file, over no user file.
std::unique_ptr<Config> gameSettings(TempDir &folder, const std::string &settings) {
    return std::make_unique<Config>(Config::TypePair(cfgMainGame, cfgUserGame),
                                    Config::FileNamePair(folder.write("game.ini", settings), folder.file("gameuser.ini")),
                                    Config::FlagPair(true, false), "");
}

}  // namespace

TEST(StartupNetworkSettings, DisableUpnpSwitchesTheGatewaySearchOffWhichIsOnByDefault) {
    using Shared::Platform::UPNP_Tools;
    struct Case {
        const char *settings;
        bool searches;
    };
    const Case cases[] = {{"", true}, {"DisableUPNP=false\n", true}, {"DisableUPNP=true\n", false}};
    char program[] = "talvor";
    char *argv[] = {program, nullptr};
    for (const Case &c : cases) {
        TempDir folder;
        const auto config = gameSettings(folder, std::string("Windowed=true\n") + c.settings);
        // Set to the opposite of the expected value, so a pass proves that applyLateSettings wrote
        // the flag, also in the case where the key is absent.
        UPNP_Tools::isUPNP = !c.searches;
        applyLateSettings(1, argv, *config);
        EXPECT_EQ(UPNP_Tools::isUPNP, c.searches) << c.settings;
    }
}

TEST(StartupGraphicsSettings, FontFallbackFamiliesComeFromTheSettingsOrKeepTheirDefault) {
    using Shared::Graphics::Font;
    // A copy taken before any settings are applied. It is both the expected value when the key is
    // absent and the value put back after each case, so one case cannot leak into the next.
    const std::string shipped = Font::fallbackFamilies;
    struct Case {
        const char *settings;
        std::string families;
    };
    const Case cases[] = {{"", shipped},
                          {"FontFallbackFamilies=Noto Sans CJK JP, Droid Sans Fallback\n",
                           "Noto Sans CJK JP, Droid Sans Fallback"}};
    char program[] = "talvor";
    char *argv[] = {program, nullptr};
    for (const Case &c : cases) {
        TempDir folder;
        const auto config = gameSettings(folder, std::string("Windowed=true\nCheckGlCaps=true\n") + c.settings);
        applyGraphicsSettings(1, argv, *config);
        EXPECT_EQ(c.families, Font::fallbackFamilies) << c.settings;
        Font::fallbackFamilies = shipped;
    }
}
