// The match as a program state, headless: built from the settings of a
// shipped map, loaded and set up by its own load and init, and stepped by its
// own frame update, it plays the same frames as the match test's loop of
// computer players, world frame and key frame; its speeds, its end, its
// error box and the process-wide rates it borrows.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <chrono>
#include <map>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "../ai/ai_match.h"
#include "../world/settings_match.h"
#include "match_test_settings.h"
#include "ai/ai_interface.h"
#include "child_process.h"
#include "game/stats.h"
#include "global/auto_test.h"
#include "global/logger.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "private_network.h"
#include "recording_network_interface.h"
#include "world/tileset.h"
#include "facilities/game_paths.h"
#include "platform/common/cache_manager.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "main/battle_end.h"
#include "main/program/program.h"
#include "main/program/program_rates.h"
#include "network/network_command.h"
#include "platform/sdl/mutex.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

GameSettings settingsFor(const std::string &map, const std::vector<ControlType> &players) {
    GameSettings settings;
    settings.setTech("emberfield");
    settings.setTileset("fenland");
    settings.setMap(map);
    const int count = static_cast<int>(players.size());
    settings.setFactionCount(count);
    settings.setThisFactionIndex(-1);
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    settings.setDefaultVictoryConditions(true);
    for (int i = 0; i < count; ++i) {
        settings.setFactionTypeName(i, i % 2 == 0 ? "highguard" : "marshfolk");
        settings.setFactionControl(i, players[static_cast<std::size_t>(i)]);
        settings.setTeam(i, i);
        settings.setStartLocationIndex(i, i);
    }
    return settings;
}

class GameMatchTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    void SetUp() override { ZorvanTest::useMatchTestSettings(); }

    // A match on a host without a player, loaded and set up as the program
    // does it.
    // With a player, slot 0 is the local human's.
    std::unique_ptr<Game> startMatch(const std::string &map, const std::vector<ControlType> &players,
                                     bool withPlayer = false) {
        Shared::Platform::setMainThreadId();
        GameSettings settings = settingsFor(map, players);
        if (withPlayer) {
            settings.setFactionControl(0, ctHuman);
            settings.setThisFactionIndex(0);
        }
        std::unique_ptr<Game> game(new Game(nullptr, settings, !withPlayer));
        game->load();
        game->init();
        return game;
    }

    ZorvanTest::HeadlessFor headless{true};
};

int frameCount(Game &game) { return game.getWorld()->getFrameCount(); }

// Every unit of the faction falls (one coming out of production falls the
// frame after) and is taken away once it has died.
void defeat(Game &game, int factionIndex) {
    Faction *loser = game.getWorld()->getFaction(factionIndex);
    for (int round = 0; round < 4000 && !game.getWorld()->factionLostGame(factionIndex); ++round) {
        for (int i = 0; i < loser->getUnitCount(); ++i) {
            Unit *unit = loser->getUnit(i);
            if (unit->isAlive() && unit->decHp(unit->getHp())) {
                unit->kill();
            }
        }
        game.update();
    }
}

// What a program that ends matches needs: a folder of the test's own for the
// lasting player statistics, and a screen for the battle-end screen's button.
struct ProgramForEndedMatches {
    typedef std::map<std::string, std::string> PathCache;
    ProgramForEndedMatches()
        : paths(Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(gamePathCacheKey)), savedPaths(paths) {
        paths["logs"] = logs.path();
        Config::getInstance().setInt("ScreenWidth", 1000, true);
        Config::getInstance().setInt("ScreenHeight", 750, true);
    }
    ~ProgramForEndedMatches() { paths = savedPaths; }
    ZorvanTest::TempDir logs;
    PathCache &paths;
    const PathCache savedPaths;
};

SDL_KeyboardEvent keyEvent(SDL_Keycode key) {
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.keysym.sym = key;
    return event;
}

// The rich start of the match test: more of each harvested resource.
void addRichStart(World *world) {
    const TechTree *techTree = world->getTechTree();
    for (int f = 0; f < world->getFactionCount(); ++f) {
        for (int r = 0; r < techTree->getResourceTypeCount(); ++r) {
            const ResourceType *type = techTree->getResourceType(r);
            if (type->getClass() == rcTech || type->getClass() == rcTileset) {
                world->getFaction(f)->incResourceAmount(type, 1000);
            }
        }
    }
}

// The local player's match (slot 0) made the program's state. A process
// without a screen plays no faction of its own: the test's player takes the
// first.
Game *startPlayersMatch(Program &program, const std::string &map, const std::vector<ControlType> &players,
                        const std::string &description) {
    Shared::Platform::setMainThreadId();
    GameSettings settings = settingsFor(map, players);
    settings.setThisFactionIndex(0);
    Game *game = new Game(&program, settings, false);
    program.setState(game);
    if (program.getState() != game) return nullptr;
    game->getWorld()->setThisFactionIndex(0);
    game->getWorld()->getStats()->init(static_cast<int>(players.size()), 0, description, "emberfield");
    return game;
}

// The player leaves: the program's loop takes the match to the battle-end
// screen (null when it did not).
BattleEnd *leaveToTheEndScreen(Program &program, Game &game) {
    game.requestQuit();
    game.update();
    if (!game.isQuitRequested()) return nullptr;
    program.loop();
    return dynamic_cast<BattleEnd *>(program.getState());
}

}  // namespace

// Four computer players of every level on the four-player map: the match's
// own update adds nothing and leaves nothing out of a world step.
TEST_F(GameMatchTest, AMatchOfComputerPlayersStepsTheSameWorldAsTheMatchTestLoop) {
    const int frames = std::getenv("CI") != nullptr ? 2000 : 10000;
    const std::vector<ControlType> players = {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega};
    std::vector<uint32_t> expected;
    {
        ZorvanTest::AiMatch::Setup setup;
        setup.sourceDir = ZorvanTest::demoDataRoot();
        setup.map = "four_meres";
        setup.players = players;
        ZorvanTest::AiMatch match(setup);
        for (int frame = 0; frame < frames; ++frame) {
            match.step();
            expected.push_back(match.getWorld()->getFrameCRC());
        }
    }
    std::unique_ptr<Game> game = startMatch("four_meres", players);
    ASSERT_EQ(4, game->getComputerPlayerCount());
    ASSERT_TRUE(game->isGameStarted());
    for (int frame = 0; frame < frames; ++frame) {
        game->update();
        ASSERT_EQ(frame + 1, frameCount(*game));
        ASSERT_EQ(expected[static_cast<std::size_t>(frame)], game->getWorld()->getFrameCRC())
            << "the first frame that differs, " << frame + 1;
        if ((frame + 1) % 40 == 0) {
            game->tick();
        }
    }
    EXPECT_FALSE(game->isQuitRequested());
}

// Once one side of the two-player map has lost, the next tick of the host
// marks the other as the winner and ends the match; leaving it hands the
// winner on in the statistics.
TEST_F(GameMatchTest, WhenASideIsDefeatedTheWinnerIsMarkedAndTheMatchQuits) {
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuMega, ctCpuEasy});
    addRichStart(game->getWorld());
    for (int frame = 0; frame < 200; ++frame) {
        game->update();
    }
    game->tick();
    EXPECT_FALSE(game->getGameOver());
    defeat(*game, 1);
    ASSERT_TRUE(game->getWorld()->factionLostGame(1));
    game->tick();
    EXPECT_TRUE(game->getGameOver());
    EXPECT_TRUE(game->getMainMessageBox().getEnabled()) << "the host is told the match is over";
    game->requestQuit();
    game->update();
    ASSERT_TRUE(game->isQuitRequested());
    const Stats stats = game->quitAndCollectStats();
    EXPECT_TRUE(stats.getVictory(0));
    EXPECT_FALSE(stats.getVictory(1));
    EXPECT_TRUE(stats.getHostedHeadless());
}

// The match's duration counts its world frames, at slow and fast speed as
// at normal, and ends with the match's decision: the end question may stay
// open while the world goes on.
TEST_F(GameMatchTest, TheDurationIsTheWorldTimeUpToTheDecision) {
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuMega, ctCpuEasy});
    const auto played = [&game] { return game->getWorld()->getStats()->getFramesToCalculatePlaytime(); };
    game->tick();
    for (const int raises : {0, 1, 4}) {
        SCOPED_TRACE(raises);
        game->lowerSpeed();
        game->lowerSpeed();
        for (int i = 0; i < raises; ++i) game->raiseSpeed();
        const int framesBefore = frameCount(*game);
        const int playedBefore = played();
        for (int i = 0; i < 40; ++i) game->update();
        EXPECT_GT(frameCount(*game), framesBefore);
        EXPECT_EQ(frameCount(*game) - framesBefore, played() - playedBefore);
    }
    defeat(*game, 1);
    game->tick();
    ASSERT_TRUE(game->getGameOver());
    const int atTheDecision = played();
    for (int i = 0; i < 40; ++i) game->update();
    EXPECT_EQ(atTheDecision, played()) << "the decided match's clock stands";
}

// The speed table: Slow runs a step on every other call, x3 three a call,
// a paused match none, a replay one even when paused; the keys are refused
// in a network match and while a script locks the speed.
TEST_F(GameMatchTest, SpeedsStepTheWorldAsTheirTableSays) {
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
    Lang &lang = Lang::getInstance();
    const auto stepsOf = [&game](int calls) {
        const int before = frameCount(*game);
        for (int i = 0; i < calls; ++i) {
            game->update();
        }
        return frameCount(*game) - before;
    };
    game->tick();
    game->lowerSpeed();
    EXPECT_EQ(0, game->getSpeed());
    EXPECT_EQ(lang.getString("GameSpeedSet") + " " + lang.getString("Slow"),
              game->getConsole()->getLines().front().text);
    const int linesAtSlow = game->getConsole()->getLineCount();
    game->lowerSpeed();
    EXPECT_EQ(linesAtSlow, game->getConsole()->getLineCount()) << "nothing below Slow";
    EXPECT_EQ(20, stepsOf(40));
    game->tick();
    for (int i = 0; i < 4; ++i) {
        game->raiseSpeed();
    }
    EXPECT_EQ(3, game->getSpeed()) << "FastSpeedLoops is 3";
    EXPECT_EQ("x3", game->getConsole()->getLines().front().text.substr(lang.getString("GameSpeedSet").size() + 1));
    EXPECT_EQ(3, stepsOf(1));
    game->setPaused(true, true);
    EXPECT_EQ(0, stepsOf(5));
    game->setPaused(false, true);

    game->setDisableSpeedChange(true);
    game->speedKeyPressed(false);
    EXPECT_EQ(3, game->getSpeed());
    game->setDisableSpeedChange(false);
    game->getGameSettings()->setFactionControl(1, ctNetwork);
    game->speedKeyPressed(false);
    EXPECT_EQ(3, game->getSpeed()) << "a network match keeps one pace for all";
    game->getGameSettings()->setFactionControl(1, ctCpuEasy);
    game->speedKeyPressed(false);
    EXPECT_EQ(2, game->getSpeed());

    game->setPaused(true, true);
    game->getCommander()->appendReplayCommand(NetworkCommand(), frameCount(*game) + 50);
    EXPECT_EQ(1, game->getWorldStepsPerUpdate()) << "a replay advances one step whatever the pause";
}

// The update and camera rates are the match's while it exists, the
// program's again after; a second match in the same process starts clean.
TEST_F(GameMatchTest, TheRatesComeBackAndASecondMatchStartsClean) {
    ProgramRates::updateFps = 33;
    ProgramRates::cameraFps = 77;
    {
        std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
        EXPECT_EQ(40, ProgramRates::updateFps);
        EXPECT_EQ(100, ProgramRates::cameraFps);
        EXPECT_EQ(game.get(), Game::getInstance());
        game->raiseSpeed();
        for (int i = 0; i < 30; ++i) {
            game->update();
        }
        EXPECT_EQ(40, ProgramRates::updateFps) << "a speed change never alters the rates";
    }
    EXPECT_EQ(33, ProgramRates::updateFps);
    EXPECT_EQ(77, ProgramRates::cameraFps);
    EXPECT_EQ(nullptr, Game::getInstance());
    std::unique_ptr<Game> second = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
    EXPECT_EQ(0, frameCount(*second));
    EXPECT_EQ(1, second->getSpeed());
    EXPECT_EQ(2, second->getComputerPlayerCount());
    second->update();
    EXPECT_EQ(1, frameCount(*second));
    second.reset();
    ProgramRates::updateFps = 40;
    ProgramRates::cameraFps = 100;
}

// The network's receiver threads report errors: the text waits for the main
// thread, whose next update puts it in the match's error box.
TEST_F(GameMatchTest, AnErrorFromAnotherThreadIsShownByTheMainThread) {
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy}, true);
    std::thread receiver([] { Game::ErrorDisplayMessage("first", false); Game::ErrorDisplayMessage("second", false); });
    receiver.join();
    EXPECT_TRUE(game->getErrorMessage().empty()) << "nothing is shown from the receiving thread";
    game->update();
    EXPECT_EQ("second", game->getErrorMessage()) << "the later error replaces the earlier";
    game->requestQuit();
    game->update();
    EXPECT_FALSE(game->isQuitRequested()) << "the quit waits until the box is closed";
    game->closeErrorBox();
    game->update();
    EXPECT_TRUE(game->isQuitRequested());
}

// A computer player that has not ended its step holds the world back past
// the wait's limit: the match logs and waits on, and never steps under it.
TEST_F(GameMatchTest, TheWorldNeverStepsWhileAComputerPlayerIsStillThinking) {
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
    game->setComputerPlayerWaitLimit(20);
    Shared::Platform::Mutex *stepLock = game->getAiInterface(0)->getInterfaceMutex();
    std::atomic<bool> locked{false};
    std::atomic<bool> released{false};
    // The computer player's step takes this lock: held, the step cannot end.
    std::thread holder([&] {
        stepLock->lock();
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        stepLock->unlock();
    });
    while (!locked) {
        std::this_thread::yield();
    }
    const int before = frameCount(*game);
    game->update();
    EXPECT_TRUE(released.load()) << "the step waited for the computer player";
    EXPECT_EQ(before + 1, frameCount(*game));
    holder.join();
}

TEST(GamePerformanceSamples, EachOlderSampleCountsHalfAsMuch) {
    Game game;
    game.addPerformanceSample("key", 10);
    EXPECT_EQ(10, game.getPerformanceCounts().at("key"));
    game.addPerformanceSample("key", 10);
    EXPECT_EQ(15, game.getPerformanceCounts().at("key"));
    game.addPerformanceSample("key", 0);
    EXPECT_EQ(7, game.getPerformanceCounts().at("key"));
    game.addPerformanceSample("negative", -3);
    game.addPerformanceSample("negative", 5);
    EXPECT_EQ(4, game.getPerformanceCounts().at("negative")) << "-3 / 2 truncates toward zero";
}

// A saved game resumed by itself: its document serves the set-up only (a
// later scenario change finds no node to pass on), while the match still
// knows it came from a saved game for its first frame.
TEST_F(GameMatchTest, ASavedGameIsReadByTheSetUpAndLetGoAfterIt) {
    const GameSettings settings = settingsFor("twin_fords", {ctCpuEasy, ctCpuUltra});
    const ZorvanTest::SavedGamesInTempFolder savedGames;
    std::string path;
    std::vector<uint32_t> played;
    {
        std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuUltra});
        for (int frame = 0; frame < 120; ++frame) {
            game->update();
        }
        path = game->saveGame("resumed_match.xml", "saved/");
    }
    std::unique_ptr<Game> resumed(new Game(nullptr, settings, true));
    resumed->loadGame(path);
    ASSERT_NE(nullptr, resumed->getLoadGameNode());
    resumed->load();
    resumed->init();
    EXPECT_EQ(nullptr, resumed->getLoadGameNode());
    EXPECT_TRUE(resumed->wasLoadedFromSavedGame());
    EXPECT_EQ(120, frameCount(*resumed));
    EXPECT_TRUE(resumed->getPaused()) << "a resumed match waits for its player";
    resumed->render();
    EXPECT_FALSE(resumed->isFirstRenderPending());
    resumed->setPaused(false, true);
    resumed->update();
    EXPECT_EQ(121, frameCount(*resumed));
}

// The start wait answers that not every player is ready (a time-out, a peer
// with other content, a cancel): the match does not start and says why.
TEST_F(GameMatchTest, AMatchWhoseStartWaitFailsDoesNotStart) {
    ZorvanTest::InstalledRecordingInterface network;
    network->setReadyAnswer(false);
    Shared::Platform::setMainThreadId();
    std::unique_ptr<Game> game(new Game(nullptr, settingsFor("twin_fords", {ctCpuEasy, ctCpuEasy}), true));
    game->load();
    try {
        game->init();
        FAIL() << "the match started without every player";
    } catch (const Shared::Platform::talvor_runtime_error &error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("not every player is ready")) << error.what();
    }
    EXPECT_FALSE(game->isGameStarted());
    EXPECT_EQ(0, frameCount(*game));
}

// In the automatic test mode the match runs its play time from its own first
// update, then ends through its quit road; with the exit setting the program
// is to end after it.
TEST_F(GameMatchTest, TheAutomaticTestEndsTheMatchWhenItsTimeFromTheFirstUpdateIsOver) {
    // The automatic test keeps the match it leaves as a saved game.
    const ZorvanTest::SavedGamesInTempFolder savedGames;
    Config &config = Config::getInstance();
    config.setBool("AutoTest", true, true);
    config.setInt("AutoTestMaxGameSeconds", 60, true);
    config.setBool("AutoTestExitAfterGame", true, true);
    int64_t now = 1000;
    AutoTest &autoTest = AutoTest::getInstance();
    autoTest.setClock([&now] { return now; });
    // A match left before its time does not lend its start to the next one.
    autoTest.updateGame(std::unique_ptr<Game>(new Game()).get());
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
    now = 5000;
    game->update();
    EXPECT_EQ(1, frameCount(*game)) << "the world steps as in any match";
    now = 5060;
    game->update();
    game->update();
    EXPECT_FALSE(game->isQuitRequested()) << "60 seconds after the first update are not over yet";
    EXPECT_FALSE(autoTest.isEndProgramPending());
    now = 5061;
    game->update();
    EXPECT_TRUE(autoTest.isEndProgramPending());
    game->update();
    EXPECT_TRUE(game->isQuitRequested());
    config.setBool("AutoTest", false, true);
    config.setBool("AutoTestExitAfterGame", false, true);
    autoTest.setClock([] { return static_cast<int64_t>(std::time(nullptr)); });
}

// The loading screen shows a hint of the player's own hint file, found in
// the user data root before the game's data.
TEST_F(GameMatchTest, TheLoadingScreenShowsAHintOfTheHintFiles) {
    std::string root = Config::getInstance().getString("UserData_Root");
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    const std::string file = root + "data/lang/hint/hint_english.lng";
    Shared::PlatformCommon::createDirectoryPaths(root + "data/lang/hint");
    std::ofstream(file) << "hint1=Build farms before the winter\n";
    Logger::getInstance().discardHints();
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
    EXPECT_EQ("Build farms before the winter", Logger::getInstance().getHintText());
    std::remove(file.c_str());
    Logger::getInstance().discardHints();
}

// Without rain effects a rainy match is clear and hears no rain; snow keeps
// its weather and its ambience. Without a window no weather is made to draw.
TEST_F(GameMatchTest, ARainyMatchWithoutRainEffectsIsClearAndNoWindowMakesNoWeather) {
    const struct {
        const char *what;
        bool effects;
        Weather weather;
        Weather expected;
    } cases[] = {
        {"rain with effects", true, wRainy, wRainy},
        {"rain without effects", false, wRainy, wSunny},
        {"snow without effects", false, wSnowy, wSnowy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Config::getInstance().setBool("RainEffect", c.effects, true);
        std::unique_ptr<Game> game(new Game(nullptr, settingsFor("twin_fords", {ctCpuEasy, ctCpuEasy}), true));
        game->load();
        Tileset *tileset = game->getWorld()->getTileset();
        tileset->setWeather(c.weather);
        game->init();
        EXPECT_EQ(c.expected, tileset->getWeather());
        EXPECT_EQ(nullptr, game->getWeatherParticleSystem());
        const Shared::Sound::StrSound *ambience = nullptr;
        if (c.expected == wRainy) {
            ambience = tileset->getAmbientSounds()->getRain();
        } else if (c.expected == wSnowy) {
            ambience = tileset->getAmbientSounds()->getSnow();
        }
        EXPECT_EQ(ambience, game->getCurrentAmbientSound());
        game->update();
        EXPECT_EQ(1, frameCount(*game));
    }
    Config::getInstance().setBool("RainEffect", true, true);
}

// A host without a player draws nothing: it prints its statistics at once and
// then at its interval, and once no player is connected it ends the match.
TEST_F(GameMatchTest, AHeadlessHostReportsItsStatisticsAndEndsWhenNoPlayerIsLeft) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    Config &config = Config::getInstance();
    config.setInt("GameStatsDumpIntervalSeconds", 600, true);
    {
        std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
        game->update();
        testing::internal::CaptureStdout();
        game->render();
        game->render();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0u, printed.find("== Current in-game stats (interval 600) ==\nRender FPS: ")) << printed;
        EXPECT_NE(std::string::npos, printed.find("Total unit count: ")) << printed;
        EXPECT_NE(std::string::npos, printed.find("Map: twin_fords\n")) << printed;
        EXPECT_EQ(printed.find("== Current"), printed.rfind("== Current")) << "one report per interval";
        EXPECT_EQ(std::string::npos, printed.find("MouseXY")) << "no pointer on a host without a player";
        EXPECT_FALSE(game->isQuitRequested()) << "a match without a server has nobody to lose";
    }
    // The host's status log goes to a folder of the test's own, not the checkout.
    ZorvanTest::TempDir logs;
    typedef std::map<std::string, std::string> PathCache;
    PathCache &paths = Shared::PlatformCommon::CacheManager::getCachedItem<PathCache>(gamePathCacheKey);
    const PathCache savedPaths = paths;
    paths["logs"] = logs.path();
    config.setString("PortServer", std::to_string(ZorvanTest::freeLoopbackPort()), true);
    config.setString("ServerAdminPort", std::to_string(ZorvanTest::freeLoopbackPort()), true);
    config.setBool("EnableFTPServer", false, true);
    NetworkManager::setServerInterfaceFactory([](bool) { return new ServerInterface(false); });
    NetworkManager::getInstance().init(nrServer);
    {
        std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
        testing::internal::CaptureStdout();
        game->render();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(game->isQuitRequested()) << "no player is connected to the host";
    }
    NetworkManager::getInstance().end();
    NetworkManager::setServerInterfaceFactory(nullptr);
    paths = savedPaths;
    config.setBool("EnableFTPServer", true, true);
}

// Once a match is set up, a player the computer took over is shown with the
// computer's prefix before the name.
TEST_F(GameMatchTest, APlayerTheComputerTookOverIsNamedWithTheComputerPrefix) {
    std::unique_ptr<Game> game = startMatch("twin_fords", {ctCpuEasy, ctCpuEasy});
    GameSettings *settings = game->getGameSettings();
    settings->setNetworkPlayerName(1, "Mira");
    settings->setNetworkPlayerStatuses(1, npstDisconnected);
    EXPECT_EQ("*" + Lang::getInstance().getString("AI") + "* Mira", settings->getNetworkPlayerName(1));
    EXPECT_EQ("Mira", (settings->setNetworkPlayerStatuses(1, 0), settings->getNetworkPlayerName(1)));
}

// The program's way out of a won match: the loop collects the statistics,
// the match ends and hands itself to the battle-end screen, which shows the
// match's statistics and leads to the main menu, taking the match with it.
TEST_F(GameMatchTest, AWonMatchEndsInTheBattleEndScreenWhichLeadsOn) {
    const ProgramForEndedMatches setUp;
    ProgramRates::updateFps = 33;
    {
        Program program;
        Game *game = startPlayersMatch(program, "twin_fords", {ctHuman, ctCpuEasy}, "twin fords");
        ASSERT_NE(nullptr, game);
        defeat(*game, 1);
        game->tick();
        ASSERT_TRUE(game->getGameOver());
        EXPECT_EQ(Lang::getInstance().getString("YouWin") + " " + Lang::getInstance().getString("ExitBattleQuestion"),
                  game->getMainMessageBox().getText());
        BattleEnd *screen = leaveToTheEndScreen(program, *game);
        ASSERT_NE(nullptr, screen);
        EXPECT_TRUE(screen->getMatchStats().getVictory(0));
        EXPECT_FALSE(screen->getMatchStats().getVictory(1));
        ASSERT_NE(nullptr, screen->getMatchSettings());
        EXPECT_EQ("twin_fords", screen->getMatchSettings()->getMap());
        EXPECT_EQ(nullptr, Game::getInstance()) << "the ended match is no longer the running one";
        EXPECT_EQ(33, ProgramRates::updateFps) << "the program's rate is back while the match still exists";
        EXPECT_TRUE(std::ifstream(setUp.logs.file("player-stats.ini")).good()) << "the lasting statistics were stored";

        screen->keyDown(keyEvent(SDLK_RETURN));
        EXPECT_EQ(screen, program.getState()) << "Return without the box does nothing";
        screen->keyDown(keyEvent(SDLK_ESCAPE));
        EXPECT_TRUE(screen->isExitConfirmShown());
        screen->keyDown(keyEvent(SDLK_ESCAPE));
        EXPECT_FALSE(screen->isExitConfirmShown());
        screen->keyDown(keyEvent(SDLK_ESCAPE));
        screen->keyDown(keyEvent(SDLK_RETURN));
        // The menus need a window to open (the window test follows them
        // there); here it is enough that the screen gave way.
        EXPECT_NE(screen, program.getState()) << "the battle-end screen leads on";
    }
    ProgramRates::updateFps = 40;
}

// A player who leaves a match still undecided: the battle-end screen has the
// result each faction reached (the fallen one lost, the others neither won
// nor lost) and when the player left.
TEST_F(GameMatchTest, LeavingAnUndecidedMatchShowsEachResultAndWhenThePlayerLeft) {
    const ProgramForEndedMatches setUp;
    {
        Program program;
        Game *game = startPlayersMatch(program, "four_meres", {ctHuman, ctCpuEasy, ctCpuEasy}, "four meres");
        ASSERT_NE(nullptr, game);
        defeat(*game, 2);
        game->tick();
        ASSERT_FALSE(game->getGameOver()) << "two sides stand";
        const int leftAt = frameCount(*game);
        BattleEnd *screen = leaveToTheEndScreen(program, *game);
        ASSERT_NE(nullptr, screen);
        const Stats &stats = screen->getMatchStats();
        EXPECT_STREQ("ResultUndecided", BattleEnd::resultKey(stats, 0));
        EXPECT_STREQ("ResultUndecided", BattleEnd::resultKey(stats, 1));
        EXPECT_STREQ("Defeat", BattleEnd::resultKey(stats, 2));
        EXPECT_EQ(leftAt, stats.getPlayerLeftBeforeEndFrame(0));
        EXPECT_FALSE(stats.isTakenOverByComputer(0)) << "nobody plays a match its only player left";
        EXPECT_EQ(-1, stats.getPlayerLeftBeforeEndFrame(1));
        EXPECT_EQ("four meres - " + Lang::getInstance().getString("ResultUndecided"), screen->getHeading());
    }
}

// A host without a player prints the statistics when its match ends; its
// battle-end screen draws nothing and opens the host's lobby again, or ends
// the program when it was started for one match.
TEST_F(GameMatchTest, AHeadlessHostPrintsTheStatisticsAndGoesBackToItsLobby) {
    const ProgramForEndedMatches setUp;
    for (bool quitAfterGame : {false, true}) {
        Program program;
        Shared::Platform::setMainThreadId();
        Game *game = new Game(&program, settingsFor("twin_fords", {ctCpuEasy, ctCpuEasy}), true);
        program.setState(game);
        game->requestQuit();
        game->update();
        testing::internal::CaptureStdout();
        program.loop();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, printed.find("Game ending with stats:\n-----------------------\nDescription: "));
        EXPECT_NE(std::string::npos, printed.find("Faction count: 2\n"));
        BattleEnd *screen = dynamic_cast<BattleEnd *>(program.getState());
        ASSERT_NE(nullptr, screen);
        EXPECT_TRUE(screen->getMatchStats().getHostedHeadless());
        BattleEnd::setQuitAfterGame(quitAfterGame);
        screen->update();
        if (quitAfterGame) {
            EXPECT_TRUE(program.isShutdownRequested());
            EXPECT_EQ(screen, program.getState());
        } else {
            EXPECT_FALSE(program.isShutdownRequested());
            EXPECT_EQ(nullptr, dynamic_cast<BattleEnd *>(program.getState())) << "the lobby came back";
        }
    }
    BattleEnd::setQuitAfterGame(false);
}
