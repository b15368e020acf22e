/*
 * Loads the game settings and the key bindings from the shipped data folder and checks that the
 * program can rely on them. Both are loaded once for the whole suite, after the home folder has
 * been turned to a temporary one, and the tests then only read them. They check where the main and
 * user files lie, that the listed settings can be read as their type without a default, and that
 * no two of the listed actions share a key. A setting or action that is added, renamed or removed
 * has to be followed in the lists and in their expected counts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "global/config.h"
#include "build_paths.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"

using Zorvan::Game::Config;

namespace {

// The slash at the end is needed, because file names are appended to this directly.
const std::string shippedFolder = std::string(ZorvanTest::sourceRootDir()) + "/data/";

// The shipped files read as the game reads them, with a home folder of the
// test's own so that the user files they point at land there.
class ShippedSettings : public testing::Test {
protected:
    // Runs once before the first test of the suite. The environment has to be set before the
    // settings are fetched, since the user files are placed below HOME while loading.
    static void SetUpTestSuite() {
        home = new ZorvanTest::TempDir();
        setenv("HOME", home->path().c_str(), 1);
        // Values from the environment of whoever runs the tests are removed, so that HOME alone is
        // given.
        unsetenv("USERPROFILE");
        unsetenv("RAVAVEZORI");
        game = &Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
                                    Config::FileNamePair("zorvan.ini", "zorvanuser.ini"), Config::FlagPair(true, false),
                                    shippedFolder);
        // The other pair of types gives a second, separate Config with its own two files, but the
        // same data folder and home.
        keys = &Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys),
                                    Config::FileNamePair("zorvankeys.ini", "zorvanuserkeys.ini"),
                                    Config::FlagPair(true, false), shippedFolder);
    }
    static void TearDownTestSuite() {
        // Only the folder belongs to the suite. The two Config pointers are addresses of objects
        // that getInstance handed out by reference, so they must not be deleted.
        delete home;
        home = nullptr;
    }

    static ZorvanTest::TempDir *home;
    static Config *game;
    static Config *keys;
};

ZorvanTest::TempDir *ShippedSettings::home = nullptr;
Config *ShippedSettings::game = nullptr;
Config *ShippedSettings::keys = nullptr;

}  // namespace

TEST_F(ShippedSettings, FilesAreTheShippedOnesAndUserFilesGoBelowHome) {
    EXPECT_EQ(game->getFileName(false), shippedFolder + "zorvan.ini");
    EXPECT_EQ(keys->getFileName(false), shippedFolder + "zorvankeys.ini");
    // The path of the temporary folder already ends with a slash, so the hidden folder's name
    // follows it directly.
    EXPECT_EQ(game->getFileName(true), home->path() + ".zorvan/zorvanuser.ini");
    EXPECT_EQ(keys->getFileName(true), home->path() + ".zorvan/zorvanuserkeys.ini");
    // The test never writes this file into its fresh home, so loading the settings must have
    // created it.
    EXPECT_TRUE(Shared::PlatformCommon::isFileReadable(game->getFileName(true)));
}

TEST_F(ShippedSettings, EveryGameSettingReadWithoutDefaultIsPresentWithItsType) {
    // The three lists are split by the getter that reads the key. A key in the wrong list would be
    // read as the wrong type.
    const char *const boolKeys[] = {"AiRedir",   "AutoTest",  "CheckGlCaps", "FirstTime", "FocusArrows",
                                    "NetworkConsistencyChecks", "PhotoMode", "Textures3D", "Windowed"};
    const char *const intKeys[] = {"AiLog",
                                   "ColorBits",
                                   "ConsoleMaxLines",
                                   "ConsoleMaxLinesStored",
                                   "ConsoleTimeout",
                                   "DepthBits",
                                   "FastSpeedLoops",
                                   "FilterMaxAnisotropy",
                                   "FogOfWarSmoothing",
                                   "FogOfWarSmoothingFrameSkip",
                                   "FontConsoleBaseSize",
                                   "FontDisplayBaseSize",
                                   "FontDisplaySmallBaseSize",
                                   "FontMenuBigBaseSize",
                                   "FontMenuNormalBaseSize",
                                   "FontMenuVeryBigBaseSize",
                                   "FontSizeAdjustment",
                                   "MaxLights",
                                   "ScreenHeight",
                                   "ScreenWidth",
                                   "ShadowFrameSkip",
                                   "ShadowTextureSize",
                                   "SoundStaticBuffers",
                                   "SoundStreamingBuffers",
                                   "SoundVolumeAmbient",
                                   "SoundVolumeFx",
                                   "SoundVolumeMusic",
                                   "StencilBits"};
    const char *const textKeys[] = {"CustomMenuTextColor",
                                    "FactoryGraphics",
                                    "FactorySound",
                                    "Filter",
                                    "FontConsolePostfix",
                                    "FontConsolePrefix",
                                    "FontDisplayPostfix",
                                    "FontDisplayPrefix",
                                    "FontMenuBigPostfix",
                                    "FontMenuBigPrefix",
                                    "FontMenuNormalPostfix",
                                    "FontMenuNormalPrefix",
                                    "InternetGamesBlockScenario",
                                    "IRCChannel",
                                    "IRCNick",
                                    "IRCPassword",
                                    "IRCServer",
                                    "IRCUsername",
                                    "Lang",
                                    "Masterserver",
                                    "ServerIp",
                                    "Shadows",
                                    "TranslationGetURL",
                                    "TranslationGetURLDetails",
                                    "TranslationGetURLFileList",
                                    "TranslationGetURLFileListMapping",
                                    "TranslationGetURLLanguage",
                                    "TranslationGetURLPassword",
                                    "TranslationGetURLUser"};
    // DayTime is counted ahead because it is in none of the lists: it is the one setting read as a
    // float, further down.
    size_t count = 1;  // DayTime
    for (const char *key : boolKeys) {
        // A failure does not end the loop, and the key is printed with it, so one run names every
        // key that is missing or cannot be read.
        EXPECT_NO_THROW(game->getBool(key)) << key;
        ++count;
    }
    for (const char *key : intKeys) {
        EXPECT_NO_THROW(game->getInt(key)) << key;
        ++count;
    }
    for (const char *key : textKeys) {
        EXPECT_NO_THROW(game->getString(key)) << key;
        ++count;
    }
    // 1 + 9 switches + 28 numbers + 29 texts make 67, so an entry lost from a list is noticed
    // although the remaining ones still pass.
    EXPECT_EQ(count, 67u);
    EXPECT_GT(game->getFloat("DayTime"), 0.0f);
    // From here on values are compared as well, so changing one of these defaults in the shipped
    // file means changing it here too.
    EXPECT_EQ(game->getString("Lang"), "english");
    EXPECT_EQ(game->getInt("ShadowTextureSize"), 512);
    EXPECT_EQ(game->getInt("FontConsoleBaseSize"), 18);
    EXPECT_EQ(game->getString("TranslationGetURLUser"), "<none>");
    EXPECT_EQ(game->getString("TranslationGetURLLanguage"), "en");
    // Passwords are the player's to set; none is shipped.
    EXPECT_EQ(game->getString("IRCPassword"), "");
    EXPECT_EQ(game->getString("TranslationGetURLPassword"), "");
}

TEST_F(ShippedSettings, EveryBindingTranslatesToItsOwnKey) {
    // A vector and not a plain array, because the group keys are appended below. The 43 names are
    // counted before that.
    std::vector<std::string> actions = {
        "HotKeyCenterCameraOnSelection", "HotKeyDumpWorldToLog", "HotKeyRotateUnitDuringPlacement",
        "HotKeySelectBuiltBuilding", "HotKeySelectDamagedUnit", "HotKeySelectedUnitsAttack",
        "HotKeySelectedUnitsStop", "HotKeySelectIdleHarvesterUnit", "HotKeySelectStoreUnit", "BookmarkAdd",
        "BookmarkRemove", "CameraFollowSelectedUnit", "CameraModeDown", "CameraModeLeft", "CameraModeRight",
        "CameraModeUp", "CameraRotateDown", "CameraRotateLeft", "CameraRotateRight", "CameraRotateUp",
        "ChangeFontColor", "ChatTeamMode", "ExitKey", "ExtraTeamColorMarker", "FreeCameraMode", "GameSpeedDecrease",
        "GameSpeedIncrease", "PauseGame", "RenderInGamePerformance", "RenderNetworkStatus", "ResetCameraMode",
        "SaveGame", "SetMarker", "ShowFullConsole", "ToggleHealthbars", "ToggleMusic", "TogglePhotoMode",
        "HotKeyShowDebug", "HotKeyToggleOSMouseEnabled", "ReloadINI", "Screenshot", "SwitchLanguage",
        "SaveGUILayout"};
    ASSERT_EQ(actions.size(), 43u);
    // Group numbers run from 1 to 10, which brings the list to 53 actions.
    for (int group = 1; group <= 10; ++group) {
        actions.push_back("GroupUnitsKey" + std::to_string(group));
    }
    // Holds the codes seen so far, across all actions, to find a key that is bound twice.
    std::set<int> codes;
    for (const std::string &action : actions) {
        int code = 0;
        // Stops the test at the first binding that cannot be translated, as its code would still
        // be the 0 from above and the checks after it would say nothing new.
        ASSERT_NO_THROW(code = keys->getSDLKey(action.c_str())) << action;
        EXPECT_GT(code, 0) << action;
        // insert reports false when the code is already in the set. If two actions were both bound
        // to m, the second one would fail here and be named with the code.
        EXPECT_TRUE(codes.insert(code).second) << action << " shares its key " << code;
    }
    // A key that prints a character has that character's code. The tenth group lies on 0, the key
    // after 9 on the number row.
    EXPECT_EQ(keys->getSDLKey("GroupUnitsKey1"), '1');
    EXPECT_EQ(keys->getSDLKey("GroupUnitsKey10"), '0');
    // 27 is the code of the Escape key, which has no printable character to compare with.
    EXPECT_EQ(keys->getSDLKey("ExitKey"), 27);
    // getString gives the binding as it is written in the file, not the translated code.
    EXPECT_EQ(keys->getString("ToggleMusic"), "m");
}
