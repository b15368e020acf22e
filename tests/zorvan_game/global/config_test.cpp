/*
 * Checks how Config layers its values (temporary over user over main), finds and writes its files,
 * translates key names and resolves content folders. Most tests build a Config of their own over
 * two files in a temporary folder, so they can rewrite, reload and save without touching each
 * other. Key binding files and content folders depend on the process-wide game object instead,
 * which gameConfig creates on first use. Tests that change that object, the path cache or other
 * process-wide state put it back before they end.
 */
#include "global/config.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "facilities/game_paths.h"
#include "platform/common/cache_manager.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/system_flags.h"

using testing::HasSubstr;
using Zorvan::Game::Config;
using ZorvanTest::readFileBytes;
using ZorvanTest::TempDir;

namespace {

// In each pair the main file comes first and the user file second, the same order as in
// FileNamePair and FlagPair.
const Config::TypePair gameTypes(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame);
const Config::TypePair keyTypes(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys);
// The main file must exist, or construction throws; the user file may be missing and is then
// created.
const Config::FlagPair mainRequired(true, false);

// Gives only the read, write and execute bits, without the file type. A file that cannot be
// examined gives 0, which fails a comparison with 0600 instead of passing unnoticed.
mode_t permissionsOf(const std::string &path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 0777;
}

// A settings pair in a folder of its own, read the way the game reads its files.
class ConfigFiles : public testing::Test {
protected:
    // An empty userText leaves the user file unwritten, so the constructor meets a missing one,
    // while userPath is set either way. Another call in the same test writes main.ini anew.
    std::unique_ptr<Config> make(const std::string &mainText, const std::string &userText) {
        mainPath = folder.write("main.ini", mainText);
        userPath = folder.file("user.ini");
        if (!userText.empty()) {
            folder.write("user.ini", userText);
        }
        return std::unique_ptr<Config>(
            new Config(gameTypes, Config::FileNamePair(mainPath, userPath), mainRequired, ""));
    }

    TempDir folder;
    std::string mainPath;
    std::string userPath;
};

// The process-wide game object, over files that live as long as this program.
Config &gameConfig() {
    // Both statics are set up once, in this order: the folder must exist before its files are
    // named to getInstance. Later calls return the same object.
    static TempDir gameFolder;
    static Config &config = Config::getInstance(
        gameTypes,
        Config::FileNamePair(gameFolder.write("game.ini", "Windowed=true\n"), gameFolder.file("gameuser.ini")),
        mainRequired, "");
    return config;
}

// Sets a temporary value of the game object for one test; an empty temporary
// value counts as absent, which undoes it.
class TemporaryGameValue {
public:
    // The object must live as long as the value is needed: the destructor clears it, also when a
    // failed ASSERT leaves the test early.
    TemporaryGameValue(const std::string &key, const std::string &value) : key(key) {
        gameConfig().setString(key, value, true);
    }
    ~TemporaryGameValue() { gameConfig().setString(key, "", true); }

private:
    std::string key;
};

// Puts the data folder into the process-wide path cache, from which the content lookups take it.
// The entry outlasts the test, so the caller has to set it back.
void setCachedDataPath(const std::string &path) {
    typedef std::map<std::string, std::string> PathCache;
    Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(Zorvan::Game::gamePathCacheKey)["data"] = path;
}

}  // namespace

// ---- Which value a read takes ----

TEST_F(ConfigFiles, TemporaryThenUserThenMainValueWins) {
    // Each key is present in one layer more than the one before, so each read shows which layer
    // wins.
    std::unique_ptr<Config> config = make("OnlyMain=main\nInUser=main\nInAll=main\n", "InUser=user\nInAll=user\n");
    config->setString("InAll", "temporary", true);

    EXPECT_EQ(config->getString("OnlyMain"), "main");
    EXPECT_EQ(config->getString("InUser"), "user");
    EXPECT_EQ(config->getString("InAll"), "temporary");
}

TEST_F(ConfigFiles, EmptyValueCountsAsAbsent) {
    std::unique_ptr<Config> config = make("Volume=80\nName=main\n", "Volume=\nName=\n");
    // Name is now empty in both the temporary and the user set, so the read passes two layers
    // before it finds main.
    config->setString("Name", "", true);

    EXPECT_EQ(config->getInt("Volume"), 80);
    EXPECT_EQ(config->getString("Name"), "main");
    // Absent from every set: the read's default applies.
    EXPECT_EQ(config->getInt("Missing", "7"), 7);
}

TEST_F(ConfigFiles, TypedReadsConvertTheChosenValue) {
    std::unique_ptr<Config> config = make("Flag=false\nSpeed=1.5\nCount=3\n", "Flag=true\n");
    // The user's true is converted, not the main file's false: the layer is chosen first, the type
    // applied after.
    EXPECT_TRUE(config->getBool("Flag"));
    EXPECT_FLOAT_EQ(config->getFloat("Speed"), 1.5f);
    EXPECT_EQ(config->getInt(std::string("Count")), 3);
}

TEST_F(ConfigFiles, KeyWithoutDefaultFoundNowhereNamesKeyAndMainFile) {
    // Windowed is there but empty, and the key asked for merely begins with it, so neither may
    // satisfy the read.
    std::unique_ptr<Config> config = make("Windowed=\n", "Windowed=\n");
    try {
        config->getString("Windowed2");
        FAIL() << "missing key was read";
    } catch (const std::runtime_error &error) {
        // The message names the main file although the user file was searched too.
        EXPECT_THAT(error.what(), HasSubstr("Value not found in propertyMap: Windowed2, loaded from: " + mainPath));
    }
    EXPECT_THROW(config->getBool("Windowed2"), std::runtime_error);
    EXPECT_THROW(config->getInt("Windowed2"), std::runtime_error);
    EXPECT_THROW(config->getFloat("Windowed2"), std::runtime_error);
}

TEST_F(ConfigFiles, SettersWriteUserSetAndTemporaryValuesSurviveReload) {
    std::unique_ptr<Config> config = make("Shadows=Disabled2\nFx=10\n", "");
    config->setString("Shadows", "Projected");
    config->setInt("Fx", 55, true);
    EXPECT_EQ(config->getString("Shadows"), "Projected");

    // Saving comes before the reload because the reload reads the files again: Projected returns
    // from the user file, while the temporary 55 was never in a file and has to survive in memory.
    config->save();
    folder.write("main.ini", "Shadows=Disabled2\nFx=10\nAdded=yes\n");
    config->reload();

    EXPECT_EQ(config->getString("Added"), "yes");
    EXPECT_EQ(config->getString("Shadows"), "Projected");
    EXPECT_EQ(config->getInt("Fx"), 55);
}

// Readers keep what they read while the count stays: every road by which a
// value may change moves it, and reads leave it.
TEST_F(ConfigFiles, EveryChangeOfTheValuesGrowsTheChangeCountAndReadsLeaveIt) {
    std::unique_ptr<Config> config = make("Flag=false\n", "");
    std::unique_ptr<Config> another;
    // The changes run in this order on one object, except the last, which builds a second Config:
    // the count belongs to the class, so a new object moves it too.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"setBool", [&] { config->setBool("Flag", true); }},
        {"setBool temporary", [&] { config->setBool("Flag", false, true); }},
        {"setInt", [&] { config->setInt("Count", 2); }},
        {"setFloat", [&] { config->setFloat("Speed", 1.5f, true); }},
        {"setString", [&] { config->setString("Name", "x"); }},
        {"setUserEntries", [&] { config->setUserEntries({{"Flag", "true"}}); }},
        {"reload", [&] { config->reload(); }},
        {"a new object", [&] { another = make("Flag=true\n", ""); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.first);
        const uint64_t before = Config::getChangeCount();
        change.second();
        // Only growth is required, not a step of one, so a change may count several times inside.
        EXPECT_GT(Config::getChangeCount(), before);
    }
    const uint64_t before = Config::getChangeCount();
    config->getBool("Flag");
    // The default keeps this read from throwing if Name is no longer set after the reload.
    config->getString("Name", "");
    EXPECT_EQ(before, Config::getChangeCount());
}

// The main file's order leads and its keys keep their places with the user's values; D, known only
// to the user file, is appended. The user file's own order of C, D, A does not move A or C.
TEST_F(ConfigFiles, MergedEntriesLayUserValuesOverMainInFileOrder) {
    std::unique_ptr<Config> config = make("A=1\nB=2\nC=3\n", "C=30\nD=40\nA=10\n");
    const Config::EntryList expected = {{"A", "10"}, {"B", "2"}, {"C", "30"}, {"D", "40"}};
    EXPECT_EQ(config->getMergedProperties(), expected);
    const Config::EntryList mainOnly = {{"A", "1"}, {"B", "2"}, {"C", "3"}};
    EXPECT_EQ(config->getMainEntries(), mainOnly);
}

// ---- Finding the files ----

TEST_F(ConfigFiles, MissingMainFileRaisesLoadError) {
    try {
        Config config(gameTypes, Config::FileNamePair(folder.file("none.ini"), folder.file("user.ini")), mainRequired,
                      "");
        FAIL() << "a missing main file was accepted";
    } catch (const std::exception &error) {
        EXPECT_THAT(error.what(), HasSubstr("File NOT FOUND, can't open file: [" + folder.file("none.ini") + "]"));
    }
}

TEST_F(ConfigFiles, PlatformMainFileInPreferredFolderWinsAndUserFileSitsBesideIt) {
    folder.write("zorvan.ini", "Which=plain\n");
    folder.write("windows_zorvan.ini", "Which=platform\n");
    // Plain names are looked up in the preferred folder. Both main files exist there, so the
    // prefixed one wins by rank and not for want of the other; the user file keeps its unprefixed
    // name.
    Config config(gameTypes, Config::FileNamePair("zorvan.ini", "zorvanuser.ini"), mainRequired, folder.path());

    EXPECT_EQ(config.getString("Which"), "platform");
    EXPECT_EQ(config.getFileName(false), folder.file("windows_zorvan.ini"));
    EXPECT_EQ(config.getFileName(true), folder.file("zorvanuser.ini"));
}

TEST_F(ConfigFiles, UserDataRootPlacesUserFileWithOrWithoutTrailingSlash) {
    const std::string root = folder.path() + "u/data";
    // The place of the user file is settled during construction, so each main text needs a new
    // Config.
    auto userFileFor = [this](const std::string &mainText) {
        const std::string main = folder.write("main.ini", mainText);
        return Config(gameTypes, Config::FileNamePair(main, "user.ini"), mainRequired, "").getFileName(true);
    };
    EXPECT_EQ(userFileFor("UserData_Root=" + root + "\n"), root + "/user.ini");
    // Root values with and without a closing slash lead to the same path, with a single slash
    // before the file name.
    EXPECT_EQ(userFileFor("UserData_Root=" + root + "/\n"), root + "/user.ini");
    EXPECT_EQ(userFileFor("UserOverrideFile=" + folder.path() + "o\n"), folder.path() + "o/user.ini");
    // An empty root counts as absent and the override folder is taken.
    EXPECT_EQ(userFileFor("UserData_Root=\nUserOverrideFile=" + folder.path() + "o\n"), folder.path() + "o/user.ini");
}

TEST(ConfigKeys, KeyBindingUserFileFollowsTheGameUserDataRoot) {
    TempDir folder;
    // This must be set before keys is built: keys.ini names no root, so the folder can only come
    // from the game object.
    TemporaryGameValue root("UserData_Root", folder.path() + "profile");
    Config keys(keyTypes, Config::FileNamePair(folder.write("keys.ini", "ExitKey=vkEscape\n"), "userkeys.ini"),
                mainRequired, "");

    EXPECT_EQ(keys.getFileName(true), folder.path() + "profile/userkeys.ini");
    // The profile folder did not exist before; construction made it along with the user file.
    EXPECT_TRUE(Shared::PlatformCommon::isFileReadable(folder.path() + "profile/userkeys.ini"));
    EXPECT_EQ(keys.getSDLKey("ExitKey"), 27);
}

TEST(ConfigInstances, OnlyTheFirstTypeChoosesTheObject) {
    // The object has to exist first, since the call below passes no file names. Comparing
    // addresses shows that a different second type still gives the same object.
    Config &game = gameConfig();
    EXPECT_EQ(&Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainGame, static_cast<Zorvan::Game::ConfigType>(5))),
              &game);
    EXPECT_TRUE(Config::getInstance().getBool("Windowed"));
}

// ---- Saving ----

TEST_F(ConfigFiles, MissingUserFileIsCreatedForItsOwnerOnly) {
    std::unique_ptr<Config> config = make("IRCPassword=\n", "");
    // No user file was written by make, so the constructor itself must have created it, before any
    // save.
    ASSERT_TRUE(Shared::PlatformCommon::isFileReadable(userPath));
    EXPECT_EQ(permissionsOf(userPath), 0600u);

    // Saving may write only the user file; comparing the bytes shows that the main file, which
    // holds the same key, stays as it was.
    const std::string mainBefore = readFileBytes(mainPath);
    config->setString("IRCPassword", "s3cret");
    config->setString("Temporary", "kept out", true);
    config->save();

    EXPECT_EQ(readFileBytes(mainPath), mainBefore);
    EXPECT_THAT(readFileBytes(userPath), HasSubstr("IRCPassword=s3cret\n"));
    EXPECT_THAT(readFileBytes(userPath), testing::Not(HasSubstr("Temporary")));
    EXPECT_EQ(permissionsOf(userPath), 0600u);
}

TEST_F(ConfigFiles, SaveMakesAnOpenUserFilePrivate) {
    std::unique_ptr<Config> config = make("Lang=english\n", "Lang=english\n");
    // The file is opened to group and others first, so the 0600 below can only come from the save.
    ASSERT_EQ(chmod(userPath.c_str(), 0644), 0);
    config->setString("Lang", "deutsch");
    config->save();
    EXPECT_EQ(permissionsOf(userPath), 0600u);
    // A fresh object reads from disk, which proves the value was written and not just kept in
    // memory.
    EXPECT_EQ(Config(gameTypes, Config::FileNamePair(mainPath, userPath), mainRequired, "").getString("Lang"),
              "deutsch");
}

TEST_F(ConfigFiles, FailedSaveIsReportedAndKeepsTheOldFile) {
    std::unique_ptr<Config> config = make("Lang=english\n", "Lang=english\n");
    const std::string before = readFileBytes(userPath);
    // 4096 characters are far more than the 64 bytes allowed below, so the write cannot finish.
    config->setString("Lang", std::string(4096, 'x'));

    // A file-size limit makes the write itself fail, whoever runs the test.
    struct rlimit original;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // turns into a failed write that save can report, so this has to come before the limit is set.
    void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = original;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The outcome is noted and checked after the limit is lifted, because the limit holds for the
    // whole process, including files the test program itself may write.
    bool raised = false;
    try {
        config->save();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        raised = true;
        EXPECT_THAT(error.what(), HasSubstr(userPath));
    }
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(raised);
    // A save that fails must leave the previous settings complete, not cut off at 64 bytes.
    EXPECT_EQ(readFileBytes(userPath), before);
    // No half-written file or staging folder is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              2);
}

TEST_F(ConfigFiles, SaveToAFolderThatIsGoneIsReported) {
    std::unique_ptr<Config> config = make("Lang=english\n", "");
    // The folder is never created, and save must throw rather than return quietly; the path given
    // here takes the place of the object's own user file.
    EXPECT_THROW(config->save(folder.path() + "gone/user.ini"), Shared::Platform::talvor_runtime_error);
}

TEST_F(ConfigFiles, PasswordsAreNeverPrintedInVerboseMode) {
    // Both switches are process-wide and are turned off again once the output is taken.
    Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugSystem).enabled = true;
    Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED = true;
    testing::internal::CaptureStdout();
    {
        // The object lives inside the captured stretch from construction to destruction, so
        // loading, setting, saving, reloading and reading all have their chance to print a
        // password.
        std::unique_ptr<Config> config =
            make("IRCPassword=mainSecret\nTranslationGetURLPassword=otherSecret\n", "IRCPassword=userSecret\n");
        config->setString("IRCPassword", "newSecret");
        config->save();
        config->reload();
        config->getString("IRCPassword");
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED = false;
    Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugSystem).enabled = false;

    // Shows that verbose output really appeared; with nothing printed, the search for passwords
    // below would pass without proving anything.
    EXPECT_THAT(printed, HasSubstr("About to load"));
    for (const char *secret : {"mainSecret", "otherSecret", "userSecret", "newSecret"}) {
        EXPECT_THAT(printed, testing::Not(HasSubstr(secret)));
    }
    EXPECT_TRUE(Config::isSecretKey("IRCPassword"));
    EXPECT_TRUE(Config::isSecretKey("TranslationGetURLPassword"));
    EXPECT_FALSE(Config::isSecretKey("IRCNick"));
}

// ---- Key names ----

TEST(ConfigKeyNames, TranslateBindingTexts) {
    // A bare number is the code itself, so 1 gives 1, while the quoted '1' is the character with
    // code 49. A name that is neither a vk name nor known to SDL falls back to its first
    // character, as Zzz does to Z; an empty text gives 0.
    const struct {
        const char *text;
        int code;
    } cases[] = {{"97", 97},           {"'a'", 97},           {"a", 97},           {"1", 1},
                 {"'1'", 49},          {"", 0},               {"-", '-'},          {"vkF10", SDLK_F10},
                 {"vkLeft", SDLK_LEFT}, {"vkAdd", '+'},       {"vkSubtract", '-'}, {"vkEscape", 27},
                 {"vkPrint", SDLK_PRINTSCREEN}, {"vkPause", SDLK_PAUSE}, {"Return", SDLK_RETURN},
                 {"Keypad 4", SDLK_KP_4}, {"Zzz", 'Z'}};
    for (const auto &entry : cases) {
        EXPECT_EQ(Config::translateKeyName(entry.text), entry.code) << "[" << entry.text << "]";
    }
}

// An unknown name beginning with vk is refused and does not fall back to its first letter, and a
// text that begins with a digit must be a number to its end.
TEST(ConfigKeyNames, RefuseUnknownVirtualNamesAndBrokenNumbers) {
    try {
        Config::translateKeyName("vkHome");
        FAIL() << "vkHome was translated";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("Unsupported key translation [vkHome]"));
    }
    EXPECT_THROW(Config::translateKeyName("1x"), Shared::Platform::talvor_runtime_error);
}

TEST_F(ConfigFiles, BindingComesFromUserThenMainButNeverTemporary) {
    std::unique_ptr<Config> config = make("PauseGame=p\nSaveGame=vkF11\n", "PauseGame='q'\n");
    // An ordinary read would now return vkF1; the binding skips the temporary set and stays at the
    // main file's F11.
    config->setString("SaveGame", "vkF1", true);
    EXPECT_EQ(config->getSDLKey("PauseGame"), 'q');
    EXPECT_EQ(config->getSDLKey("SaveGame"), SDLK_F11);
    // A binding in neither file throws, unlike one that is present but unreadable.
    EXPECT_THROW(config->getSDLKey("ExitKey"), std::runtime_error);
}

// A name the player wrote that the program does not know: the shipped key,
// told on the error output once however often the binding is read.
TEST_F(ConfigFiles, AnUnreadableUserBindingFallsBackToTheShippedKeyAndIsToldOnce) {
    std::unique_ptr<Config> config =
        make("ExitKey=vkEscape\nPauseGame=p\n", "ExitKey=vkHome\nPauseGame=1x\nOwnKey=vkEnd\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(config->getSDLKey("ExitKey"), 27);
    // The second read must give the same key again without a second message.
    EXPECT_EQ(config->getSDLKey("ExitKey"), 27);
    EXPECT_EQ(config->getSDLKey("PauseGame"), 'p');
    // A key the main file lacks gives SDLK_UNKNOWN instead of an exception, so a bad name in the
    // user file does not stop the caller.
    EXPECT_EQ(config->getSDLKey("OwnKey"), SDLK_UNKNOWN) << "no shipped key to fall back to";
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_THAT(told, HasSubstr("ExitKey=vkHome"));
    EXPECT_THAT(told, HasSubstr("Unsupported key translation [vkHome]"));
    // First and last position being equal means the name occurs once; that it occurs at all is
    // settled by the checks above.
    EXPECT_EQ(told.find("ExitKey"), told.rfind("ExitKey")) << told;
    EXPECT_THAT(told, HasSubstr("PauseGame=1x"));
    EXPECT_EQ(std::string::npos, told.find("Stack Trace")) << told;
}

// ---- Content folders ----

class ConfigContent : public testing::Test {
protected:
    void SetUp() override {
        // The data folder comes from the path cache and the user folder from a temporary value of
        // the game object, so every lookup in these tests stays inside the temporary folder.
        setCachedDataPath(folder.path() + "data/");
        gameConfig().setString("UserData_Root", folder.path() + "user", true);
    }
    // Both settings live longer than the fixture and would otherwise point later tests to this
    // test's folder; an empty temporary value counts as absent.
    void TearDown() override {
        setCachedDataPath("");
        gameConfig().setString("UserData_Root", "", true);
    }

    TempDir folder;
};

TEST_F(ConfigContent, PathListPutsScenarioFolderFirstAndCreatesUserFolders) {
    // Order is rank: the folder of the scenario file, then the shipped data, then the user's. The
    // scenario folder is cut from scenarios/x/x.xml and keeps its closing slash, the other two
    // have none.
    const std::vector<std::string> expected = {"scenarios/x/", folder.path() + "data/maps", folder.path() + "user/maps"};
    EXPECT_EQ(gameConfig().getPathListForType(Zorvan::Game::ptMaps, "scenarios/x/x.xml"), expected);
    // Only maps have been asked for so far, yet all five user folders must exist.
    for (const char *name : {"maps", "scenarios", "techs", "tilesets", "tutorials"}) {
        EXPECT_TRUE(Shared::PlatformCommon::isdir(folder.path() + "user/" + name)) << name;
    }
    const std::vector<std::string> techs = {folder.path() + "data/techs", folder.path() + "user/techs"};
    EXPECT_EQ(gameConfig().getPathListForType(Zorvan::Game::ptTechs), techs);
}

// Within one folder qvm beats xqm, but the folder decides first: old is found as xqm in the data
// folder although the user folder holds a qvm of that name.
TEST_F(ConfigContent, MapPathPrefersEarlierFolderThenQvm) {
    folder.write("data/maps/both.qvm", "q");
    folder.write("data/maps/both.xqm", "x");
    folder.write("data/maps/old.xqm", "x");
    folder.write("user/maps/old.qvm", "q");

    EXPECT_EQ(Config::getMapPath("both"), folder.path() + "data/maps/both.qvm");
    EXPECT_EQ(Config::getMapPath("old"), folder.path() + "data/maps/old.xqm");
    // With false as the last argument a missing map gives an empty path; by default it throws and
    // names map and scenario.
    EXPECT_EQ(Config::getMapPath("none", "", false), "");
    try {
        Config::getMapPath("none", "scen");
        FAIL() << "a missing map was found";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("Map not found [none]\nScenario [scen]"));
    }
}

TEST_F(ConfigContent, MapNamesThatAreNotSingleComponentsAreRefused) {
    // These two files really exist, so ../secret and inner/m are turned down for the form of the
    // name and not because nothing is there.
    folder.write("data/secret.qvm", "q");
    folder.write("data/maps/inner/m.qvm", "q");
    for (const char *name : {"../secret", "inner/m", "inner\\m", "C:m", ""}) {
        EXPECT_EQ(Config::getMapPath(name, "", false), "") << name;
        EXPECT_THROW(Config::getMapPath(name), Shared::Platform::talvor_runtime_error) << name;
    }
}

TEST_F(ConfigContent, ForeignContentPathsMapOntoLocalFolders) {
    folder.write("user/techs/t1/t1.xml", "<tech-tree/>");
    folder.write("data/secret.xml", "<x/>");

    // The part from techs/ on is kept and looked for in the local folders; the user folder holds
    // it here. A path with no local match, or without such a folder in it, comes back unchanged.
    EXPECT_EQ(Config::findLocalDataFile("/other/pc/techs/t1/t1.xml"), folder.path() + "user/techs/t1/t1.xml");
    EXPECT_EQ(Config::findLocalDataFile("/other/pc/techs/t2/t2.xml"), "/other/pc/techs/t2/t2.xml");
    EXPECT_EQ(Config::findLocalDataFile("plain/file.xml"), "plain/file.xml");
    // The part after the marker must not climb out of the local folder.
    EXPECT_EQ(Config::findLocalDataFile("/x/techs/../secret.xml"), "/x/techs/../secret.xml");
}

TEST(ConfigFolders, FindFileInFoldersTakesTheFirstFolderThatHoldsIt) {
    TempDir folder;
    folder.write("b/f.txt", "b");
    folder.write("c/f.txt", "c");
    // The starting text shows that a failed search leaves the result alone, so callers must go by
    // the return value.
    std::string result = "unchanged";
    EXPECT_FALSE(Config::findFileInFolders({folder.path() + "a"}, "f.txt", result));
    EXPECT_EQ(result, "unchanged");
    // Folder a does not exist and is passed over; b and c both hold the file and b comes first. A
    // slash is put in where the folder has none.
    EXPECT_TRUE(Config::findFileInFolders({folder.path() + "a", folder.path() + "b", folder.path() + "c/"}, "f.txt",
                                          result));
    EXPECT_EQ(result, folder.path() + "b/f.txt");
}

// ---- Runtime values ----

TEST(ConfigRuntimeValues, UnsetKeyReadsEmptyAndSetValueStays) {
    // A key that was never set reads as empty and does not throw, unlike a settings key without a
    // default.
    EXPECT_EQ(Config::getRuntimeValue("never_set"), "");
    Config::setRuntimeValue("current_mod_name", "mods/a");
    EXPECT_EQ(Config::getRuntimeValue("current_mod_name"), "mods/a");
    // Runtime values are static and outlast the test, so the name is emptied again for the tests
    // that follow.
    Config::setRuntimeValue("current_mod_name", "");
}
