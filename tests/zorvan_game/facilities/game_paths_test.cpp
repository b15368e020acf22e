/*
 * Checks how the game picks folders for reading and writing and for its core data. The first
 * fixture fills the shared path cache and an environment variable, then reads the path for a kind
 * of file. The second builds three folders with overlapping files and switches the user root and
 * the mod on one after the other, so that each step shows which folder wins. Cache, environment
 * and configuration belong to the process, so each fixture resets what it changed in TearDown.
 */
#include "facilities/game_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "global/config.h"
#include "platform/common/cache_manager.h"
#include "temp_dir.h"

using Zorvan::Game::Config;
using Zorvan::Game::getGameCustomCoreDataPath;
using Zorvan::Game::getGameReadWritePath;
using ZorvanTest::TempDir;

namespace {

typedef std::map<std::string, std::string> PathCache;

PathCache &pathCache() {
    // Returned by reference: what a test stores here is what getGameReadWritePath finds.
    return Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>("pathCache_");
}

// Both statics are set up on the first call only, the folder first, because the file names handed
// to Config lie in it. Later calls return the same configuration.
Config &gameConfig() {
    static TempDir folder;
    static Config &config = Config::getInstance(
        Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
        Config::FileNamePair(folder.write("game.ini", "Lang=english\n"), folder.file("user.ini")),
        Config::FlagPair(true, false), "");
    return config;
}

class ReadWritePath : public testing::Test {
protected:
    void TearDown() override {
        pathCache().clear();
        unsetenv("RAVAVEZORI");
    }
};

// A user data root and a mod folder, each holding some files, beside a base
// folder that holds every file.
class CoreDataPath : public testing::Test {
protected:
    // Three kinds of file result: all.txt lies in all three folders, user_and_base.txt in two,
    // base_only.txt in one. The tests read the search order from which copy is named.
    void SetUp() override {
        gameConfig();
        base.write("data/all.txt", "base");
        base.write("data/base_only.txt", "base");
        user.write("data/all.txt", "user");
        user.write("data/user_and_base.txt", "user");
        mod.write("data/all.txt", "mod");
    }
    // An empty value switches the user root and the mod off again, so the next test starts with
    // the base folder alone.
    void TearDown() override {
        gameConfig().setString("UserData_Root", "", true);
        Config::setRuntimeValue("current_mod_name", "");
    }
    void useUserRoot() { gameConfig().setString("UserData_Root", user.path(), true); }
    void useMod() {
        std::string folder = mod.path();
        // TempDir paths end in a slash. Without it, the expected mod.path() + "data/all.txt" shows
        // that the lookup adds the slash itself.
        folder.pop_back();  // a folder given without its slash
        Config::setRuntimeValue("current_mod_name", folder);
    }

    TempDir base, user, mod;
};

}  // namespace

// "/srv/zorvan" gains a slash, while "C:\\zorvan\\" stays as it is, because a backslash counts as
// a separator too.
TEST_F(ReadWritePath, CachedPathGetsSlashUnlessItEndsInASeparator) {
    const struct {
        const char *cached;
        const char *expected;
    } cases[] = {{"/srv/zorvan", "/srv/zorvan/"}, {"/srv/zorvan/", "/srv/zorvan/"}, {"C:\\zorvan\\", "C:\\zorvan\\"}};
    for (const auto &entry : cases) {
        pathCache()["logs"] = entry.cached;
        EXPECT_EQ(getGameReadWritePath("logs"), entry.expected) << entry.cached;
    }
}

TEST_F(ReadWritePath, EnvironmentVariableServesUnknownKindsAndTheEmptyKind) {
    // Only "data" is cached, so "" and "ini" have nothing recorded and give an empty path until
    // the variable is set.
    pathCache()["data"] = "/cached/";
    EXPECT_EQ(getGameReadWritePath(""), "");
    EXPECT_EQ(getGameReadWritePath("ini"), "");

    setenv("RAVAVEZORI", "/home/p/zorvan", 1);
    EXPECT_EQ(getGameReadWritePath(""), "/home/p/zorvan/");
    EXPECT_EQ(getGameReadWritePath("ini"), "/home/p/zorvan/");
    // A recorded path that is not empty wins over the environment variable.
    EXPECT_EQ(getGameReadWritePath("data"), "/cached/");
    // A kind recorded with an empty path falls back too.
    pathCache()["logs"] = "";
    EXPECT_EQ(getGameReadWritePath("logs"), "/home/p/zorvan/");
}

TEST_F(CoreDataPath, ModThenUserRootThenBasePath) {
    std::string basePath = base.path();
    basePath.pop_back();
    EXPECT_EQ(getGameCustomCoreDataPath(basePath, "data/all.txt"), base.path() + "data/all.txt");
    useUserRoot();
    EXPECT_EQ(getGameCustomCoreDataPath(basePath, "data/all.txt"), user.path() + "data/all.txt");
    EXPECT_EQ(getGameCustomCoreDataPath(basePath, "data/user_and_base.txt"), user.path() + "data/user_and_base.txt");
    useMod();
    EXPECT_EQ(getGameCustomCoreDataPath(basePath, "data/all.txt"), mod.path() + "data/all.txt");
    EXPECT_EQ(getGameCustomCoreDataPath(basePath, "data/user_and_base.txt"), user.path() + "data/user_and_base.txt");
    // Only under the base path: the base path, even with both others set.
    EXPECT_EQ(getGameCustomCoreDataPath(basePath, "data/base_only.txt"), base.path() + "data/base_only.txt");
    // Found nowhere: the base path, untested.
    EXPECT_EQ(getGameCustomCoreDataPath(basePath, "data/none.txt"), base.path() + "data/none.txt");
    // With an empty base the file name comes back alone, with no slash in front that would make it
    // absolute.
    EXPECT_EQ(getGameCustomCoreDataPath("", "data/none.txt"), "data/none.txt");
}

// With no file name to look for, the answer is the folder itself: the mod if set, else the user
// root, else the base.
TEST_F(CoreDataPath, EmptyFileNameNamesTheFirstFolderSet) {
    EXPECT_EQ(getGameCustomCoreDataPath(base.path(), ""), base.path());
    useUserRoot();
    EXPECT_EQ(getGameCustomCoreDataPath(base.path(), ""), user.path());
    useMod();
    EXPECT_EQ(getGameCustomCoreDataPath(base.path(), ""), mod.path());
}
