// A scenario whose script queues the next one: the match changes to it at the
// end of its update, keeping the factions (units, tech tree and computer
// players stay, the map is new) or restarting as a new match; the automatic
// test never changes. Also the match's small services: faction previews for
// the checksum pre-cache thread, marker notes, the per-step faction checksums,
// the mouse wheel and the free team.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "scenario_game_settings.h"
#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "match_test_settings.h"
#include "ai/ai_interface.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "main/program/program_rates.h"
#include "platform/common/file_utils.h"
#include "platform/sdl/thread.h"
#include "recording_network_interface.h"
#include "temp_dir.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

std::string userFolder(const std::string &kind) {
    std::string root = Config::getInstance().getString("UserData_Root");
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    return root + kind + "/";
}

void writeText(const std::string &path, const std::string &text) {
    Shared::PlatformCommon::createDirectoryPaths(path.substr(0, path.rfind('/')));
    std::ofstream(path) << text;
}

struct ScenarioSpec {
    std::string name;
    std::string map;
    int players;
    bool defaultUnits;
    std::string startup;  // the script's startup body
};

// A scenario of computer players in the user's scenario folder.
void writeScenario(const ScenarioSpec &spec) {
    std::string players;
    for (int i = 0; i < spec.players; ++i) {
        players += std::string("        <player control=\"cpu-easy\" faction=\"") +
                   (i % 2 == 0 ? "highguard" : "marshfolk") + "\" team=\"" + std::to_string(i + 1) + "\" />\n";
    }
    const std::string units = spec.defaultUnits ? "true" : "false";
    writeText(userFolder("scenarios") + spec.name + "/" + spec.name + ".xml",
              "<?xml version=\"1.0\" standalone=\"yes\"?>\n<scenario>\n    <difficulty value=\"2\" />\n"
              "    <players>\n" + players + "    </players>\n    <map value=\"" + spec.map +
                  "\" />\n    <tileset value=\"fenland\" />\n    <tech-tree value=\"emberfield\" />\n"
                  "    <default-units value=\"" + units + "\" />\n    <default-resources value=\"true\" />\n"
                  "    <default-victory-conditions value=\"false\" />\n    <fog-of-war value=\"true\" />\n"
                  "    <scripts>\n        <startup>" + spec.startup + "</startup>\n    </scripts>\n</scenario>\n");
}

class GameScenarioChangeTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZorvanTest::setUpDemoContentGame();
        // The first scenario of each chain queues the next at its start;
        // every scenario has a startup of its own, so none runs the last one's.
        writeScenario({"chain_kept_start", "twin_fords", 2, true, "loadScenario('chain_kept_next', 1)"});
        writeScenario({"chain_kept_next", "four_meres", 2, false, "giveResource('ore', 0, 5)"});
        writeScenario({"chain_fresh_start", "twin_fords", 2, true, "loadScenario('chain_fresh_next', 0)"});
        writeScenario({"chain_fresh_next", "four_meres", 3, true, "giveResource('ore', 0, 5)"});
    }

    void SetUp() override {
        ZorvanTest::useMatchTestSettings();
        Config::getInstance().setBool("AutoTest", false, true);
    }
    void TearDown() override { Config::getInstance().setBool("AutoTest", false, true); }

    // A match of the scenario on a host without a player, as the program
    // starts it.
    std::unique_ptr<Game> startScenario(const std::string &name) {
        Shared::Platform::setMainThreadId();
        std::unique_ptr<Game> game(new Game(nullptr, ZorvanTest::settingsOfScenario(name), true));
        game->load();
        game->init();
        return game;
    }

    ZorvanTest::HeadlessFor headless{true};
};

std::set<int> unitIdsOf(const World &world) {
    std::set<int> ids;
    for (int f = 0; f < world.getFactionCount(); ++f) {
        for (int i = 0; i < world.getFaction(f)->getUnitCount(); ++i) {
            ids.insert(world.getFaction(f)->getUnit(i)->getId());
        }
    }
    return ids;
}

struct MapSize {
    int w, h;
};

MapSize mapSizeOf(const std::string &name) {
    Shared::Platform::setMainThreadId();
    std::unique_ptr<Game> probe(new Game(nullptr, ZorvanTest::settingsOfScenario(name), true));
    probe->load();
    return {probe->getWorld()->getMap()->getW(), probe->getWorld()->getMap()->getH()};
}

}  // namespace

// The factions stay: the same tech tree, factions, units and computer
// players go on on the new map; the camera keeps its place.
TEST_F(GameScenarioChangeTest, AKeptFactionsChangeSwapsTheMapUnderTheSameFactionsAndPlayers) {
    const MapSize nextMap = mapSizeOf("chain_kept_next");
    std::unique_ptr<Game> game = startScenario("chain_kept_start");
    World *world = game->getWorld();
    ASSERT_EQ("chain_kept_next", world->getQueuedScenarioName()) << "the start script queued the next scenario";
    EXPECT_TRUE(world->getQueuedScenarioKeepFactions());
    const TechTree *techTree = world->getTechTree();
    const Faction *first = world->getFaction(0);
    const AiInterface *firstPlayer = game->getAiInterface(0);
    const std::set<int> units = unitIdsOf(*world);
    ASSERT_FALSE(units.empty());
    const Shared::Graphics::Vec3f cameraBefore = game->getGameCamera()->getPos();
    const MapSize startMap{world->getMap()->getW(), world->getMap()->getH()};
    ASSERT_TRUE(startMap.w != nextMap.w || startMap.h != nextMap.h) << "the fixture's maps must differ";

    game->update();

    EXPECT_EQ(world, game->getWorld());
    EXPECT_TRUE(world->getQueuedScenarioName().empty());
    EXPECT_EQ("chain_kept_next", game->getGameSettings()->getScenario());
    EXPECT_EQ("four_meres", game->getGameSettings()->getMap());
    EXPECT_EQ(nextMap.w, world->getMap()->getW());
    EXPECT_EQ(nextMap.h, world->getMap()->getH());
    EXPECT_EQ(techTree, world->getTechTree()) << "the tech tree stays loaded";
    EXPECT_EQ(first, world->getFaction(0));
    EXPECT_EQ(2, world->getFactionCount());
    EXPECT_EQ(firstPlayer, game->getAiInterface(0)) << "the computer players go on";
    EXPECT_EQ(units, unitIdsOf(*world)) << "the same units, no new starting units";
    for (int f = 0; f < world->getFactionCount(); ++f) {
        for (int i = 0; i < world->getFaction(f)->getUnitCount(); ++i) {
            const Unit *unit = world->getFaction(f)->getUnit(i);
            EXPECT_TRUE(world->getMap()->isInside(unit->getPos())) << "unit " << unit->getId();
        }
    }
    EXPECT_FLOAT_EQ(cameraBefore.x, game->getGameCamera()->getPos().x) << "not moved to a start location";
    EXPECT_FLOAT_EQ(cameraBefore.z, game->getGameCamera()->getPos().z);
    EXPECT_TRUE(game->isGameStarted());
    EXPECT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
    const int frame = world->getFrameCount();
    for (int i = 0; i < 40; ++i) {
        game->update();
    }
    EXPECT_EQ(frame + 40, world->getFrameCount()) << "the match plays on";
    EXPECT_FALSE(game->isQuitRequested());
}

// Without kept factions the match starts again with the next scenario's
// settings: new factions and computer players, the counters and the speed
// of a new match, the program's rates as a new match sets them.
TEST_F(GameScenarioChangeTest, AFullRestartBuildsANewMatchOfTheNextScenario) {
    ProgramRates::updateFps = 33;
    ProgramRates::cameraFps = 77;
    {
        std::unique_ptr<Game> game = startScenario("chain_fresh_start");
        ASSERT_EQ("chain_fresh_next", game->getWorld()->getQueuedScenarioName());
        game->raiseSpeed();
        ASSERT_EQ(2, game->getSpeed());
        game->tick();
        ASSERT_EQ(1u, game->getTickCount());

        game->update();

        World *world = game->getWorld();
        EXPECT_TRUE(world->getQueuedScenarioName().empty());
        EXPECT_EQ("chain_fresh_next", game->getGameSettings()->getScenario());
        EXPECT_EQ(3, world->getFactionCount()) << "the next scenario's factions";
        EXPECT_EQ(3, game->getComputerPlayerCount());
        EXPECT_NE(nullptr, game->getAiInterface(2));
        EXPECT_EQ(1, game->getSpeed()) << "back to normal speed";
        EXPECT_EQ(0u, game->getTickCount());
        EXPECT_EQ(0, world->getFrameCount()) << "a new match starts at frame 0";
        EXPECT_EQ(40, ProgramRates::updateFps);
        EXPECT_EQ(100, ProgramRates::cameraFps);
        EXPECT_TRUE(game->isGameStarted());
        EXPECT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
        for (int i = 0; i < 20; ++i) {
            game->update();
        }
        EXPECT_EQ(20, world->getFrameCount());
    }
    EXPECT_EQ(33, ProgramRates::updateFps) << "the match's end gives back the rates from before it";
    EXPECT_EQ(77, ProgramRates::cameraFps);
    ProgramRates::updateFps = 40;
    ProgramRates::cameraFps = 100;
}

TEST_F(GameScenarioChangeTest, UnderTheAutomaticTestAQueuedScenarioIsNeverStarted) {
    for (const char *name : {"chain_kept_start", "chain_fresh_start"}) {
        // The match reads the setting as it is made.
        Config::getInstance().setBool("AutoTest", true, true);
        std::unique_ptr<Game> game = startScenario(name);
        const Faction *first = game->getWorld()->getFaction(0);
        for (int i = 0; i < 3; ++i) {
            game->update();
        }
        EXPECT_EQ(name, game->getGameSettings()->getScenario());
        EXPECT_FALSE(game->getWorld()->getQueuedScenarioName().empty());
        EXPECT_EQ(first, game->getWorld()->getFaction(0));
        EXPECT_EQ(3, game->getWorld()->getFrameCount());
        Config::getInstance().setBool("AutoTest", false, true);
    }
}

// A match resumed from a saved game whose script had queued a kept-factions
// change: the change reads nothing of the saved document, which went at the
// end of the set-up (the sanitizer build sees any read of it).
TEST_F(GameScenarioChangeTest, ASavedGameResumedAndChangedKeepingTheFactionsReadsNoFreedNode) {
    const ZorvanTest::SavedGamesInTempFolder savedGames;
    std::string path;
    std::set<int> units;
    {
        std::unique_ptr<Game> game = startScenario("chain_kept_start");
        ASSERT_EQ("chain_kept_next", game->getWorld()->getQueuedScenarioName());
        units = unitIdsOf(*game->getWorld());
        path = game->saveGame("queued_change.xml", "saved/");
    }
    std::unique_ptr<Game> resumed(new Game(nullptr, ZorvanTest::settingsOfScenario("chain_kept_start"), true));
    resumed->loadGame(path);
    resumed->load();
    resumed->init();
    ASSERT_EQ(nullptr, resumed->getLoadGameNode());
    ASSERT_EQ("chain_kept_next", resumed->getWorld()->getQueuedScenarioName()) << "the queue is part of the save";
    resumed->setPaused(false, true);

    resumed->update();

    EXPECT_EQ("chain_kept_next", resumed->getGameSettings()->getScenario());
    EXPECT_EQ(units, unitIdsOf(*resumed->getWorld()));
    EXPECT_TRUE(resumed->getErrorMessage().empty()) << resumed->getErrorMessage();
    for (int i = 0; i < 10; ++i) {
        resumed->update();
    }
    EXPECT_FALSE(resumed->isQuitRequested());
}

// A name no scenario folder holds: the change fails as an update error, which
// ends the match and tells the player.
TEST_F(GameScenarioChangeTest, AQueuedScenarioThatDoesNotExistEndsTheMatchWithItsError) {
    std::unique_ptr<Game> game = startScenario("chain_kept_next");
    game->getWorld()->setQueuedScenario("no_such_scenario", true);
    game->update();
    EXPECT_TRUE(game->getWorld()->getQueuedScenarioName().empty()) << "the queue is taken before the change";
    EXPECT_FALSE(game->getErrorMessage().empty());
    game->closeErrorBox();
    game->update();
    EXPECT_TRUE(game->isQuitRequested());
}

// The full restart ends the world more than once on its way: ending an
// ended (or cleaned-up) world finds nothing more to end.
TEST_F(GameScenarioChangeTest, EndingAWorldAgainIsHarmless) {
    std::unique_ptr<Game> game = startScenario("chain_kept_start");
    World *world = game->getWorld();
    game->endComputerPlayers();
    game->getGui()->end();
    world->end();
    EXPECT_EQ(0, world->getFactionCount());
    world->end();
    world->cleanup();
    world->end();
    EXPECT_EQ(0, world->getFactionCount());
    EXPECT_EQ(nullptr, world->getTechTree());
    game.reset();  // the match's own end ends the world once more
}

// --- Service hooks and small operations ---

class GameServiceHooksTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }
    void TearDown() override { Config::getInstance().setBool("FactionPreview", true, true); }
    ZorvanTest::HeadlessFor headless{true};
};

// The previews: a faction's preview picture before its loading picture; a
// faction whose definition is broken is left out and the asking thread
// lives on; a tree without factions gives nothing.
TEST_F(GameServiceHooksTest, FactionPreviewsSkipABrokenFactionOnThePreCacheThread) {
    const std::string tree = userFolder("techs") + "previewtree/factions/";
    writeText(tree + "alpha/preview_screen.png", "not read here");
    writeText(tree + "alpha/loading_screen.png", "not read here");
    writeText(tree + "beta/loading_screen.png", "not read here");
    // No picture of its own: its definition is read for a linked tree.
    writeText(tree + "broken/broken.xml", "<faction><link><techtree name=\"x\"></faction");
    writeText(userFolder("techs") + "barrentree/readme.txt", "no factions");
    bool used = false;
    EXPECT_ANY_THROW(Game::extractFactionLogoFile(used, "broken", "", "previewtree", nullptr, "loading_screen*.*"))
        << "the fixture's broken faction makes the logo search fail";

    const std::vector<std::string> expected{tree + "alpha/preview_screen.png", tree + "beta/loading_screen.png"};
    EXPECT_EQ(expected, Game::findFactionPreviewFiles("previewtree"));
    EXPECT_TRUE(Game::findFactionPreviewFiles("barrentree").empty());
    EXPECT_TRUE(Game::findFactionPreviewFiles("../previewtree").empty()) << "a tree name is a plain name";

    Game game;
    bool answered = false;
    std::thread preCache([&] {
        game.preloadFactionPreviews("previewtree");
        answered = true;
    });
    preCache.join();
    EXPECT_TRUE(answered);

    Config::getInstance().setBool("FactionPreview", false, true);
    EXPECT_TRUE(Game::findFactionPreviewFiles("previewtree").empty());
    EXPECT_TRUE(game.preloadFactionPreviews("previewtree").empty());
}

TEST_F(GameServiceHooksTest, AMarkerNoteIsPlacedWhenEnteredAndDroppedWhenCancelled) {
    Game game;
    NetworkMarkedCell marker;
    marker.targetPos = Vec2i(10, 12);
    marker.note = "placeholder for note";
    game.beginMarkerNote(Vec2i(5, 6), marker);
    ASSERT_TRUE(game.isMarkCellTextPending());
    game.processInputText("", true);
    EXPECT_FALSE(game.isMarkCellTextPending()) << "the input closes in every case";
    EXPECT_TRUE(game.getMarkedCells().empty());

    game.beginMarkerNote(Vec2i(5, 6), marker);
    game.processInputText("ford here", false);
    EXPECT_FALSE(game.isMarkCellTextPending());
    ASSERT_EQ(1u, game.getMarkedCells().count(Vec2i(5, 6)));
    EXPECT_EQ("ford here", game.getMarkedCells().at(Vec2i(5, 6)).note);
    EXPECT_EQ(Vec2i(10, 12), game.getMarkedCells().at(Vec2i(5, 6)).targetPos);

    game.processInputText("late", false);
    EXPECT_EQ("ford here", game.getMarkedCells().at(Vec2i(5, 6)).note) << "no marker waits, none is placed";
}

namespace {

// The camera's zoom as the wheel hands it on, or an internal failure.
class WheelRecordingGame : public Game {
public:
    std::vector<float> zooms;
    bool failZoom = false;

protected:
    void zoomCamera(float distance) override {
        if (failZoom) {
            throw std::runtime_error("game_camera.cpp zoom line 281: internal state");
        }
        zooms.push_back(distance);
    }
};

}  // namespace

TEST_F(GameServiceHooksTest, TheWheelZoomsByItsNotchesAndAFailureTellsPeersOnlyAShortText) {
    WheelRecordingGame game;
    game.eventMouseWheel(0, 0, 120);
    game.eventMouseWheel(0, 0, -120);
    game.eventMouseWheel(0, 0, 30);
    EXPECT_EQ((std::vector<float>{2.0f, -2.0f, 0.5f}), game.zooms);

    ZorvanTest::InstalledRecordingInterface network;
    game.failZoom = true;
    game.eventMouseWheel(0, 0, 120);
    ASSERT_EQ(1u, network->getSentTexts().size());
    const std::string sent = network->getSentTexts()[0].text;
    EXPECT_EQ(std::string::npos, sent.find("game_camera")) << sent;
    EXPECT_EQ(std::string::npos, sent.find("internal")) << sent;
    EXPECT_EQ(-1, network->getSentTexts()[0].teamIndex);
    EXPECT_EQ("game_camera.cpp zoom line 281: internal state", game.getErrorMessage()) << "the player sees why";
}

TEST_F(GameServiceHooksTest, AHeadlessMatchIgnoresTheWheel) {
    GameSettings settings;
    std::unique_ptr<Game> game(new Game(nullptr, settings, true));
    const Shared::Graphics::Vec3f before = game->getGameCamera()->getPos();
    game->eventMouseWheel(0, 0, 120);
    game->getGameCamera()->update();
    EXPECT_EQ(before.y, game->getGameCamera()->getPos().y);
}

TEST_F(GameServiceHooksTest, TheFreeTeamIsTheLowestNoFactionPlaysOn) {
    const struct {
        std::vector<int> teams;
        int expected;
    } cases[] = {
        {{0, 1, 3}, 2},
        {{0, 1, 2, 3, 4, 5, 6, 7}, -1},
        {{}, 0},
        {{8, 1}, 0},  // the observers' team is no playing team
    };
    for (const auto &c : cases) {
        Game game;
        World world;
        game.setWorld(&world);
        for (std::size_t i = 0; i < c.teams.size(); ++i) {
            world.addFaction()->init(nullptr, ctCpu, nullptr, &world, static_cast<int>(i), c.teams[i],
                                     static_cast<int>(i), false, false, nullptr, false);
        }
        EXPECT_EQ(c.expected, game.findFreeTeam()) << c.teams.size() << " factions";
        game.setWorld(nullptr);
    }
}

TEST_F(GameServiceHooksTest, AUnitHighlightSetTwiceKeepsTheSecond) {
    Game game;
    game.setUnitHighlight(7, 1.0f, 0.5f, Shared::Graphics::Vec4f(1, 0, 0, 1));
    game.setUnitHighlight(7, 3.0f, 0.25f, Shared::Graphics::Vec4f(0, 1, 0, 1));
    ASSERT_EQ(1u, game.getUnitHighlights().size());
    EXPECT_FLOAT_EQ(3.0f, game.getUnitHighlights().at(7).radius);
    EXPECT_FLOAT_EQ(0.25f, game.getUnitHighlights().at(7).thickness);
}

// The checksums go to the network only with network players and a check
// option; the monitor alone records details every twentieth frame.
TEST_F(GameScenarioChangeTest, FactionChecksumsReachTheNetworkOnlyForANetworkMatchThatChecks) {
    const struct {
        bool networkPlayer;
        uint32_t flags;
        bool handedOver;
        int detailsOver41Frames;
    } cases[] = {
        {false, Game::flagSynchMonitor | Game::flagSynchCheck, false, 0},  // computer players only
        {true, Game::flagSynchMonitor, true, 3},                            // frames 0, 20 and 40
        {true, Game::flagSynchCheck, true, 41},
        {true, 0, false, 0},
    };
    for (const auto &c : cases) {
        std::unique_ptr<Game> match = startScenario("chain_fresh_next");
        ZorvanTest::InstalledRecordingInterface network;
        if (c.networkPlayer) {
            match->getGameSettings()->setFactionControl(1, ctNetwork);
        }
        match->getGameSettings()->setFlagTypes1(c.flags);
        World *world = match->getWorld();
        for (int frame = 0; frame <= 40; ++frame) {
            world->setFrameCount(frame);
            match->updateFactionChecksums();
        }
        for (int j = 0; j < 8; ++j) {
            const Faction *faction = world->getFaction(j);
            const uint32_t expected = c.handedOver && faction != nullptr ? faction->getCRC().getSum() : 0;
            EXPECT_EQ(expected, network->getLocalFactionCRC(j)) << "flags " << c.flags << " slot " << j;
        }
        EXPECT_EQ(c.detailsOver41Frames, world->getFaction(0)->getCRCDetailsCount()) << "flags " << c.flags;
    }
}
