/*
 * Checks that a game settings record survives being written to a file and read back, and that
 * hand-written files are either completed with defaults or refused without touching the record.
 * Most tests build a record, save it or write a text, load the result and compare fields or bytes.
 * The configuration and the user data root are set up once and shared by the whole suite, so tests
 * that save there use file names of their own. Hand-written files go into a folder that belongs to
 * the single test.
 */
#include "global/game_settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/computer_player_name_prefix.h"
#include "global/config.h"
#include "global/core_data.h"
#include "game_settings_print.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using testing::HasSubstr;
using Zorvan::Game::Config;
using Zorvan::Game::GameSettings;
using Zorvan::Game::GameSettingsFile;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;

namespace {

// The game settings of this test program: the user data root is a folder of
// its own, and the network check switches are off unless a test turns them on.
class GameSettingsFiles : public testing::Test {
protected:
    // Runs once before the first test. The two folders are static locals so that they outlive this
    // function: the configuration and the tests go on using their paths until the program ends.
    static void SetUpTestSuite() {
        static TempDir settingsFolder;
        static TempDir userRoot;
        // Keeps the form with the trailing slash, which userPath needs because it appends the name
        // directly.
        userDataRoot = new std::string(userRoot.path());
        // Without the trailing slash: the user data root gets one added.
        std::string root = userRoot.path();
        root.pop_back();
        // The arguments are evaluated before the call, so game.ini already holds the user data
        // root when the configuration is set up. The tests later reach the same object through
        // getInstance() without arguments.
        Config::getInstance(
            Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
            Config::FileNamePair(settingsFolder.write("game.ini", "UserData_Root=" + root + "\n"),
                                 settingsFolder.file("gameuser.ini")),
            Config::FlagPair(true, false), "");
    }

    // The configuration outlives the single test. A switch left on by one test would add its bit
    // to FlagTypes1 in the loads of later ones.
    void TearDown() override {
        Config::getInstance().setString("EnableNetworkGameSynchChecks", "", true);
        Config::getInstance().setString("EnableNetworkGameSynchMonitor", "", true);
    }

    static std::string userPath(const std::string &name) { return *userDataRoot + name; }

    // The load error of a file holding text, and that the record stayed whole.
    std::string loadErrorOf(const std::string &text) {
        // The full path is used for loading, so the file is not searched for below the user data
        // root. Each call overwrites the text of the one before.
        const std::string path = folder.write("bad.qvg", text);
        GameSettings settings;
        // Recognisable values in a field the file does not carry and in one it does, so a load
        // that stopped halfway with Map already stored would show in the comparison.
        settings.setGameName("untouched");
        settings.setMap("before");
        const GameSettings before = settings;
        // Stays empty if the load raises nothing, and the caller's search for a message then
        // fails. An exception of another type is not caught and fails the test by itself.
        std::string message;
        try {
            GameSettingsFile::loadGameSettingsFromFile(path, settings);
        } catch (const Shared::Platform::talvor_runtime_error &error) {
            message = error.what();
        }
        // EXPECT is required here: the ASSERT macros return without a value and so do not compile
        // in a function that returns a string.
        EXPECT_EQ(settings, before);
        return message;
    }

    // Null until SetUpTestSuite has run; shared by all tests of the suite, unlike folder, which is
    // made anew for each one.
    static std::string *userDataRoot;
    TempDir folder;
};

std::string *GameSettingsFiles::userDataRoot = nullptr;

// The set-up of the committed golden file: four players at start locations 0
// to 3, the closed slots after them.
GameSettings fourPlayerSetup() {
    using namespace Zorvan::Game;
    // Many values here differ from what the reader fills in for a missing key, for example 45 and
    // not 30 for the team switch chance, 25 and not 20 for the frame period, and 7 and not 5 for
    // the fallback multiplier. A key lost on writing therefore breaks the equality. The golden
    // file belongs to these values, so change both together.
    GameSettings settings;
    settings.setDescription("Friday night match");
    settings.setMapFilterIndex(2);
    settings.setMap("twin_rivers");
    settings.setTileset("meadow");
    settings.setTech("corepack");
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    settings.setDefaultVictoryConditions(true);
    settings.setFogOfWar(false);
    settings.setAllowObservers(true);
    settings.setFlagTypes1(flagMapExplored | flagAllowTeamSwitching | flagSharedTeamUnits);
    settings.setEnableObserverModeAtEndGame(true);
    settings.setAiAcceptSwitchTeamPercentChance(45);
    settings.setFallbackCpuMultiplier(7);
    settings.setPathFinderType(1);
    settings.setEnableServerControlledAI(false);
    settings.setNetworkFramePeriod(25);
    settings.setNetworkPauseGameForLaggedClients(true);
    settings.setThisFactionIndex(0);
    settings.setFactionCount(4);
    settings.setNetworkAllowNativeLanguageTechtree(false);

    struct Slot {
        ControlType control;
        int multiplier;
        int team;
        const char *faction;
        const char *name;
        const char *uuid;
    };
    // The closed slots use multiplier index 1, while a missing key reads as 5, so a round trip is
    // equal only if the closed slots are written as well.
    const Slot slots[GameSettings::slotCount] = {
        {ctHuman, 5, 0, "magic", "Alice", "5f1c2b9e-7a41-4c0d-9a63-2e8f0b7d4c11"},
        {ctCpuMega, 10, 1, "tech", "", ""},
        {ctNetwork, 5, 0, "egypt", "", ""},
        {ctCpuEasy, 0, 1, "persian", "", ""},
        {ctClosed, 1, 0, "magic", "", ""},
        {ctClosed, 1, 0, "magic", "", ""},
        {ctClosed, 1, 0, "magic", "", ""},
        {ctClosed, 1, 0, "magic", "", ""},
    };
    for (int i = 0; i < GameSettings::slotCount; ++i) {
        settings.setFactionControl(i, slots[i].control);
        settings.setResourceMultiplierIndex(i, slots[i].multiplier);
        settings.setTeam(i, slots[i].team);
        settings.setFactionTypeName(i, slots[i].faction);
        settings.setNetworkPlayerName(i, slots[i].name);
        settings.setNetworkPlayerUUID(i, slots[i].uuid);
    }
    return settings;
}

// A complete file with every slot closed, for tests that change a few lines.
std::string minimalFile(const std::string &extraLines) {
    // extraLines comes last because a later line wins over an earlier one with the same key:
    // minimalFile("FactionCount=9\n") is read as 9 and not 2. Each extra line needs its own line
    // break. The switches are written both as words and as 1 or 0, so both spellings get read.
    return "Description=d\nMap=m\nTileset=t\nTechTree=tt\nDefaultUnits=false\nDefaultResources=true\n"
           "DefaultVictoryConditions=1\nFogOfWar=true\nEnableObserverModeAtEndGame=0\n"
           "FactionThisFactionIndex=1\nFactionCount=2\n" +
           extraLines;
}

}  // namespace

// ---- Writing and reading back ----

TEST_F(GameSettingsFiles, WrittenFileMatchesTheGoldenFileAndReadsBackEqual) {
    const GameSettings original = fourPlayerSetup();
    GameSettingsFile::saveGameSettingsToFile("setups/four.qvg", original, 3);

    // The folder below the user data root was made for it.
    const std::string written = userPath("setups/four.qvg");
    // Compared byte for byte with a committed file. A round trip alone would still pass if writer
    // and reader changed in the same way, and files saved earlier would then no longer be read.
    EXPECT_EQ(readFileBytes(written),
              readFileBytes(ZorvanTest::testSourceDir() + "/zorvan_game/global/golden/four_player_setup.qvg"));

    // Starts as a default record, so whatever differs from the defaults in the original has to
    // come from the file.
    GameSettings loaded;
    // Found below the user data root under its relative name.
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile("setups/four.qvg", loaded));
    EXPECT_EQ(loaded, original);
}

// The lobbies and the automatic test reach the files through the core data.
TEST_F(GameSettingsFiles, CoreDataReadsAndWritesTheSameFiles) {
    const GameSettings original = fourPlayerSetup();
    // A const reference is enough, as both calls leave the core data unchanged.
    const Zorvan::Game::CoreData &coreData = Zorvan::Game::CoreData::getInstance();
    coreData.saveGameSettingsToFile("lastCustomGameSettings.qvg", original, 3);
    // The text depends on the record and the last argument, so toText is given the same 3 as the
    // save.
    EXPECT_EQ(readFileBytes(userPath("lastCustomGameSettings.qvg")),
              GameSettingsFile::toText(original, 3));
    GameSettings loaded;
    ASSERT_TRUE(coreData.loadGameSettingsFromFile("lastCustomGameSettings.qvg", loaded));
    EXPECT_EQ(loaded, original);
    GameSettings untouched;
    EXPECT_FALSE(coreData.loadGameSettingsFromFile("missing.qvg", untouched));
    EXPECT_EQ(untouched, GameSettings());
}

// The fields set here are not in the file, so loading over a used record must leave them as they
// were. The lobby can thus apply a saved set-up without losing them.
TEST_F(GameSettingsFiles, FieldsTheFileDoesNotCarryKeepTheirValues) {
    GameSettingsFile::saveGameSettingsToFile("keep.qvg", fourPlayerSetup(), 1);

    GameSettings settings;
    settings.setGameName("my game");
    settings.setScenario("storm");
    settings.setNetworkPlayerPlatform(3, "Linux-X64");
    settings.setNetworkPlayerLanguages(2, "deutsch");
    settings.setTechCRC(77);
    settings.setFactionCRCList({{"magic", 5u}});
    settings.setGameUUID("u-1");
    const GameSettings before = settings;
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile("keep.qvg", settings));

    // Shows that the load really took place; without it the kept values below would prove nothing.
    EXPECT_EQ(settings.getMap(), "twin_rivers");
    EXPECT_EQ(settings.getGameName(), before.getGameName());
    EXPECT_EQ(settings.getScenario(), before.getScenario());
    EXPECT_EQ(settings.getNetworkPlayerPlatform(3), "Linux-X64");
    EXPECT_EQ(settings.getNetworkPlayerLanguages(2), "deutsch");
    EXPECT_EQ(settings.getTechCRC(), 77u);
    EXPECT_EQ(settings.getFactionCRCList(), before.getFactionCRCList());
    EXPECT_EQ(settings.getGameUUID(), "u-1");
}

// The file numbers its slots by start location and not by the slot of the record. After loading,
// slot and start location are the same number, so a moved record does not come back equal and is
// checked field by field.
TEST_F(GameSettingsFiles, SlotsComeBackAtTheirStartLocations) {
    GameSettings original = fourPlayerSetup();
    // Alice (slot 0) starts at location 3, the easy computer (slot 3) at 0.
    original.setStartLocationIndex(0, 3);
    original.setStartLocationIndex(3, 0);
    GameSettingsFile::saveGameSettingsToFile("moved.qvg", original, 0);
    // The human player of slot 0 is written under index 3, its start location; 7 is the number of
    // ctHuman. The leading line break makes sure that the key starts its line.
    EXPECT_THAT(readFileBytes(userPath("moved.qvg")), HasSubstr("\nFactionControlForIndex3=7\n"));

    GameSettings loaded;
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile("moved.qvg", loaded));
    EXPECT_EQ(loaded.getFactionControl(3), Zorvan::Game::ctHuman);
    EXPECT_EQ(loaded.getNetworkPlayerName(3), "Alice");
    EXPECT_EQ(loaded.getFactionTypeName(3), "magic");
    EXPECT_EQ(loaded.getTeam(3), 0);
    EXPECT_EQ(loaded.getStartLocationIndex(3), 3);
    // The other half of the swap: the easy computer moves from slot 3 to 0 and takes its faction
    // and its team 1 along.
    EXPECT_EQ(loaded.getFactionControl(0), Zorvan::Game::ctCpuEasy);
    EXPECT_EQ(loaded.getFactionTypeName(0), "persian");
    EXPECT_EQ(loaded.getTeam(0), 1);
    EXPECT_EQ(loaded.getStartLocationIndex(0), 0);
}

TEST_F(GameSettingsFiles, NameOfASlotTheComputerTookOverIsWrittenWithThePrefix) {
    GameSettings settings = fourPlayerSetup();
    settings.setNetworkPlayerName(1, "Bob");
    // The name and the disconnected status on a computer slot together describe a player whose
    // place was taken over.
    settings.setNetworkPlayerStatuses(1, Zorvan::Game::npstDisconnected);
    // The prefix is not part of the record, so it has to be set before toText builds the text. It
    // is changed again straight after, ahead of the check, to keep it from reaching other tests.
    Zorvan::Game::setComputerPlayerNamePrefix("*AI* ");
    const std::string text = GameSettingsFile::toText(settings, 0);
    Zorvan::Game::setComputerPlayerNamePrefix("");
    EXPECT_THAT(text, HasSubstr("\nFactionPlayerNameForIndex1=*AI* Bob\n"));
}

TEST_F(GameSettingsFiles, LineBreaksInTextsCannotAddKeys) {
    GameSettings settings = fourPlayerSetup();
    // Each line break character becomes one space: \n gives one, \r\n gives two, hence the double
    // space in the expected text. Were they written as they are, the rest would be read as the
    // keys Map and FactionCount.
    settings.setDescription("fun\nMap=elsewhere\r\nFactionCount=8");
    GameSettingsFile::saveGameSettingsToFile("lines.qvg", settings, 0);

    GameSettings loaded;
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile("lines.qvg", loaded));
    EXPECT_EQ(loaded.getMap(), "twin_rivers");
    EXPECT_EQ(loaded.getFactionCount(), 4);
    EXPECT_EQ(loaded.getDescription(), "fun Map=elsewhere  FactionCount=8");
}

// ---- Reading hand-made files ----

TEST_F(GameSettingsFiles, MissingOptionalKeysTakeTheFileDefaults) {
    // Each value set here differs from the file's default, so the checks can tell a default that
    // was applied from a field left alone: the path finder goes from 3 to 0, the fallback
    // multiplier from 1 to 5.
    GameSettings settings;
    settings.setAllowObservers(true);
    settings.setPathFinderType(3);
    settings.setFallbackCpuMultiplier(1);
    settings.setResourceMultiplierIndex(4, 1);
    const std::string path = folder.write("defaults.qvg", minimalFile(""));
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile(path, settings));

    EXPECT_FALSE(settings.getAllowObservers());
    EXPECT_EQ(settings.getPathFinderType(), 0);
    EXPECT_TRUE(settings.getEnableServerControlledAI());
    EXPECT_EQ(settings.getFallbackCpuMultiplier(), 5);
    EXPECT_EQ(settings.getResourceMultiplierIndex(4), 5);
    EXPECT_EQ(settings.getAiAcceptSwitchTeamPercentChance(), 30);
    EXPECT_EQ(settings.getNetworkFramePeriod(), 20);
    EXPECT_FALSE(settings.getNetworkAllowNativeLanguageTechtree());
    EXPECT_EQ(settings.getFactionTypeName(4), "?");
    // A missing start location is the slot's own index, so it differs from slot to slot.
    EXPECT_EQ(settings.getStartLocationIndex(6), 6);
    EXPECT_FALSE(settings.getDefaultUnits());
    EXPECT_TRUE(settings.getDefaultResources());
    EXPECT_EQ(settings.getThisFactionIndex(), 1);
}

TEST_F(GameSettingsFiles, UnassignedNetworkSlotOpensAndOnlyHumansKeepNames) {
    // Three control numbers, each with a name: 6 is opened as a network slot and loses Carol, 7 is
    // a human and keeps Dave, 2 loses Eve.
    const std::string path = folder.write(
        "slots.qvg", minimalFile("FactionControlForIndex3=6\nFactionPlayerNameForIndex3=Carol\n"
                                 "FactionControlForIndex5=7\nFactionPlayerNameForIndex5=Dave\n"
                                 "FactionControlForIndex6=2\nFactionPlayerNameForIndex6=Eve\n"));
    GameSettings settings;
    // An old name in the slot shows that the load clears it, and does not merely skip the name in
    // the file.
    settings.setNetworkPlayerName(6, "old");
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile(path, settings));

    EXPECT_EQ(settings.getFactionControl(3), Zorvan::Game::ctNetwork);
    EXPECT_EQ(settings.getNetworkPlayerName(3), "");
    EXPECT_EQ(settings.getNetworkPlayerName(5), "Dave");
    EXPECT_EQ(settings.getNetworkPlayerName(6), "");
}

TEST_F(GameSettingsFiles, NetworkCheckBitsFollowThisInstallation) {
    // 17 is 16 + 1. With the switches off, the 16 is dropped on loading and the 1 stays.
    const std::string path = folder.write("flags.qvg", minimalFile("FlagTypes1=17\n"));
    GameSettings settings;
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile(path, settings));
    EXPECT_EQ(settings.getFlagTypes1(), 1u);

    Config::getInstance().setString("EnableNetworkGameSynchChecks", "true", true);
    // The same file again, so the different result comes from the configuration alone. The bit is
    // added on loading whatever the saved flags say.
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile(path, settings));
    EXPECT_EQ(settings.getFlagTypes1(), 1u | Zorvan::Game::flagNetworkSynchChecks);
}

// A missing file is an ordinary answer, false, while a file that exists but cannot be accepted
// raises an error.
TEST_F(GameSettingsFiles, MissingFileGivesFalseAndLeavesTheRecord) {
    GameSettings settings;
    settings.setMap("kept");
    EXPECT_FALSE(GameSettingsFile::loadGameSettingsFromFile("no/such/setup.qvg", settings));
    EXPECT_EQ(settings.getMap(), "kept");
}

TEST_F(GameSettingsFiles, BadFilesAreRefusedWithAClearError) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string fog = "FogOfWar=true\n";
    std::string noDescription = minimalFile("");
    // Cuts everything up to and including the first line break, which removes the Description
    // because minimalFile puts it first.
    noDescription.erase(0, noDescription.find('\n') + 1);
    std::string fogYes = minimalFile("");
    // The line is replaced in place, so the key stays present and only its value is bad: yes is
    // refused where true, false, 1 and 0 are read.
    fogYes.replace(fogYes.find(fog), fog.size(), "FogOfWar=yes\n");
    // The numbers lie outside their range on either side, such as 8 and -1 for the faction index.
    // The last three are names that would lead out of their folder: a climbing path, an absolute
    // one and a bare parent folder. The expected text is a part of the message, enough to tell
    // which key was refused.
    const std::vector<Case> cases = {
        {noDescription, "Description"},
        {fogYes, "FogOfWar"},
        {minimalFile("FactionThisFactionIndex=8\n"), "Invalid FactionThisFactionIndex = 8"},
        {minimalFile("FactionThisFactionIndex=-1\n"), "Invalid FactionThisFactionIndex = -1"},
        {minimalFile("FactionCount=9\n"), "Invalid FactionCount = 9"},
        {minimalFile("FactionCount=-3\n"), "Invalid FactionCount = -3"},
        {minimalFile("FactionControlForIndex2=12\n"), "Invalid FactionControlForIndex2 = 12"},
        {minimalFile("FactionStartLocationForIndex4=8\n"), "Invalid FactionStartLocationForIndex4 = 8"},
        {minimalFile("FactionStartLocationForIndex1=-1\n"), "Invalid FactionStartLocationForIndex1 = -1"},
        {minimalFile("Map=../../../etc/passwd\n"), "Invalid map name"},
        {minimalFile("TechTree=/usr/share\n"), "Invalid tech tree name"},
        {minimalFile("FactionTypeNameForIndex2=..\n"), "Invalid faction name"},
    };
    // loadErrorOf also checks that the record stayed whole, so each case covers both the message
    // and the untouched settings.
    for (const Case &testCase : cases) {
        EXPECT_THAT(loadErrorOf(testCase.text), HasSubstr(testCase.message)) << testCase.text;
    }
}

// ---- Failed saves ----

TEST_F(GameSettingsFiles, FailedSaveRaisesAndLeavesNoTemporaryFile) {
    // A folder stands where the file should go, so the new file cannot replace it.
    std::filesystem::create_directories(userPath("blocked.qvg"));
    // The folder and the file made by this test stay in the shared user data root, so other tests
    // must not save under these names.
    EXPECT_THROW(GameSettingsFile::saveGameSettingsToFile("blocked.qvg", fourPlayerSetup(), 0),
                 Shared::Platform::talvor_runtime_error);
    // A file stands where the folder should go.
    std::ofstream(userPath("notafolder")) << "x";
    EXPECT_THROW(GameSettingsFile::saveGameSettingsToFile("notafolder/x.qvg", fourPlayerSetup(), 0),
                 Shared::Platform::talvor_runtime_error);

    // Looks at the top level of the root, where both failed saves were aimed; the iterator does
    // not go into subfolders. EXPECT lets it report each leftover and not just the first.
    for (const auto &entry : std::filesystem::directory_iterator(*userDataRoot)) {
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
    }
}

TEST_F(GameSettingsFiles, SaveReplacesAnOlderFileWhole) {
    GameSettingsFile::saveGameSettingsToFile("again.qvg", fourPlayerSetup(), 0);
    GameSettings smaller;
    smaller.setMap("tiny");
    GameSettingsFile::saveGameSettingsToFile("again.qvg", smaller, 0);
    // Starts from the four-player record, so the map tiny can only come from the file.
    GameSettings loaded = fourPlayerSetup();
    ASSERT_TRUE(GameSettingsFile::loadGameSettingsFromFile("again.qvg", loaded));
    EXPECT_EQ(loaded.getMap(), "tiny");
    // The byte comparison shows that no part of the first, four-player text is left behind the
    // second one.
    EXPECT_EQ(readFileBytes(userPath("again.qvg")), GameSettingsFile::toText(smaller, 0));
}
