// What a match reads before it plays: the loading-screen picture chosen from
// the content (scenario, then the local faction, then the tech tree; the
// size nearest the screen), and the content names of the host's settings,
// which become paths only as plain names inside this installation.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "../../data/demo_content_fixture.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "global/metrics.h"
#include "platform/common/cache_manager.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;

namespace {

// A picture of the given size, written by ImageMagick.
void writePicture(const std::string &path, int width, int height) {
    const std::string folder = path.substr(0, path.rfind('/'));
    Shared::PlatformCommon::createDirectoryPaths(folder);
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " xc:steelblue '" + path + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

void writeText(const std::string &path, const std::string &text) {
    Shared::PlatformCommon::createDirectoryPaths(path.substr(0, path.rfind('/')));
    std::ofstream(path) << text;
}

class GameLoadingTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    void SetUp() override {
        techs = withSlash(Config::getInstance().getString("UserData_Root")) + "techs/";
        Config::getInstance().setString("ScreenWidth", "1024", true);
        Config::getInstance().setString("ScreenHeight", "768", true);
    }
    void TearDown() override { Metrics::getInstance().reload(1024, 768); }

    std::string techs;
};

std::string errorOf(const std::function<void()> &body) {
    try {
        body();
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        return error.what();
    }
    return "";
}

}  // namespace

// Two pictures of a faction: the width nearest the screen's wins.
TEST_F(GameLoadingTest, TheFactionPictureNearestTheScreenIsChosen) {
    const std::string folder = techs + "logotree/factions/highguard/";
    writePicture(folder + "loading_screen1.png", 1024, 768);
    writePicture(folder + "loading_screen2.png", 1920, 1080);
    const struct {
        int width, height;
        const char *expected;
    } screens[] = {{1920, 1080, "loading_screen2.png"}, {1280, 1024, "loading_screen1.png"}};
    for (const auto &screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        Metrics::getInstance().reload(screen.width, screen.height);
        bool used = false;
        const std::string found = Game::extractFactionLogoFile(used, "highguard", "", "logotree", nullptr,
                                                               "loading_screen*.*");
        EXPECT_TRUE(used);
        EXPECT_EQ(folder + screen.expected, found);
    }
}

// A faction without pictures borrows those of its namesake in the tree its
// definition links to; the local player's slot decides the faction, and the
// tech tree's picture is the fall-back.
TEST_F(GameLoadingTest, ALinkedFactionShowsItsNamesakesPictureAndTheTreeIsTheFallBack) {
    writeText(techs + "linkingtree/factions/marshfolk/marshfolk.xml",
              "<faction><link><techtree name=\"picturetree\"/></link></faction>");
    writePicture(techs + "picturetree/factions/marshfolk/loading_screen_b.png", 64, 48);
    writePicture(techs + "picturetree/factions/marshfolk/loading_screen_c.png", 64, 48);
    writePicture(techs + "linkingtree/loading_screen_tree.png", 32, 32);
    GameSettings settings;
    settings.setTech("linkingtree");
    settings.setFactionCount(2);
    settings.setThisFactionIndex(1);
    settings.setFactionTypeName(0, "highguard");
    settings.setFactionControl(0, ctCpu);
    settings.setFactionTypeName(1, "marshfolk");
    settings.setFactionControl(1, ctHuman);
    EXPECT_EQ(techs + "picturetree/factions/marshfolk/loading_screen_b.png",
              Game::chooseLoadingScreenFile(&settings, nullptr, "loading_screen*.*"));
    settings.setFactionTypeName(1, "highguard");
    EXPECT_EQ(techs + "linkingtree/loading_screen_tree.png",
              Game::chooseLoadingScreenFile(&settings, nullptr, "loading_screen*.*"));
}

// An observer gets the data root's observer picture and no faction folder
// is searched for one.
TEST_F(GameLoadingTest, AnObserverGetsTheObserverPicture) {
    ZorvanTest::TempDir dataRoot;
    typedef std::map<std::string, std::string> PathCache;
    PathCache &paths = Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(gamePathCacheKey);
    const PathCache saved = paths;
    paths[gamePathKindData] = dataRoot.path();
    const std::string observer = withSlash(dataRoot.path()) + "data/core/misc_textures/observer.jpg";
    writePicture(observer, 16, 16);
    bool used = false;
    const std::string found =
        Game::extractFactionLogoFile(used, "*Observer*", "", "emberfield", nullptr, "loading_screen*.*");
    paths = saved;
    EXPECT_TRUE(used);
    EXPECT_EQ(observer, found);
}

// The folder of a scenario file is cut at its last separator, whatever the
// file is called.
TEST(GameScenarioFolder, TheFolderIsCutAtTheLastSeparator) {
    EXPECT_EQ("scenarios/abc/", Game::scenarioFolderOf("scenarios/abc/abc.xml"));
    EXPECT_EQ("scenarios/abc/", Game::scenarioFolderOf("scenarios/abc/other.xml"));
    EXPECT_EQ("scenarios/abc", Game::scenarioFolderOf("scenarios/abc"));
    EXPECT_EQ("", Game::scenarioFolderOf("abc.xml"));
}

// Names from the host become paths only as plain names; a scenario path of
// the host's counts only inside this installation's scenario folders.
TEST_F(GameLoadingTest, HostSentNamesArePlainAndAForeignScenarioPathIsReplacedByTheLocalScenario) {
    const struct {
        const char *field;
        const char *value;
    } refused[] = {{"tech", "../x"}, {"tileset", "a/b"}, {"map", "..\\m"}, {"scenario", "/etc"},
                   {"faction", ".."}};
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        GameSettings settings;
        settings.setTech("emberfield");
        settings.setFactionCount(1);
        settings.setFactionTypeName(0, "highguard");
        const std::string field = c.field;
        if (field == "tech") settings.setTech(c.value);
        if (field == "tileset") settings.setTileset(c.value);
        if (field == "map") settings.setMap(c.value);
        if (field == "scenario") settings.setScenario(c.value);
        if (field == "faction") settings.setFactionTypeName(0, c.value);
        EXPECT_NE(std::string::npos, errorOf([&] { Game::checkContentNames(settings); }).find("is not a plain name"));
    }

    ZorvanTest::TempDir elsewhere;
    const std::string foreign = std::string(elsewhere.path()) + "/first_watch/first_watch.xml";
    writeText(foreign, "<scenario/>");
    GameSettings settings;
    settings.setScenario("first_watch");
    settings.setScenarioDir(foreign);
    Game::checkContentNames(settings);
    EXPECT_EQ(ZorvanTest::demoDataRoot() + "scenarios/first_watch/first_watch.xml", settings.getScenarioDir());

    const std::string local = ZorvanTest::demoDataRoot() + "scenarios/first_watch/first_watch.xml";
    settings.setScenarioDir(local);
    Game::checkContentNames(settings);
    EXPECT_EQ(local, settings.getScenarioDir()) << "a path inside the scenario folders is kept";

    settings.setScenario("no_such_scenario");
    settings.setScenarioDir(foreign);
    EXPECT_NE(std::string::npos,
              errorOf([&] { Game::checkContentNames(settings); }).find("not in this installation's scenario folders"));
}

// The HUD picture is the local player's faction's: the first human slot, or
// the network slot that is this machine's; the first readable "hud*.*" in
// name order, along the tech-tree folders.
TEST_F(GameLoadingTest, TheHudPictureIsTheLocalPlayersFactionsFirstHudFile) {
    const std::string highguard = techs + "hudtree/factions/highguard/";
    const std::string marshfolk = techs + "hudtree/factions/marshfolk/";
    writePicture(highguard + "hud_b.png", 8, 8);
    writePicture(highguard + "hud_a.png", 8, 8);
    writePicture(highguard + "overlay.png", 8, 8);
    writePicture(marshfolk + "hud.png", 8, 8);
    GameSettings settings;
    settings.setTech("hudtree");
    settings.setFactionCount(3);
    settings.setThisFactionIndex(2);
    settings.setFactionTypeName(0, "highguard");
    settings.setFactionTypeName(1, "marshfolk");
    settings.setFactionTypeName(2, "marshfolk");
    const struct {
        const char *what;
        ControlType slot0, slot1, slot2;
        std::string expected;
    } cases[] = {
        {"a human slot", ctHuman, ctCpu, ctCpu, highguard + "hud_a.png"},
        {"the own network slot, not another's", ctNetwork, ctCpu, ctNetwork, marshfolk + "hud.png"},
        {"computer players alone", ctCpu, ctCpuEasy, ctCpu, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        settings.setFactionControl(0, c.slot0);
        settings.setFactionControl(1, c.slot1);
        settings.setFactionControl(2, c.slot2);
        EXPECT_EQ(c.expected, Game::findHudFile(settings));
    }
    settings.setFactionControl(0, ctHuman);
    settings.setTech("../hudtree");
    EXPECT_EQ("", Game::findHudFile(settings)) << "a host's path is no tech tree name";
}

// The hint files: the default language's and the current language's, the
// user data root's own file first; a language without a file takes the
// default one.
TEST_F(GameLoadingTest, TheHintFilesTakeTheUsersLanguageFileFirstAndFallBackToTheDefault) {
    ZorvanTest::TempDir data;
    ZorvanTest::TempDir user;
    const std::string dataRoot = withSlash(data.path());
    const std::string userRoot = withSlash(user.path());
    writeText(dataRoot + "data/lang/hint/hint_english.lng", "a=b\n");
    writeText(dataRoot + "data/lang/hint/hint_german.lng", "a=c\n");
    const Game::HintFiles german = Game::findHintFiles(dataRoot, "", "german");
    EXPECT_EQ(dataRoot + "data/lang/hint/hint_english.lng", german.defaultFile);
    EXPECT_EQ(dataRoot + "data/lang/hint/hint_german.lng", german.languageFile);
    writeText(userRoot + "data/lang/hint/hint_german.lng", "a=d\n");
    EXPECT_EQ(userRoot + "data/lang/hint/hint_german.lng", Game::findHintFiles(dataRoot, userRoot, "german").languageFile);
    const Game::HintFiles french = Game::findHintFiles(dataRoot, userRoot, "french");
    EXPECT_EQ(french.defaultFile, french.languageFile);
}
