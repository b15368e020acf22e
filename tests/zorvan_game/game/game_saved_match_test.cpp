// A match of the shipped content saved by its save key and started again
// from the file alone as the load menu does: it goes on with the same world
// on every frame, with its interface, camera, highlights and settings; with
// replay recording on, a computer players' match is played back from its
// replay to the same world on every frame and the same statistics; hostile
// saved games are refused with a clear error; a save that cannot be written
// is told on the console and the match goes on; the loader that the start
// mode calls hosts the loaded match, and a refused file leaves the program
// running as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/game.h"
#include "game/join_in_progress.h"
#include "game/join_saved_game.h"
#include "graphics/particle_manager.h"
#include "graphics/projectile_particle_system.h"
#include "global/config.h"
#include "main/program/program.h"
#include "main/program/startup_state.h"
#include "network/network_manager.h"
#include "recording_network_interface.h"
#include "fallen_units.h"
#include "scenario_game_settings.h"
#include "lua/lua_script.h"
#include "types/unit_type.h"
#include "platform/common/cache_manager.h"
#include "platform/common/shell_commands.h"
#include "platform/sdl/thread.h"
#include "temp_dir.h"
#include "file_size_limit.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "runtime_error_text.h"
#include "util/talvor_runtime_error.h"
#include "world/particle_damager.h"
#include "world/scenario.h"
#include "world/unit_updater.h"
#include "game/script/script_manager.h"
#include "platform/common/file_utils.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using namespace Zorvan::Game;
using testing::HasSubstr;
using testing::Not;
using ZorvanTest::errorOf;

namespace {

std::string readText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string &path) { return std::ifstream(path).good(); }

class GameSavedMatchTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    void SetUp() override {
        Shared::Platform::setMainThreadId();
        Config &config = Config::getInstance();
        config.setString("DayTime", "1000", true);
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            config.setString(key, "80", true);
        }
        config.setInt("AiLog", 0, true);
        config.setBool("AiRedir", false, true);
        config.setBool("EnableAIWorkerThreads", true, true);
        config.setBool("SaveCommandsForReplay", false, true);
        // The saved games go to a folder of the test's own.
        PathCache &paths = pathCache();
        savedPaths = paths;
        paths["logs"] = logs.path();
    }

    void TearDown() override {
        pathCache() = savedPaths;
        Config::getInstance().setBool("SaveCommandsForReplay", false, true);
    }

    typedef std::map<std::string, std::string> PathCache;
    static PathCache &pathCache() {
        return Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(gamePathCacheKey);
    }

    // Slot 0 is the local player's highguard (or a computer player), slot 1
    // the computer's marshfolk.
    static GameSettings settingsFor(ControlType first) {
        GameSettings settings;
        settings.setTech("emberfield");
        settings.setTileset("fenland");
        settings.setMap("twin_fords");
        settings.setFactionCount(2);
        settings.setThisFactionIndex(first == ctHuman ? 0 : -1);
        settings.setDefaultUnits(true);
        settings.setDefaultResources(true);
        settings.setDescription("at $HOME");
        settings.setGameName("evening");
        settings.setNetworkFramePeriod(5);
        const char *factions[] = {"highguard", "marshfolk"};
        const ControlType controls[] = {first, ctCpuUltra};
        for (int i = 0; i < 2; ++i) {
            settings.setFactionTypeName(i, factions[i]);
            settings.setFactionControl(i, controls[i]);
            settings.setTeam(i, i);
            settings.setStartLocationIndex(i, i);
        }
        return settings;
    }

    static std::unique_ptr<Game> started(std::unique_ptr<Game> game) {
        game->load();
        game->init();
        return game;
    }

    static std::unique_ptr<Game> fromSavedGame(const std::string &path) {
        return started(Game::newMatchFromSavedGame(path, nullptr, false, nullptr));
    }

    // The world checksum of each of count update calls.
    static std::vector<uint32_t> playFrames(Game &game, int count) {
        std::vector<uint32_t> frames;
        for (int i = 0; i < count; ++i) {
            game.update();
            frames.push_back(game.getWorld()->getFrameCRC());
        }
        return frames;
    }

    // A damaged saved game and what its refusal must give as the reason.
    struct RefusedFile {
        const char *name;
        std::string path;
        std::string reason;
    };
    // Each file is refused in one line that names it and gives the reason,
    // and leaves no match behind.
    static void expectEachRefusedNamingItsFile(const std::vector<RefusedFile> &files) {
        for (const RefusedFile &file : files) {
            SCOPED_TRACE(file.name);
            const std::string error = errorOf([&] { fromSavedGame(file.path); });
            EXPECT_THAT(error, testing::StartsWith("The saved game [" + file.path + "] cannot be loaded: "));
            EXPECT_THAT(error, HasSubstr(file.reason));
            EXPECT_EQ(std::string::npos, error.find('\n')) << "one line: " << error;
            EXPECT_EQ(nullptr, Game::getInstance()) << "no match is left behind";
        }
    }

    ZorvanTest::HeadlessFor headless{true};
    ZorvanTest::TempDir logs;
    PathCache savedPaths;
};

}  // namespace

TEST_F(GameSavedMatchTest, AMatchSavedAtAFrameResumesInANewMatchWithTheSameWorldAndItsInterface) {
    const int savedAt = 160;
    const int after = 240;
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctHuman), false)));
    playFrames(*game, savedAt);
    ASSERT_EQ(savedAt, game->getWorld()->getFrameCount());
    // What the player set up: a selection, a group, a highlight, the camera.
    Faction *own = game->getWorld()->getFaction(0);
    ASSERT_GE(own->getUnitCount(), 2);
    Unit *first = own->getUnit(0);
    Unit *second = own->getUnit(1);
    game->getSelection()->select(first, false);
    game->addUnitToGroupSelection(second, 3);
    game->setUnitHighlight(second->getId(), 1.5f, 0.5f, Shared::Graphics::Vec4f(0.0f, 1.0f, 0.0f, 1.0f));
    game->getGameCamera()->setPos(Shared::Graphics::Vec3f(20.5f, 18.0f, 30.25f));
    game->getGameCamera()->setHAng(12.0f);

    const std::string path = game->quickSaveGame();
    ASSERT_NE("", path) << game->getConsole()->getLines().front().text;
    EXPECT_THAT(path, testing::StartsWith(logs.path() + "saved/talvor-saved_"));
    EXPECT_EQ("Game saved to: " + path, game->getConsole()->getLines().front().text);
    EXPECT_EQ(path, Config::getInstance().getString("LastSavedGame", ""));
    EXPECT_TRUE(Shared::PlatformCommon::runShellCommand({"xmllint", "--noout", path}, 0, nullptr));
    EXPECT_FALSE(fileExists(path + ".jpg")) << "a headless match writes no thumbnail";
    EXPECT_FALSE(fileExists(path + ".replay")) << "recording is off";
    EXPECT_THAT(readText(path), HasSubstr("description=\"at $HOME\"")) << "placeholders stay literal";
    const std::vector<uint32_t> uninterrupted = playFrames(*game, after);
    const GameSettings savedSettings = *game->getGameSettings();
    const int firstId = first->getId();
    const int secondId = second->getId();
    game.reset();

    std::unique_ptr<Game> resumed = fromSavedGame(path);
    ASSERT_EQ(savedAt, resumed->getWorld()->getFrameCount());
    EXPECT_TRUE(resumed->getPaused()) << "a loaded match waits for its player";
    EXPECT_EQ(nullptr, resumed->getLoadGameNode());
    EXPECT_EQ(savedSettings, *resumed->getGameSettings());
    EXPECT_EQ("at $HOME", resumed->getGameSettings()->getDescription());
    ASSERT_EQ(1, resumed->getSelection()->getCount());
    EXPECT_EQ(firstId, resumed->getSelection()->getUnit(0)->getId());
    EXPECT_EQ(std::vector<int>{secondId}, resumed->getSelection()->getGroupUnitIds(3));
    ASSERT_EQ(1u, resumed->getUnitHighlights().count(secondId));
    EXPECT_EQ(1.5f, resumed->getUnitHighlights().at(secondId).radius);
    EXPECT_EQ(Shared::Graphics::Vec3f(20.5f, 18.0f, 30.25f), resumed->getGameCamera()->getPos());
    EXPECT_EQ(12.0f, resumed->getGameCamera()->getHAng());

    resumed->setPaused(false, true);
    const std::vector<uint32_t> resumedFrames = playFrames(*resumed, after);
    for (int i = 0; i < after; ++i) {
        ASSERT_EQ(uninterrupted[static_cast<std::size_t>(i)], resumedFrames[static_cast<std::size_t>(i)])
            << "the first frame that differs, " << savedAt + i + 1;
    }
}

// The replay holds the settings and every applied order with its frame: a
// new match of it plays the same world on every frame to the frame it was
// saved at, without its computer players thinking, and ends with the same
// statistics.
TEST_F(GameSavedMatchTest, AComputerPlayersMatchPlaysBackFromItsReplayToTheSameWorldAndStatistics) {
    const bool shortRun = std::getenv("CI") != nullptr;
    const int frames = shortRun ? 800 : 2000;
    Config::getInstance().setBool("SaveCommandsForReplay", true, true);
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctCpuMega), true)));
    std::vector<uint32_t> played;
    for (int i = 0; i < frames; ++i) {
        game->stepWorld();
        played.push_back(game->getWorld()->getFrameCRC());
    }
    ASSERT_FALSE(game->getRecordedReplayCommands().empty()) << "the computer players gave orders";
    const std::string path = game->saveGame("replayed.xml", "saved/");
    const Stats stats = *game->getWorld()->getStats();
    const std::size_t recorded = game->getRecordedReplayCommands().size();
    game.reset();
    EXPECT_TRUE(Shared::PlatformCommon::runShellCommand({"xmllint", "--noout", path + ".replay"}, 0, nullptr));

    std::unique_ptr<Game> replay = fromSavedGame(path);
    EXPECT_EQ(frames, replay->getLastWorldFrameCountForReplay());
    EXPECT_EQ(static_cast<int>(recorded), replay->getCommander()->getReplayCommandCount());
    EXPECT_EQ(0, replay->getWorld()->getFrameCount()) << "a replay starts from the match's start";
    EXPECT_EQ("at $HOME", replay->getGameSettings()->getDescription()) << "placeholders stay literal";
    replay->setPaused(true, true);
    EXPECT_EQ(1, replay->getWorldStepsPerUpdate()) << "a replay plays whatever the pause";
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(replay->isReplayPlaying()) << i;
        replay->stepWorld();
        ASSERT_EQ(played[static_cast<std::size_t>(i)], replay->getWorld()->getFrameCRC())
            << "the first frame that differs, " << i + 1;
    }
    EXPECT_FALSE(replay->isReplayPlaying()) << "the replay ends at the frame it was saved at";
    EXPECT_EQ(recorded, replay->getRecordedReplayCommands().size()) << "the replayed orders are recorded again";
    const Stats &replayed = *replay->getWorld()->getStats();
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        if (!shortRun) {
            EXPECT_GT(stats.getUnitsProduced(f), 0) << "the orders built units";
        }
        EXPECT_EQ(stats.getKills(f), replayed.getKills(f));
        EXPECT_EQ(stats.getDeaths(f), replayed.getDeaths(f));
        EXPECT_EQ(stats.getUnitsProduced(f), replayed.getUnitsProduced(f));
        EXPECT_EQ(stats.getResourcesHarvested(f), replayed.getResourcesHarvested(f));
    }
}

TEST_F(GameSavedMatchTest, HostileSavedGamesAreRefusedWithAClearError) {
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctCpuEasy), true)));
    playFrames(*game, 20);
    const std::string saved = readText(game->saveGame("hostile.xml", "saved/"));
    game.reset();
    int editedFiles = 0;
    // The saved file with one attribute of the settings (or another text) changed.
    auto edited = [&](const std::string &from, const std::string &to) {
        std::string text = saved;
        // The settings' own values, not the statistics' of the same name.
        const bool settingsValue = from[0] != '<' && from.compare(0, 8, "version=") != 0;
        const std::size_t settingsAt = settingsValue ? text.find("<GameSettings ") : 0;
        const std::size_t at = text.find(from, settingsAt == std::string::npos ? 0 : settingsAt);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        const std::string file = logs.path() + "saved/edited" + std::to_string(++editedFiles) + ".xml";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    };
    // The saved file with an element renamed wherever its name stands.
    auto renamed = [&](const std::string &from, const std::string &to) {
        std::string text = saved;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        const std::string file = logs.path() + "saved/edited" + std::to_string(++editedFiles) + ".xml";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    };
    const std::string version = "version=\"" + getGameVersion() + "\"";
    const struct {
        const char *name;
        std::string path;
        const char *error;
    } cases[] = {
        {"a foreign root", renamed("talvor-saved-game", "other-game"), "its root element is \"other-game\""},
        {"a newer version", edited(version, "version=\"v3.14\""), "written by version v3.14 and cannot"},
        {"version 3.10", edited(version, "version=\"v3.10\""), "written by version v3.10 and cannot"},
        {"more than 8 players", edited("factionCount=\"2\"", "factionCount=\"9\""), "factionCount = 9"},
        {"a local player beyond the factions", edited("thisFactionIndex=\"-1\"", "thisFactionIndex=\"2\""),
         "thisFactionIndex = 2"},
        {"a team beyond the observers", edited("<teams team=\"1\"", "<teams team=\"9\""), "teams[1] = 9"},
        {"a start location beyond the map's eight", edited("<startLocationIndex location=\"1\"", "<startLocationIndex location=\"8\""),
         "startLocationIndex[1] = 8"},
        {"an unknown control", edited("<factionControls control=\"3\"", "<factionControls control=\"12\""),
         "factionControls[1] = 12"},
        {"no network frame period", edited("networkFramePeriod=\"5\"", "networkFramePeriod=\"0\""),
         "networkFramePeriod = 0"},
        {"a tech tree outside its folder", edited("tech=\"emberfield\"", "tech=\"../emberfield\""), "not a plain name"},
        {"no settings", renamed("GameSettings", "Other"), "GameSettings"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = errorOf([&] { Game::newMatchFromSavedGame(c.path, nullptr, false, nullptr); });
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_EQ(nullptr, Game::getInstance()) << "no match is left behind";
    }

    // A scenario path that leaves the scenario folders: the local scenario
    // of that name is played instead.
    const std::unique_ptr<Game> local = Game::newMatchFromSavedGame(
        edited("scenario=\"\" scenarioDir=\"\"",
               "scenario=\"first_watch\" scenarioDir=\"/tmp/scenarios/../../etc/first_watch.xml\""),
        nullptr, false, nullptr);
    EXPECT_EQ(ZorvanTest::demoDataRoot() + "scenarios/first_watch/first_watch.xml",
              local->getGameSettings()->getScenarioDir());

    // A host's join save with fewer factions than its settings name.
    GameSettings join = settingsFor(ctNetwork);
    join.setFactionCount(3);
    join.setFactionTypeName(2, "highguard");
    EXPECT_THAT(errorOf([&] { Game::newMatchFromSavedGame(logs.path() + "saved/hostile.xml", nullptr, false, &join); }),
                HasSubstr("holds 2 \"Faction\" nodes for a match of 3 factions"));
    // A replay asked for where none was recorded.
    Config::getInstance().setBool("SaveCommandsForReplay", true, true);
    EXPECT_THAT(errorOf([&] { Game::newMatchFromSavedGame(logs.path() + "saved/hostile.xml", nullptr, false, nullptr); }),
                HasSubstr("hostile.xml.replay"));
}

TEST_F(GameSavedMatchTest, ASaveThatCannotBeWrittenIsToldOnTheConsoleAndTheMatchGoesOn) {
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctCpuEasy), true)));
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {{"a full disk", "File too large"}, {"a file where the folder goes", "Not a directory"}};
    for (const auto &failure : cases) {
        SCOPED_TRACE(failure.name);
        std::string told;
        if (std::string(failure.reason) == "File too large") {
            // The saved game is far larger than this.
            ZorvanTest::FileSizeLimit full(4096);
            ASSERT_TRUE(full.isApplied());
            EXPECT_EQ("", game->quickSaveGame());
        } else {
            // "saved" is a file here: no folder can be made under it.
            std::filesystem::remove_all(logs.path() + "saved");
            std::ofstream(logs.path() + "saved") << "in the way";
            EXPECT_EQ("", game->quickSaveGame());
        }
        // One sentence: the file's name once, the system's reason; no path,
        // no trace, no place in the program's source.
        told = game->getConsole()->getLines().front().text;
        EXPECT_THAT(told, testing::MatchesRegex("The game could not be saved as talvor-saved_[0-9_]+\\.xml: " +
                                                std::string(failure.reason) + "\\."));
        for (const char *trace : {"Stack Trace", "\n", ".cpp", "In [", "Exception", "/"}) {
            EXPECT_THAT(told, Not(HasSubstr(trace))) << told;
        }
        std::vector<std::string> left;
        std::error_code notAFolder;
        for (const auto &entry : std::filesystem::directory_iterator(logs.path() + "saved", notAFolder)) {
            if (entry.path().extension() == ".xml") left.push_back(entry.path().string());
        }
        EXPECT_EQ(std::vector<std::string>(), left) << "a failed save leaves no file to load";
    }
    const int before = game->getWorld()->getFrameCount();
    game->update();
    EXPECT_EQ(before + 1, game->getWorld()->getFrameCount());
    EXPECT_FALSE(game->isQuitRequested());
}

// Saves in one second keep every file, one process saving twice or two
// processes of one user (forked here from one match) saving at once: each
// console line names its own file, and sorted by name (the Load game list
// shows them last first) the later save follows the earlier one.
TEST_F(GameSavedMatchTest, SavesInTheSameSecondKeepEveryFileEachToldByItsOwnName) {
    Config::getInstance().setBool("EnableAIWorkerThreads", false, true);
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctHuman), false)));
    playFrames(*game, 10);
    const std::string saveLine = "Game saved to: ";
    // Until both saves fall in one second: a save takes far less than one.
    // Each try starts as a new second begins, so that its first save is the
    // first of its second (a try that ran over into the next second would
    // leave that second's first name taken for the tries after it).
    const auto waitForTheNextSecond = [] {
        const std::time_t start = std::time(nullptr);
        while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    std::string first, second;
    for (int attempt = 0; attempt < 5; ++attempt) {
        waitForTheNextSecond();
        first = game->quickSaveGame();
        const std::string firstLine = game->getConsole()->getLines().front().text;
        second = game->quickSaveGame();
        EXPECT_EQ(saveLine + first, firstLine);
        EXPECT_EQ(saveLine + second, game->getConsole()->getLines().front().text);
        if (first.substr(0, first.size() - 4) == second.substr(0, first.size() - 4)) break;
    }
    ASSERT_NE(first, second) << "the second save of the second has a name of its own";
    EXPECT_EQ(first.substr(0, first.size() - 4) + "_02.xml", second);
    EXPECT_LT(first, second) << "listed last first, the later save comes first";
    EXPECT_NE(readText(first), "");
    EXPECT_NE(readText(second), "");

    // Two processes: each saves when both are ready, and tells its path.
    int ready[2], go[2], told[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(go));
    ASSERT_EQ(0, pipe(told));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        if (write(ready[1], "r", 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
        const std::string path = game->quickSaveGame();
        const std::string line = game->getConsole()->getLines().front().text + "\n" + path;
        _exit(write(told[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 3);
    }
    close(told[1]);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    ASSERT_EQ(1, write(go[1], "g", 1));
    const std::string own = game->quickSaveGame();
    const std::string ownLine = game->getConsole()->getLines().front().text;
    std::string childTold;
    char buffer[4096];
    for (ssize_t got; (got = read(told[0], buffer, sizeof buffer)) > 0;) {
        childTold.append(buffer, static_cast<size_t>(got));
    }
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string childPath = childTold.substr(childTold.find('\n') + 1);
    ASSERT_NE("", own);
    ASSERT_NE("", childPath);
    EXPECT_NE(own, childPath) << "each process writes a file of its own";
    EXPECT_EQ(saveLine + own, ownLine);
    EXPECT_EQ(saveLine + childPath + "\n" + childPath, childTold);
    for (const std::string &path : {own, childPath}) {
        EXPECT_TRUE(Shared::PlatformCommon::runShellCommand({"xmllint", "--noout", path}, 0, nullptr)) << path;
    }
    for (int *ends : {ready, go, told}) {
        close(ends[0]);
        if (ends != told) close(ends[1]);
    }
}

// A vote the player had not answered when the match was saved is asked again
// once the loaded match runs: the question box, with the asker's name and
// both teams, and the vote still open.
TEST_F(GameSavedMatchTest, AnOpenTeamSwitchVoteIsAskedAgainAfterTheLoad) {
    // A headless match has no local player to ask: this one is a player's
    // (without a window).
    ZorvanTest::HeadlessFor player(false);
    Config::getInstance().setInt("ScreenWidth", 1000, true);
    Config::getInstance().setInt("ScreenHeight", 750, true);
    GameSettings settings = settingsFor(ctHuman);
    settings.setNetworkPlayerName(1, "Bravo");
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settings, false)));
    playFrames(*game, 20);
    game->getCommander()->trySwitchTeam(game->getWorld()->getFaction(1), 0);
    playFrames(*game, 20);
    ASSERT_NE(nullptr, game->getWorld()->getFaction(0)->getFirstOpenSwitchTeamVote());
    const std::string path = game->saveGame("voting.xml", "saved/");
    game.reset();

    std::unique_ptr<Game> resumed = fromSavedGame(path);
    ASSERT_NE(nullptr, resumed->getWorld()->getFaction(0)->getFirstOpenSwitchTeamVote()) << "the vote is still open";
    ASSERT_EQ(0, resumed->getWorld()->getThisFactionIndex());
    EXPECT_FALSE(resumed->getSwitchTeamConfirmMessageBox().getEnabled());
    resumed->update();
    const GraphicMessageBox &box = resumed->getSwitchTeamConfirmMessageBox();
    ASSERT_TRUE(box.getEnabled()) << "the loaded match asks the open vote";
    EXPECT_EQ("Allow player [Bravo] to join your team\n(changing from team# 1 to team# 0)?", box.getText());
    EXPECT_EQ(1, resumed->getWorld()->getFaction(0)->getCurrentSwitchTeamVoteFactionIndex());
    EXPECT_EQ(2, box.getButtonCount());
}

// The host saves for a player joining at start location 1: the file and the
// settings are turned into that player's before the match reads them.
TEST_F(GameSavedMatchTest, AJoinSaveBecomesTheJoiningPlayersOwn) {
    GameSettings host = settingsFor(ctHuman);
    host.setFactionControl(1, ctNetwork);
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, host, false)));
    playFrames(*game, 10);
    // The host has a unit of its own selected and kept as a group.
    Selection *hostSelection = game->getGui()->getSelection();
    ASSERT_TRUE(hostSelection->select(game->getWorld()->getFaction(0)->getUnit(0)));
    ASSERT_TRUE(hostSelection->assignGroup(0, true));
    const std::string path = game->saveGame("talvor-saved-server.xml", "temp/");
    game.reset();
    Shared::Xml::XmlTree tree;
    tree.load(path, Shared::Util::PathTagMap(), false, true);
    Shared::Xml::XmlNode *gameNode = tree.getRootNode()->getChild("Game");
    Shared::Xml::XmlNode *world = gameNode->getChild("World");
    ASSERT_TRUE(gameNode->getChild("Gui")->getChild("Selection")->hasChild("selectedUnits"));
    // The host's own fog of war, as a drawn match writes it.
    world->getChild("Minimap")->addChild("fowPixmap1");
    GameSettings joining = host;
    JoinSavedGame::adjust(gameNode, joining, 1);
    EXPECT_EQ(1, joining.getThisFactionIndex());
    EXPECT_EQ(ctNetwork, joining.getFactionControl(0)) << "the host's seat is a network player's here";
    EXPECT_EQ(ctNetwork, joining.getFactionControl(1));
    EXPECT_EQ("1", world->getAttribute("thisFactionIndex")->getValue());
    EXPECT_EQ("0", world->getChild("Faction", 0)->getAttribute("thisFaction")->getValue());
    EXPECT_EQ("1", world->getChild("Faction", 1)->getAttribute("thisFaction")->getValue());
    EXPECT_EQ("5", world->getChild("Faction", 1)->getAttribute("control")->getValue());
    EXPECT_FALSE(gameNode->hasChild("Gui"))
        << "the host's selection, groups and team are not the joining player's: it starts as in a new match";
    EXPECT_EQ("1", world->getChild("Stats")->getAttribute("thisFactionIndex")->getValue());
    EXPECT_EQ("5", world->getChild("Stats")->getChild("Player", 0)->getAttribute("control")->getValue())
        << "the end screen shows the host's seat as a network player's too";
    EXPECT_FALSE(world->getChild("Minimap")->hasChild("fowPixmap1"));
}

// The loader as the start mode and the menus call it: a plain load becomes
// the program's state, paused, and this machine hosts it (the network
// layer's interface is made anew, publishing); a refused file raises before
// anything changes, and the program's state and network role stay.
TEST_F(GameSavedMatchTest, TheLoaderHostsTheLoadedMatchAndARefusedFileLeavesTheProgramAsItWas) {
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctHuman), false)));
    playFrames(*game, 30);
    const std::string path = game->saveGame("loaded.xml", "saved/");
    const std::string saved = readText(path);
    game.reset();
    // The saved file with every from (after the marker) made to.
    auto written = [&](const std::string &name, const std::string &from, const std::string &to,
                       const std::string &marker = "") {
        std::string text = saved;
        for (std::size_t at = text.find(from, text.find(marker)); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        const std::string file = logs.path() + "saved/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    };

    std::vector<bool> publishing;
    NetworkManager &network = NetworkManager::getInstance();
    NetworkManager::setServerInterfaceFactory([&](bool publish) -> GameNetworkInterface * {
        publishing.push_back(publish);
        return new ZorvanTest::RecordingNetworkInterface();
    });
    network.init(nrServer, false);
    const GameNetworkInterface *lobbyInterface = network.getGameNetworkInterface(false);
    Program program;
    ProgramState *before = new StartupState(&program);
    program.setState(before);

    const struct {
        const char *name;
        std::string path;
        const char *error;
    } refused[] = {
        {"a newer version", written("newer.xml", "version=\"" + getGameVersion() + "\"", "version=\"v3.14\""),
         "written by version v3.14 and cannot"},
        {"a foreign root", written("foreign.xml", "talvor-saved-game", "other-game"), "its root element is"},
        {"more than 8 players", written("crowded.xml", "factionCount=\"2\"", "factionCount=\"9\"", "<GameSettings "),
         "factionCount = 9"},
        {"no file", logs.path() + "saved/none.xml", "none.xml"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(errorOf([&] { Game::loadGame(c.path, &program, false); }), HasSubstr(c.error));
        EXPECT_EQ(before, program.getState());
        EXPECT_EQ(nrServer, network.getRole());
        EXPECT_EQ(lobbyInterface, network.getGameNetworkInterface(false)) << "the network role stays";
    }
    program.loop();
    EXPECT_EQ(before, program.getState()) << "the program runs on";

    Game::loadGame(path, &program, false);
    const Game *loaded = dynamic_cast<const Game *>(program.getState());
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(30, loaded->getWorld()->getFrameCount());
    EXPECT_TRUE(loaded->getPaused());
    EXPECT_EQ(nrServer, network.getRole());
    EXPECT_EQ((std::vector<bool>{false, true}), publishing) << "a new host interface, publishing";

    // A build without the host's interface plays the loaded match locally.
    NetworkManager::setServerInterfaceFactory(nullptr);
    Game::loadGame(path, &program, false);
    ASSERT_NE(nullptr, dynamic_cast<const Game *>(program.getState()));
    EXPECT_EQ(nullptr, network.getGameNetworkInterface(false));
    program.setState(new StartupState(&program));
    network.end();
}

// First Watch is won by holding the ford, also when it was saved and loaded
// on the way: what its script must remember (the timer it waits for) goes
// into the engine's saved script data; the marker its opening message points
// to is there again after the load. A copy of the shipped scenario that asks
// for one minute of holding.
TEST_F(GameSavedMatchTest, FirstWatchSavedMidWayShowsItsMarkerAndIsWonByHoldingAfterItsLoad) {
    const std::string shipped = ZorvanTest::demoDataRoot() + "scenarios/first_watch/";
    std::string user = Config::getInstance().getString("UserData_Root");
    if (!user.empty() && user.back() != '/') user += '/';
    const std::string copy = user + "scenarios/watch_minute/";
    Shared::PlatformCommon::createDirectoryPaths(copy);
    std::string scriptText = readText(shipped + "script.lua");
    const std::string tenMinutes = "local minutesToHold = 10";
    ASSERT_NE(std::string::npos, scriptText.find(tenMinutes));
    scriptText.replace(scriptText.find(tenMinutes), tenMinutes.size(), "local minutesToHold = 1");
    std::ofstream(copy + "script.lua", std::ios::binary) << scriptText;
    std::ofstream(copy + "watch_minute.xml", std::ios::binary) << readText(shipped + "first_watch.xml");
    std::ofstream(copy + "watch_minute_english.lng", std::ios::binary)
        << readText(shipped + "first_watch_english.lng");

    const std::vector<std::string> folders = Config::getInstance().getPathListForType(ptScenarios);
    ScenarioInfo info;
    Scenario::loadScenarioInfo(Scenario::getScenarioPath(folders, "watch_minute"), &info, false);
    GameSettings settings;
    Scenario::buildGameSettings(folders, info, &settings, info.description);
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settings, false)));
    ASSERT_NE(nullptr, game->getWorld()->getScriptManager());
    const int framesPerMinute = 60 * 40;
    playFrames(*game, framesPerMinute / 2);
    ASSERT_FALSE(game->getGameOver());
    // Saved before the player posted the pikemen: the opening message's
    // marker stands, and stands again in the loaded match.
    ASSERT_EQ(1u, game->getMarkedCells().size());
    const Vec2i post = game->getMarkedCells().begin()->first;
    const std::string note = game->getMarkedCells().begin()->second.note;
    const std::string path = game->saveGame("watch.xml", "saved/");
    game.reset();

    std::unique_ptr<Game> resumed = fromSavedGame(path);
    ASSERT_EQ(1u, resumed->getMarkedCells().size()) << "the marker is there again";
    EXPECT_EQ(post, resumed->getMarkedCells().begin()->first);
    EXPECT_EQ(note, resumed->getMarkedCells().begin()->second.note);
    resumed->setPaused(false, true);
    // Held to the minute and a few seconds more, the script ends the match
    // with the Highguard as its winner.
    ScriptManager *script = resumed->getWorld()->getScriptManager();
    ASSERT_NE(nullptr, script);
    for (int frame = framesPerMinute / 2; frame < framesPerMinute + 200 && !script->getGameOver(); ++frame) {
        resumed->update();
    }
    EXPECT_TRUE(script->getGameOver()) << "not won by holding at frame " << resumed->getWorld()->getFrameCount();
    EXPECT_TRUE(script->getPlayerModifiers(0).winner);
    EXPECT_FALSE(script->getPlayerModifiers(1).winner);
    EXPECT_LE(resumed->getWorld()->getFrameCount(), framesPerMinute + 80) << "won on time";
}

// Every shipped scenario and tutorial goes on after a load as it went on
// before: what its script must remember lives in the engine's saved script
// data. Each one is saved before each of its steps and played on in a new
// match from the file alone: the step's action brings the next message and,
// after the last, the end of the match.
TEST_F(GameSavedMatchTest, TheShippedScenariosSavedBeforeEachStepReachTheirNextMessageAndTheirEnd) {
    typedef std::function<void(Game &)> Action;
    const auto runLua = [](const std::string &code) {
        return [code](Game &game) { game.getWorld()->getScriptManager()->getLuaScript().loadCode(code, "test"); };
    };
    // A delver walks a few cells.
    const Action moveADelver = [](Game &game) {
        const Faction *own = game.getWorld()->getFaction(0);
        for (int i = 0; i < own->getUnitCount(); ++i) {
            const Unit *unit = own->getUnit(i);
            if (unit->getType()->getName(false) != "delver") continue;
            for (int dx = 2; dx < 8; ++dx) {
                try {
                    game.getWorld()->setUnitPosition(unit->getId(), unit->getPos() + Vec2i(dx, 0));
                    return;
                } catch (const std::exception &) {
                    // Taken: one cell further.
                }
            }
        }
        FAIL() << "no delver could move";
    };
    const Action harvest = [](Game &game) { game.getWorld()->getScriptManager()->onResourceHarvested(); };
    // The Highguard's citadels fall.
    const Action citadelFalls = [](Game &game) {
        EXPECT_GT(ZorvanTest::unitsOfTypeFall(*game.getWorld()->getFaction(0), "citadel"), 0);
    };
    struct Step {
        const char *action;
        Action act;
        const char *message;
    };
    const struct {
        const char *name;
        PathType folder;
        const char *firstMessage;
        std::vector<Step> steps;
    } shipped[] = {
        {"first_steps",
         ptTutorials,
         "SelectAndMove",
         {{"a delver moves", moveADelver, "Harvest"},
          {"a delver harvests", harvest, "Build"},
          {"a granary goes up", runLua("local at = startLocation(0) createUnit('granary', 0, {at[1] + 8, at[2] + 8})"),
           "Done"}}},
        {"first_watch",
         ptScenarios,
         "WatchBegins",
         {{"the citadel falls", citadelFalls, "CitadelLost"}}},
    };
    // Two seconds of the match: the scripts look at the world once a second,
    // the match for its end once a second too.
    const auto playOn = [](Game &game) {
        game.setPaused(false, true);
        for (int frame = 0; frame < 82; ++frame) game.update();
        game.tick();
    };
    for (const auto &scenario : shipped) {
        SCOPED_TRACE(scenario.name);
        std::unique_ptr<Game> game = started(std::unique_ptr<Game>(
            new Game(nullptr, ZorvanTest::settingsOfScenario(scenario.name, scenario.folder), false)));
        ScriptManager *script = game->getWorld()->getScriptManager();
        ASSERT_NE(nullptr, script);
        ASSERT_FALSE(script->getMessageQueue().empty());
        EXPECT_EQ(scenario.firstMessage, script->getMessageQueue().back().text);
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step &step = scenario.steps[i];
            SCOPED_TRACE(step.action);
            playOn(*game);
            const std::string path =
                game->saveGame(std::string(scenario.name) + "_" + std::to_string(i) + ".xml", "saved/");
            game.reset();
            game = fromSavedGame(path);
            script = game->getWorld()->getScriptManager();
            ASSERT_NE(nullptr, script);
            // The player has read what was shown so far.
            while (!script->getMessageQueue().empty()) script->onMessageBoxOk(true);
            step.act(*game);
            playOn(*game);

            ASSERT_FALSE(script->getMessageQueue().empty()) << "no message after the load";
            EXPECT_EQ(step.message, script->getMessageQueue().back().text);
            EXPECT_EQ(i + 1 == scenario.steps.size(), script->getGameOver());
            EXPECT_EQ(0, script->getErrorCount());
        }
        EXPECT_TRUE(game->getGameOver()) << "the match has ended";
    }
}

// A saved game whose world fails to load is refused whole, its error naming
// the file: a half-made world (the units read, no path finder yet) must
// never take a step. The same set-up reads the join save a host sends.
TEST_F(GameSavedMatchTest, ASavedGameWhoseWorldFailsToLoadNeverRunsAndItsErrorNamesTheFile) {
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctHuman), false)));
    playFrames(*game, 20);
    const std::string saved = readText(game->saveGame("damaged.xml", "saved/"));
    const int firstId = game->getWorld()->getFaction(0)->getUnit(0)->getId();
    const int secondId = game->getWorld()->getFaction(0)->getUnit(1)->getId();
    game.reset();
    // The saved file with one attribute of the first unit's node made to
    // text (an empty text takes the attribute away).
    const std::size_t firstUnit = saved.find("<Unit ");
    ASSERT_NE(std::string::npos, firstUnit);
    int files = 0;
    const auto edited = [&](const std::string &attribute, const std::string &value, std::size_t unitAt) {
        std::string text = saved;
        const std::size_t at = text.find(" " + attribute + "=\"", unitAt);
        EXPECT_NE(std::string::npos, at) << attribute;
        const std::size_t end = text.find('"', at + attribute.size() + 3);
        text.replace(at, end + 1 - at, value.empty() ? std::string() : " " + attribute + "=\"" + value + "\"");
        const std::string path = logs.path() + "saved/damaged" + std::to_string(++files) + ".xml";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::size_t secondUnit = saved.find("<Unit ", firstUnit + 1);
    const std::vector<RefusedFile> cases = {
        {"a unit without its last attacker", edited("lastAttackerUnitId", "", firstUnit), "lastAttackerUnitId"},
        {"hp that is no number", edited("hp", "abc", firstUnit), "[abc]"},
        {"a position far outside the map", edited("pos", "x [100000] y [100000]", firstUnit), "does not fit on the map"},
        {"two units with one id", edited("id", std::to_string(firstId), secondUnit),
         "id is already in use: " + std::to_string(firstId)},
        {"hp below the unit's range", edited("hp", "-2147483648", firstUnit), "hp is out of range"},
    };
    ASSERT_NE(firstId, secondId);
    expectEachRefusedNamingItsFile(cases);
}

// What is read after the world refuses a damaged file the same way: the
// computer player's, the interface's, the selection's and the panel's nodes,
// the script's state without its code (the scenario could never go on), and
// settings that name a tech tree that is not installed.
TEST_F(GameSavedMatchTest, ASavedGameWhoseLaterNodesAreDamagedIsRefusedNamingTheFile) {
    std::unique_ptr<Game> game = started(
        std::unique_ptr<Game>(new Game(nullptr, ZorvanTest::settingsOfScenario("first_watch"), false)));
    playFrames(*game, 20);
    const std::string saved = readText(game->saveGame("later.xml", "saved/"));
    game.reset();
    int files = 0;
    // The saved file with an attribute of the first element of that name
    // removed, or given another value.
    const auto edited = [&](const std::string &element, const std::string &attribute, const std::string &value) {
        std::string text = saved;
        const std::size_t elementAt = text.find("<" + element + " ");
        EXPECT_NE(std::string::npos, elementAt) << element;
        const std::size_t at = text.find(" " + attribute + "=\"", elementAt);
        EXPECT_NE(std::string::npos, at) << attribute;
        if (elementAt != std::string::npos && at != std::string::npos) {
            EXPECT_LT(at, text.find('>', elementAt)) << attribute << " is an attribute of " << element;
            const std::size_t end = text.find('"', at + attribute.size() + 3);
            text.replace(at, end + 1 - at, value.empty() ? std::string() : " " + attribute + "=\"" + value + "\"");
        }
        const std::string path = logs.path() + "saved/later" + std::to_string(++files) + ".xml";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::vector<RefusedFile> cases = {
        {"a computer player without its timer", edited("AiInterface", "timer", ""), "timer"},
        {"an interface without its building site", edited("Gui", "posObjWorld", ""), "posObjWorld"},
        {"a selection without its team", edited("Selection", "teamIndex", ""), "teamIndex"},
        {"a panel without its progress bar", edited("Display", "progressBar", ""), "progressBar"},
        {"a script's state without its code", edited("ScriptManager", "code", ""), "code"},
        {"a tech tree that is not installed", edited("GameSettings", "tech", "fixture_tree"), "fixture_tree"},
    };
    expectEachRefusedNamingItsFile(cases);
}

// The host's join save arrives as a zlib stream: one that is no stream or is
// cut short does not unpack; one that unpacks to no saved game, to settings
// with a number out of range, or to fewer factions than the host's settings
// name is refused with a clear error and leaves no match behind; and so are
// settings that seat nobody at the player's start location.
TEST_F(GameSavedMatchTest, ABrokenOrHostileJoinSaveFromTheHostIsRefusedWithAClearError) {
    GameSettings host = settingsFor(ctHuman);
    host.setFactionControl(1, ctNetwork);
    std::unique_ptr<Game> game = started(std::unique_ptr<Game>(new Game(nullptr, host, false)));
    playFrames(*game, 10);
    const std::string saved = readText(game->saveGame("talvor-saved-server.xml", "temp/"));
    game.reset();
    int files = 0;
    const auto written = [&](const std::string &text) {
        const std::string path = logs.path() + "join" + std::to_string(++files);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    // Packed by python's zlib, not by the game's own code.
    const auto packed = [&](const std::string &text) {
        const std::string plain = written(text);
        EXPECT_TRUE(Shared::PlatformCommon::runShellCommand(
            {"python3", "-c",
             "import sys, zlib; open(sys.argv[2], 'wb').write(zlib.compress(open(sys.argv[1], 'rb').read(), 5))",
             plain, plain + ".zip"},
            0, nullptr));
        return plain + ".zip";
    };
    const auto replaced = [&](const std::string &from, const std::string &to, std::size_t after = 0) {
        std::string text = saved;
        const std::size_t at = text.find(from, after);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string whole = readText(packed(saved));
    std::string foreignRoot = saved;
    for (std::size_t at = foreignRoot.find("talvor-saved-game"); at != std::string::npos;
         at = foreignRoot.find("talvor-saved-game", at)) {
        foreignRoot.replace(at, 17, "other-game");
    }

    const std::string unpacked = logs.path() + "talvor-saved-client.xml";
    for (const std::string &archive : {written("this is no zlib stream"), written(whole.substr(0, whole.size() / 2))}) {
        EXPECT_FALSE(JoinInProgress::unpack(archive, unpacked)) << archive;
        EXPECT_FALSE(fileExists(unpacked)) << "nothing is left of a failed unpacking";
    }

    GameSettings threeFactions = host;
    threeFactions.setFactionCount(3);
    threeFactions.setFactionTypeName(2, "highguard");
    const struct {
        const char *name;
        std::string text;
        const GameSettings *settings;
        std::string error;
    } cases[] = {
        {"no XML", "<talvor-saved-game version=", &host, "Error loading XML: " + unpacked},
        {"a foreign root", foreignRoot, &host, "its root element is \"other-game\""},
        {"a settings number out of range",
         replaced("factionCount=\"2\"", "factionCount=\"9\"", saved.find("<GameSettings ")), &host,
         "factionCount = 9"},
        {"fewer factions than the host's settings", saved, &threeFactions,
         "holds 2 \"Faction\" nodes for a match of 3 factions"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(JoinInProgress::unpack(packed(c.text), unpacked));
        EXPECT_THAT(errorOf([&] { Game::newMatchFromSavedGame(unpacked, nullptr, false, c.settings); }),
                    HasSubstr(c.error));
        EXPECT_EQ(nullptr, Game::getInstance()) << "no match is left behind";
    }

    Shared::Xml::XmlTree tree;
    tree.load(logs.path() + "temp/talvor-saved-server.xml", Shared::Util::PathTagMap(), false, true);
    GameSettings joining = host;
    EXPECT_THAT(errorOf([&] { JoinSavedGame::adjust(tree.getRootNode()->getChild("Game"), joining, 5); }),
                HasSubstr("no faction to this player's start location 5"));
    EXPECT_EQ(0, joining.getThisFactionIndex()) << "the settings stay as they were";
}

namespace {

// A projectile of unit attackerId that still has its hit to come.
const Shared::Graphics::ProjectileParticleSystem *projectileInFlight(Game &game, int attackerId) {
    const Shared::Graphics::ParticleManager *manager = game.getWorld()->getUnitUpdater()->getParticleManager();
    for (const Shared::Graphics::ParticleSystem *system : manager->getParticleSystems()) {
        const auto *projectile = dynamic_cast<const Shared::Graphics::ProjectileParticleSystem *>(system);
        const auto *damager =
            projectile != nullptr ? dynamic_cast<const ParticleDamager *>(projectile->getObserver()) : nullptr;
        if (damager != nullptr && damager->getAttackerRef().getUnitId() == attackerId) {
            return projectile;
        }
    }
    return nullptr;
}

struct FrameState {
    uint32_t worldChecksum;
    int targetHp;
    bool operator==(const FrameState &other) const {
        return worldChecksum == other.worldChecksum && targetHp == other.targetHp;
    }
};

}  // namespace

// A crossbowman of the Highguard shoots at a Marshfolk unit; the match is
// saved while a bolt flies. The resumed match lands it at the same frame with
// the same damage, and its world is the same on every frame after.
class GameSavedProjectileTest : public GameSavedMatchTest {
protected:
    void SetUp() override {
        GameSavedMatchTest::SetUp();
        game = started(std::unique_ptr<Game>(new Game(nullptr, settingsFor(ctHuman), false)));
        playFrames(*game, 10);
        World *world = game->getWorld();
        Faction *enemies = world->getFaction(1);
        ASSERT_GT(enemies->getUnitCount(), 0);
        Unit *target = enemies->getUnit(0);
        targetId = target->getId();
        world->createUnit("crossbowman", 0, target->getPos() + Vec2i(4, 0), false);
        Faction *own = world->getFaction(0);
        attackerId = own->getUnit(own->getUnitCount() - 1)->getId();
        world->giveAttackCommand(attackerId, targetId);
        for (int frame = 0; frame < 400 && projectileInFlight(*game, attackerId) == nullptr; ++frame) {
            game->update();
        }
        ASSERT_NE(nullptr, projectileInFlight(*game, attackerId)) << "the crossbowman never shot";
        // One step into the flight, so that the bolt is neither new nor landed.
        game->update();
        ASSERT_NE(nullptr, projectileInFlight(*game, attackerId));
        savedPath = game->saveGame("bolt.xml", "saved/");
        savedText = readText(savedPath);
    }

    FrameState stateOf(Game &match) const {
        const Unit *target = match.getWorld()->findUnitById(targetId);
        return FrameState{match.getWorld()->getFrameCRC(), target != nullptr ? target->getHp() : -1};
    }

    std::vector<FrameState> play(Game &match, int count) const {
        std::vector<FrameState> states;
        for (int i = 0; i < count; ++i) {
            match.update();
            states.push_back(stateOf(match));
        }
        return states;
    }

    // The saved file with the first text from inside the attacker's list of
    // projectiles on replaced.
    std::string edited(const std::string &from, const std::string &to) {
        std::string text = savedText;
        const std::size_t list = text.find("<attackParticleSystems");
        EXPECT_NE(std::string::npos, list);
        const std::size_t at = text.find(from, list);
        EXPECT_NE(std::string::npos, at) << from;
        if (list != std::string::npos && at != std::string::npos) text.replace(at, from.size(), to);
        return written(text);
    }

    std::string written(const std::string &text) {
        const std::string path = logs.path() + "saved/bolt" + std::to_string(++files) + ".xml";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::unique_ptr<Game> game;
    int targetId = -1;
    int attackerId = -1;
    std::string savedPath;
    std::string savedText;
    int files = 0;
};

TEST_F(GameSavedProjectileTest, ABoltInFlightLandsAfterTheLoadAtTheSameFrameWithTheSameDamage) {
    EXPECT_THAT(savedText, HasSubstr("<attackParticleSystems"));
    EXPECT_THAT(savedText, HasSubstr("<ParticleDamager"));
    EXPECT_TRUE(Shared::PlatformCommon::runShellCommand({"xmllint", "--noout", savedPath}, 0, nullptr));
    const int frames = 120;
    const int hpAtSave = stateOf(*game).targetHp;
    const std::vector<FrameState> uninterrupted = play(*game, frames);
    // The bolt in flight lands first: the first loss of hit points is its.
    int hitAt = -1;
    for (int i = 0; i < frames && hitAt < 0; ++i) {
        if (uninterrupted[static_cast<std::size_t>(i)].targetHp < hpAtSave) hitAt = i;
    }
    ASSERT_GE(hitAt, 0) << "no hit within " << frames << " frames of the save";
    game.reset();

    std::unique_ptr<Game> resumed = fromSavedGame(savedPath);
    ASSERT_NE(nullptr, projectileInFlight(*resumed, attackerId)) << "the bolt is in the air again";
    EXPECT_EQ(hpAtSave, stateOf(*resumed).targetHp);
    resumed->setPaused(false, true);
    const std::vector<FrameState> resumedFrames = play(*resumed, frames);
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(uninterrupted[static_cast<std::size_t>(i)], resumedFrames[static_cast<std::size_t>(i)])
            << "the first frame that differs is " << i + 1 << " after the save; the bolt landed at " << hitAt + 1;
    }
}

// A file of an earlier version has no list: the match loads with no
// projectile in the air, and the bolt's damage is not done.
TEST_F(GameSavedProjectileTest, ASaveWithoutProjectilesLoadsWithNoneInTheAir) {
    std::string text = savedText;
    const std::size_t from = text.find("<attackParticleSystems");
    const std::size_t to = text.find("</attackParticleSystems>");
    ASSERT_NE(std::string::npos, from);
    ASSERT_NE(std::string::npos, to);
    text.erase(from, to + std::string("</attackParticleSystems>").size() - from);
    const int hpAtSave = stateOf(*game).targetHp;
    std::vector<FrameState> uninterrupted = play(*game, 120);
    game.reset();

    std::unique_ptr<Game> resumed = fromSavedGame(written(text));
    EXPECT_EQ(nullptr, projectileInFlight(*resumed, attackerId));
    resumed->setPaused(false, true);
    const std::vector<FrameState> resumedFrames = play(*resumed, 120);
    int firstLoss = -1;
    for (int i = 0; i < 120 && firstLoss < 0; ++i) {
        if (uninterrupted[static_cast<std::size_t>(i)].targetHp < hpAtSave) firstLoss = i;
    }
    ASSERT_GE(firstLoss, 0);
    EXPECT_EQ(hpAtSave, resumedFrames[static_cast<std::size_t>(firstLoss)].targetHp)
        << "without its bolt the first hit does not come";
}

TEST_F(GameSavedProjectileTest, ADamagedOrHostileProjectileIsRefusedWithAClearErrorOrSkipped) {
    game.reset();
    std::string many = savedText;
    {
        const std::size_t from = many.find("<ProjectileParticleSystem", many.find("<attackParticleSystems"));
        const std::size_t end = many.find("</attackParticleSystems>", from);
        ASSERT_NE(std::string::npos, from);
        ASSERT_NE(std::string::npos, end);
        const std::string entry = many.substr(from, end - from);
        std::string copies;
        for (int i = 0; i < 300; ++i) copies += entry;
        many.replace(from, end - from, copies);
    }
    const struct {
        const char *name;
        std::string path;
        const char *error;
    } refused[] = {
        {"a pool of two billion particles", edited("particleCount=\"1000\"", "particleCount=\"2000000000\""),
         "Saved attack effect has a pool of 2000000000 particles"},
        {"more live particles than its pool", edited("aliveParticleCount=\"", "aliveParticleCount=\"99999"),
         "invalid aliveParticleCount"},
        {"three hundred bolts in the air", written(many), "has 300 projectiles in flight (at most 256)"},
        {"an attack skill the unit lacks", edited("astName=\"attack_skill\"", "astName=\"no_such_skill\""),
         "no_such_skill"},
        {"a target field of neither land nor air", edited("targetField=\"", "targetField=\"7"),
         "is neither land nor air"},
        {"an attacker in a faction beyond the match", edited("factionIndex=\"0\"", "factionIndex=\"99\""),
         "factionIndex >= world->getFactionCount()"},
        {"another unit as the attacker",
         edited(" id=\"" + std::to_string(attackerId) + "\"", " id=\"" + std::to_string(targetId) + "\""),
         "as its attacker"},
        {"a path that is no number", edited("flatPos=\"", "flatPos=\"x [nan] y [nan] z [nan]\" old=\""),
         "found: [nan]"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const std::string error = errorOf([&] { fromSavedGame(c.path); });
        EXPECT_THAT(error, testing::StartsWith("The saved game [" + c.path + "] cannot be loaded: "));
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_EQ(nullptr, Game::getInstance()) << "no match is left behind";
    }

    // Entries that carry nothing the load can use are left out, and the
    // match goes on without them.
    std::string unknown = savedText;
    const std::size_t list = unknown.find("<attackParticleSystems");
    for (std::size_t at = unknown.find("ProjectileParticleSystem", list);
         at != std::string::npos && at < unknown.find("</attackParticleSystems>", list);
         at = unknown.find("ProjectileParticleSystem", at)) {
        unknown.replace(at, std::string("ProjectileParticleSystem").size(), "FutureParticleSystem");
    }
    const struct {
        const char *name;
        std::string path;
        bool inFlight;
    } skipped[] = {
        {"an effect of an unknown kind", written(unknown), false},
        {"a projectile place beyond the skill's list", edited("projectileIndex=\"0\"", "projectileIndex=\"99\""),
         true},
        {"a path beyond every float", edited("flatPos=\"", "flatPos=\"x [1e39] y [-1e39] z [0]\" old=\""), true},
        {"a place in the manager out of all range", edited("managerIndex=\"", "managerIndex=\"-2147483648\" x=\""),
         true},
    };
    for (const auto &c : skipped) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Game> resumed = fromSavedGame(c.path);
        EXPECT_EQ(c.inFlight, projectileInFlight(*resumed, attackerId) != nullptr);
        resumed->setPaused(false, true);
        play(*resumed, 120);
    }
}
