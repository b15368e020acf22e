// Saved games resumed by the game's own program in new processes. A match in
// the game's window (under Xvfb) is saved by its save key; the program then
// loads that file from its command line, and with "--load-saved-game" alone
// the last save its user settings name. Each new process starts the loaded
// match paused at the saved frame, and plays it under the automatic test
// (which resumes it) up to a world frame, keeping every frame's
// world checksum: from the saved frame on they equal those of the match that
// went on uninterrupted, and the saved game that the automatic test writes
// at the end holds the selection, groups, camera, highlights and settings
// that were saved. A computer players' match saved at its end with its
// replay plays back in a new process to the same checksum on every frame and
// the same statistics. A headless server's save, which names no faction as
// its own, is played in a window on a player's faction.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../shared_lib/graphics/image_test_tools.h"
#include "../game/eight_hollows_computers.h"
#include "../world/match_frame.h"
#include "../world/settings_match.h"
#include "build_paths.h"
#include "child_process.h"
#include "facilities/game_paths.h"
#include "game/game.h"
#include "game/game_camera.h"
#include "types/unit_type.h"
#include "types/faction_type.h"
#include "types/command_type.h"
#include "game/commander.h"
#include "game/stats.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "global/config.h"
#include "gui/selection.h"
#include "main/program/startup_state.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/sdl/thread.h"
#include "private_network.h"
#include "program_window_start.h"
#include "temp_dir.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "util/conversion.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/surface_cell.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"
#include "xml_node_text.h"

using namespace Zorvan::Game;
using testing::HasSubstr;

namespace {

typedef std::vector<std::pair<int, uint32_t>> FrameChecksums;

std::string readText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines "frame checksum" of a world checksum log.
FrameChecksums readChecksumLog(const std::string &path) {
    FrameChecksums frames;
    std::ifstream in(path);
    int frame = 0;
    uint32_t checksum = 0;
    while (in >> frame >> checksum) frames.emplace_back(frame, checksum);
    return frames;
}

// The saved games the automatic test wrote at the end of its match.
std::vector<std::string> autoSavedGames(const std::string &folder) {
    std::vector<std::string> found;
    if (!std::filesystem::is_directory(folder)) return found;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("talvor-auto-saved_", 0) == 0 && entry.path().extension() == ".xml") {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// What a saved game holds of the player's interface and the match's
// settings, as text.
struct SavedInterface {
    std::string selection;
    std::string camera;
    std::string highlights;
    std::string settings;
};

SavedInterface savedInterface(const std::string &path) {
    Shared::Xml::XmlTree tree;
    tree.load(path, Shared::Util::PathTagMap(), false, true);
    const Shared::Xml::XmlNode *gameNode = tree.getRootNode()->getChild("Game");
    SavedInterface saved;
    saved.selection = ZorvanTest::xmlNodeText(gameNode->getChild("Gui")->getChild("Selection"));
    const Shared::Xml::XmlNode *camera = gameNode->getChild("GameCamera");
    for (const char *name : {"pos", "destPos", "hAng", "vAng", "state"}) {
        saved.camera += std::string(name) + "=" + camera->getAttribute(name)->getValue() + " ";
    }
    saved.highlights = ZorvanTest::xmlNodeText(gameNode->getChild("unitHighlightList"));
    const Shared::Xml::XmlNode *settings = gameNode->getChild("GameSettings");
    for (unsigned int i = 0; i < settings->getAttributeCount(); ++i) {
        saved.settings += settings->getAttributeAt(i)->getName() + "=" + settings->getAttributeAt(i)->getValue() + " ";
    }
    for (unsigned int i = 0; i < settings->getChildCount(); ++i) {
        saved.settings += ZorvanTest::xmlNodeText(settings->getChildAt(i));
    }
    return saved;
}

// One run of the game's program as a player starts it: a home (and with it
// a user settings file) and a logs folder of its own, the shipped settings
// and content of the checkout, its own ports, a small window.
class GameRun {
public:
    explicit GameRun(const std::string &userSettings) {
        std::filesystem::create_directories(home.file(".zorvan"));
        std::ofstream(home.file(".zorvan/zorvanuser.ini")) << userSettings;
        std::filesystem::create_directories(logs());
    }

    std::string logs() const { return home.file("logs/"); }

    // Runs the program (the game's, or its test build with the hooks named)
    // with the arguments until it ends by itself; a run that is still going
    // after the time is ended and fails the test.
    void run(const std::vector<std::string> &arguments, int timeoutSeconds, const std::string &testHooks = "") {
        const std::string source = ZorvanTest::sourceRootDir();
        const int port = ZorvanTest::freeLoopbackPortBlock(3);
        std::vector<std::string> argv = {"env", "HOME=" + home.path(), "ALSOFT_DRIVERS=null"};
        if (!testHooks.empty()) argv.push_back("ZORVAN_TEST_HOOK=" + testHooks);
        if (const char *sanitizer = std::getenv("ASAN_OPTIONS")) {
            // SDL's desktop-bus support leaves blocks of a library it has
            // already unloaded, which no suppression can name.
            argv.push_back(std::string("ASAN_OPTIONS=") + sanitizer + ":detect_leaks=0");
        }
        argv.insert(argv.end(), {testHooks.empty() ? TALVOR_PROGRAM : TALVOR_TEST_BUILD,
                                 "--ini-path=" + source + "/data/", "--data-path=" + source + "/",
                                 "--log-path=" + logs(), "--resolution=320x240",
                                 "--use-ports=" + std::to_string(port) + "," + std::to_string(port) + "," +
                                     std::to_string(port + 2)});
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ZorvanTest::ChildProcess game(argv, true);
        ASSERT_TRUE(game.started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        std::string line;
        // The output is read as it comes, so that the program never waits
        // for a full pipe.
        while (std::chrono::steady_clock::now() < deadline) {
            if (game.readLine(line, 1000)) {
                // A match that failed to start waits behind its message box
                // for a player.
                if (line.find("Program::setState") != std::string::npos) break;
                continue;
            }
            if (game.waitForExit(0, &exitCode)) break;
        }
        while (game.readLine(line, 200)) {
        }
        output = game.transcript();
        if (!game.waitForExit(0, &exitCode)) {
            game.terminate();
            FAIL() << "the program did not end by itself:\n" << output;
        }
    }

    int exitCode = -1;
    std::string output;

private:
    ZorvanTest::TempDir home;
};

class SavedGameProcesses : public testing::Test {
protected:
    static constexpr int screenW = 800;
    static constexpr int screenH = 600;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        start.open();
    }
    static void TearDownTestSuite() { start.close(); }

    void SetUp() override {
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        // The matches here are hosted on ports of their own.
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        Shared::Platform::setMainThreadId();
    }
    void TearDown() override {
        if (start.program != nullptr) {
            start.program->setState(new StartupState(start.program), true);
        }
        shippedConfig().setBool("SaveCommandsForReplay", false, true);
    }

    static Config &shippedConfig() { return ZorvanTest::shippedGameConfig(); }
    // The key the shipped key bindings give an action.
    static SDL_Keycode boundKey(const char *action) {
        const Config *keys = Config::findInstance(cfgMainKeys);
        return keys != nullptr ? keys->getSDLKey(action) : SDLK_UNKNOWN;
    }

    // The shipped twin_fords match, slot 0 (which the window shows) played
    // by the local player or a computer player, slot 1 by the computer's
    // marshfolk.
    static GameSettings twinFords(ControlType first) {
        GameSettings settings = ZorvanTest::twinFordsPlayerAgainstComputer();
        settings.setNetworkFramePeriod(5);
        settings.setFactionControl(0, first);
        settings.setFactionControl(1, ctCpuUltra);
        return settings;
    }

    // The match made the program's state in its window, loaded and set up.
    static Game *startMatch(const GameSettings &settings) {
        start.program->setState(new Game(start.program, settings, false), true);
        return dynamic_cast<Game *>(start.program->getState());
    }

    static FrameChecksums playUpdates(Game &game, int count) {
        FrameChecksums frames;
        for (int i = 0; i < count; ++i) {
            game.update();
            frames.emplace_back(game.getWorld()->getFrameCount(), game.getWorld()->getFrameCRC());
        }
        return frames;
    }

    static ZorvanTest::ProgramWindowStart start;
};

ZorvanTest::ProgramWindowStart SavedGameProcesses::start;

}  // namespace

TEST_F(SavedGameProcesses, ASaveByItsKeyResumesInNewProcessesWithTheSameWorldOnEveryFrameAndItsInterface) {
    const int savedAt = 120;
    const int playedAfter = 200;
    Game *game = startMatch(twinFords(ctHuman));
    ASSERT_NE(nullptr, game);
    playUpdates(*game, savedAt);
    ASSERT_EQ(savedAt, game->getWorld()->getFrameCount());
    // What the player set up: a selection, a group, a highlight, the camera.
    Faction *own = game->getWorld()->getFaction(0);
    ASSERT_GE(own->getUnitCount(), 2);
    game->getSelection()->select(own->getUnit(0), false);
    game->addUnitToGroupSelection(own->getUnit(1), 3);
    game->setUnitHighlight(own->getUnit(1)->getId(), 1.5f, 0.5f, Shared::Graphics::Vec4f(0.0f, 1.0f, 0.0f, 1.0f));
    // At the camera's resting height: the main loop of the new process
    // glides a camera towards its destination.
    game->getGameCamera()->setPos(Shared::Graphics::Vec3f(20.5f, 20.0f, 30.25f));
    game->updateCamera();
    game->render();

    ZorvanTest::pushKeyDown(boundKey("SaveGame"));
    const std::string path = shippedConfig().getString("LastSavedGame", "");
    ASSERT_THAT(path, testing::StartsWith(start.folder->path() + "saved/talvor-saved_"));
    EXPECT_EQ("Game saved to: " + path, game->getConsole()->getLines().front().text);
    const FrameChecksums uninterrupted = playUpdates(*game, playedAfter);
    EXPECT_EQ(0, ZorvanTest::runTool({"xmllint", "--noout", path}).status);
    if (ZorvanTest::toolAvailable("identify")) {
        EXPECT_EQ("JPEG 800 600", ZorvanTest::identifyWhenWritten(path + ".jpg", "JPEG 800 600"));
    }
    const SavedInterface saved = savedInterface(path);
    EXPECT_THAT(saved.selection, HasSubstr("<groups><selectedUnits unitId=\"" +
                                           std::to_string(own->getUnit(1)->getId()) + "\">"));
    EXPECT_THAT(saved.highlights, HasSubstr("<info unitid=\"" + std::to_string(own->getUnit(1)->getId())));

    // The pointer of the shared display may rest on the new window's edge,
    // which would scroll its camera away.
    const std::string checksumSettings = "WorldChecksumLogFile=frames.log\nAutoTestMaxGameFrames=" +
                                         std::to_string(savedAt + playedAfter) + "\nMouseMoveScrollsWorld=false\n";
    const std::string playerSettings = readText(shippedConfig().getFileName(true));
    ASSERT_THAT(playerSettings, HasSubstr("LastSavedGame=" + path));
    // The second run is the test build, which reports the first state: the
    // loaded match, paused at the saved frame.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::string userSettings;
        const char *testHooks;
    } runs[] = {
        {"the file named", {"--load-saved-game=" + path}, checksumSettings, ""},
        {"the last save of the user settings", {"--load-saved-game"}, playerSettings + "\n" + checksumSettings,
         "report-start-screen"},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.name);
        GameRun resumed(r.userSettings);
        std::vector<std::string> arguments = r.arguments;
        arguments.push_back("--auto-test=300,,exit");
        resumed.run(arguments, 600, r.testHooks);
        EXPECT_EQ(0, resumed.exitCode) << resumed.output;
        EXPECT_THAT(resumed.output, HasSubstr("Loading saved game from [" + path + "]"));
        if (r.testHooks[0] != '\0') {
            EXPECT_THAT(resumed.output,
                        HasSubstr("Start screen: match at frame " + std::to_string(savedAt) + " paused 1\n"));
        }
        const FrameChecksums frames = readChecksumLog(resumed.logs() + "frames.log");
        ASSERT_EQ(uninterrupted.size(), frames.size()) << resumed.output;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(uninterrupted[i], frames[i]) << "the first frame that differs";
        }
        const std::vector<std::string> atTheEnd = autoSavedGames(resumed.logs() + "saved/");
        ASSERT_EQ(1u, atTheEnd.size()) << resumed.output;
        const SavedInterface resumedInterface = savedInterface(atTheEnd.front());
        EXPECT_EQ(saved.selection, resumedInterface.selection);
        EXPECT_EQ(saved.camera, resumedInterface.camera);
        EXPECT_EQ(saved.highlights, resumedInterface.highlights);
        EXPECT_EQ(saved.settings, resumedInterface.settings);
    }
}

// A delver of the player's is ordered to build a granary on the first free
// site east of the citadel.
void orderAGranary(Game &game) {
    Faction *own = game.getWorld()->getFaction(0);
    const Unit *delver = nullptr;
    const Unit *citadel = nullptr;
    for (int i = 0; i < own->getUnitCount(); ++i) {
        const Unit *unit = own->getUnit(i);
        if (unit->getType()->getName(false) == "delver" && delver == nullptr) delver = unit;
        if (unit->getType()->getName(false) == "citadel") citadel = unit;
    }
    ASSERT_TRUE(delver != nullptr && citadel != nullptr);
    const CommandType *build = delver->getType()->getFirstCommandTypeOfClass(ccBuild);
    const UnitType *granary = own->getType()->getUnitType("granary");
    ASSERT_TRUE(build != nullptr && granary != nullptr);
    for (int dx = 4; dx < 12; ++dx) {
        if (game.getCommander()->tryGiveCommand(delver, build, citadel->getPos() + Vec2i(dx, 0), granary, 0, false,
                                                 nullptr, -1).code == crSuccess) {
            return;
        }
    }
    FAIL() << "no free site for a granary";
}

// The program's own host, as its start installs it, on ports of the test's
// own: the shipped ones may be held by another test running beside it.
struct OwnHostPorts {
    explicit OwnHostPorts(Config &config)
        : config(config),
          shipped{config.getString("PortServer", "61357"), config.getString("FTPServerPort", "61358")},
          port(ZorvanTest::freeLoopbackPortBlock(2)) {
        NetworkManager::setServerInterfaceFactory([](bool publish) { return new ServerInterface(publish); });
        config.setString("PortServer", std::to_string(port), true);
        config.setString("FTPServerPort", std::to_string(port + 1), true);
    }
    ~OwnHostPorts() {
        NetworkManager::getInstance().end();
        NetworkManager::setServerInterfaceFactory(nullptr);
        config.setString("PortServer", shipped[0], true);
        config.setString("FTPServerPort", shipped[1], true);
    }
    Config &config;
    const std::string shipped[2];
    const int port;
};

// The saved game loaded in a new process of the game's program and played
// on under the automatic test: its world checksums equal those of the match
// that went on uninterrupted, frame for frame.
void expectResumedAsPlayed(const std::string &path, int savedAt, const FrameChecksums &uninterrupted) {
    GameRun resumed("WorldChecksumLogFile=frames.log\nAutoTestMaxGameFrames=" +
                    std::to_string(savedAt + static_cast<int>(uninterrupted.size())) +
                    "\nMouseMoveScrollsWorld=false\n");
    resumed.run({"--load-saved-game=" + path, "--auto-test=600,,exit"}, 900);
    EXPECT_EQ(0, resumed.exitCode) << resumed.output;
    const FrameChecksums frames = readChecksumLog(resumed.logs() + "frames.log");
    ASSERT_EQ(uninterrupted.size(), frames.size()) << resumed.output;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(uninterrupted[i], frames[i]) << "the first frame that differs (saved at " << savedAt << ")";
    }
}

// Matches against 1, 4 and 7 computer players of every level, saved while
// they produce and fight, resume in a new process with the
// same world on every frame for thousands of frames (more than every period
// the computer players keep on their own).
TEST_F(SavedGameProcesses, AMatchAgainstComputerPlayersResumesInANewProcessWithTheSameWorldOnEveryFrame) {
    const int playedAfter = 2000;
    for (const int computers : {1, 4, 7}) {
        SCOPED_TRACE(std::to_string(computers) + " computer players");
        Game *game = startMatch(ZorvanTest::eightHollowsAgainstComputers(computers));
        ASSERT_NE(nullptr, game);
        const int limit = 90000;
        while (!ZorvanTest::computersProduceAndFight(*game, computers > 1) &&
               game->getWorld()->getFrameCount() < limit) {
            game->update();
        }
        ASSERT_LT(game->getWorld()->getFrameCount(), limit) << "no fight";
        const int savedAt = game->getWorld()->getFrameCount();
        const std::string path = game->quickSaveGame();
        ASSERT_NE("", path) << game->getConsole()->getLines().front().text;
        const FrameChecksums uninterrupted = playUpdates(*game, playedAfter);

        expectResumedAsPlayed(path, savedAt, uninterrupted);
    }
}

// A custom game hosted with seats open for players joining the running match
// plays by key frames: an order waits for the next key frame, and so do the
// computer players' orders of a period the key frames do not divide. Saved by
// the save key with such orders waiting, the match resumes in a new process
// (loaded as the Load game screen loads it, hosted with no seat open) with the
// same world on every frame, and a load saved again at once keeps the same
// orders in flight.
TEST_F(SavedGameProcesses, AHostedMatchSavedWithOrdersInFlightResumesInANewProcessWithTheSameWorldOnEveryFrame) {
    const int playedAfter = 2000;
    const int period = 30;
    NetworkManager &network = NetworkManager::getInstance();
    const OwnHostPorts ports(shippedConfig());
    ASSERT_GT(ports.port, 0);
    for (const int computers : {4, 7}) {
        SCOPED_TRACE(std::to_string(computers) + " computer players");
        network.end();
        network.init(nrServer, false);
        ServerInterface *server = network.getServerInterface(true);
        GameSettings settings = ZorvanTest::eightHollowsAgainstComputers(computers);
        settings.setNetworkFramePeriod(period);
        *server->getGameSettings() = settings;
        // The seat of the last computer player waits for a joining player.
        server->addSlot(computers);
        ASSERT_TRUE(network.isNetworkGame());
        Game *game = startMatch(settings);
        ASSERT_NE(nullptr, game);
        playUpdates(*game, 40 * period + 7);
        const int savedAt = game->getWorld()->getFrameCount();
        ASSERT_NE(0, savedAt % period);
        orderAGranary(*game);
        game->render();
        ZorvanTest::pushKeyDown(boundKey("SaveGame"));
        const std::string path = shippedConfig().getString("LastSavedGame", "");
        ASSERT_THAT(path, testing::StartsWith(start.folder->path() + "saved/talvor-saved_"));
        const FrameChecksums uninterrupted = playUpdates(*game, playedAfter);
        Shared::Xml::XmlTree saved;
        saved.load(path, Shared::Util::PathTagMap(), false, true);
        const Shared::Xml::XmlNode *inFlight = saved.getRootNode()->getChild("Game")->getChild("CommandsInFlight");
        EXPECT_EQ(std::to_string(period), inFlight->getAttribute("keyFramePeriod")->getValue());
        ASSERT_GE(inFlight->getChildCount(), 1u) << "the granary's order waits for its key frame";
        EXPECT_EQ(std::to_string((savedAt / period + 1) * period),
                  inFlight->getChild("NetworkCommand")->getAttribute("keyFrame")->getValue());

        expectResumedAsPlayed(path, savedAt, uninterrupted);

        // Loaded in this window and saved again, paused at the same frame.
        Game::loadGame(path, start.program, false);
        Game *loaded = dynamic_cast<Game *>(start.program->getState());
        ASSERT_NE(nullptr, loaded);
        // The same file, but for the moment it was written, the pause every
        // loaded match starts in, the clock time of the last count of units,
        // kept only for inspection, and the weather's effect, which is not
        // read back.
        loaded->render();
        const auto asCompared = [](std::string text) {
            const std::size_t weather = text.find("\n\t\t<ParticleSystem ");
            if (weather != std::string::npos) text.erase(weather, text.find("\n\t\t<GameSettings ", weather) - weather);
            for (const char *attribute : {" timestamp=\"", " paused=\"", " lastMaxUnitCalcTime=\""}) {
                const std::size_t at = text.find(attribute);
                if (at != std::string::npos) text.erase(at, text.find('"', at + std::strlen(attribute)) + 1 - at);
            }
            return text;
        };
        const std::string first = asCompared(readText(path));
        const std::string again = asCompared(readText(loaded->saveGame("saved_again.xml", "saved/")));
        if (first != again) {
            std::size_t at = 0;
            while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
            const std::size_t from = at > 300 ? at - 300 : 0;
            ADD_FAILURE() << "the file saved again differs at byte " << at << ":\n"
                          << first.substr(from, 600) << "\n---- saved again:\n" << again.substr(from, 600);
        }
    }
}

// A network match of two players, the host's and a joined player's, saved by
// the host's save key between two key frames and loaded by the host as the
// Load game screen loads it: the pause key resumes it from its frame, the
// absent player's faction goes to the computer with the players' notice,
// the host's orders are carried out, and a second load resumed alike plays
// the same frames.
TEST_F(SavedGameProcesses, AHostsSavedNetworkMatchLoadedByTheHostPlaysOnWithTheAbsentPlayerAtTheComputer) {
    const int period = 20;
    NetworkManager &network = NetworkManager::getInstance();
    const OwnHostPorts ports(shippedConfig());
    ASSERT_GT(ports.port, 0);
    network.end();
    network.init(nrServer, false);
    ServerInterface *server = network.getServerInterface(true);
    GameSettings settings = twinFords(ctHuman);
    settings.setNetworkFramePeriod(period);
    settings.setFactionControl(1, ctNetwork);
    settings.setNetworkPlayerName(0, "Alpha");
    settings.setNetworkPlayerName(1, "Bravo");
    *server->getGameSettings() = settings;
    server->addSlot(1);
    Game *game = startMatch(settings);
    ASSERT_NE(nullptr, game);
    // The joined player's seat as the match saw it: its lists are not awaited
    // here, and its faction is the player's, not the computer's.
    for (int i = 0; i < 10 * period + 7; ++i) {
        ZorvanTest::stepWorldFrame(*game->getWorld());
    }
    const int savedAt = game->getWorld()->getFrameCount();
    ASSERT_NE(0, savedAt % period);
    ASSERT_EQ(ctNetwork, game->getWorld()->getFaction(1)->getControlType());
    game->render();
    ZorvanTest::pushKeyDown(boundKey("SaveGame"));
    const std::string path = shippedConfig().getString("LastSavedGame", "");
    ASSERT_THAT(path, testing::StartsWith(start.folder->path() + "saved/talvor-saved_"));

    const auto toldOfBravo = [](Game &match) {
        for (const auto &line : match.getConsole()->getLines()) {
            if (line.text == "Player #2 [Bravo] has disconnected, switching player to AI mode!") return true;
        }
        return false;
    };
    const auto loadAndResume = [&](bool orderAfterResume) {
        Game::loadGame(path, start.program, false);
        Game *loaded = dynamic_cast<Game *>(start.program->getState());
        EXPECT_TRUE(loaded != nullptr && loaded->getPaused());
        FrameChecksums frames;
        if (loaded == nullptr) return frames;
        // A drawn match takes keys. Paused, the host finds the joined player
        // gone at its next look at the connections (every 5 s).
        loaded->render();
        for (int i = 0; i < 600 && !toldOfBravo(*loaded); ++i) {
            loaded->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(toldOfBravo(*loaded));
        EXPECT_EQ(savedAt, loaded->getWorld()->getFrameCount());
        ZorvanTest::pushTextKey(static_cast<char>(boundKey("PauseGame")));
        EXPECT_FALSE(loaded->getPaused()) << "the pause key resumes the loaded match";
        if (orderAfterResume) orderAGranary(*loaded);
        frames = playUpdates(*loaded, 400);
        EXPECT_GE(frames.back().first, savedAt + 300) << "the world steps from its saved frame";
        EXPECT_EQ(ctCpuUltra, loaded->getWorld()->getFaction(1)->getControlType()) << "the computer plays Bravo";
        return frames;
    };
    const FrameChecksums first = loadAndResume(false);
    EXPECT_EQ(first, loadAndResume(false)) << "the same save loaded again plays the same frames";
    loadAndResume(true);
    Game *loaded = dynamic_cast<Game *>(start.program->getState());
    ASSERT_NE(nullptr, loaded);
    int building = 0;
    const Faction *own = loaded->getWorld()->getFaction(0);
    for (int i = 0; i < own->getUnitCount(); ++i) {
        const Unit *unit = own->getUnit(i);
        building += unit->getType()->getName(false) == "granary" ? 1 : 0;
    }
    EXPECT_EQ(1, building) << "the host's order to build a granary was carried out";
}

// A player who joined a network match holds its own faction as a network
// one (the host's human seat is a network one there too), and its save key
// writes it so. Loaded alone, the match is hosted here: at its first look at
// the connections the host hands the absent players' factions to the
// computer, and the player's own faction stays the player's, played by hand,
// before and after the resume.
TEST_F(SavedGameProcesses, AJoinedPlayersOwnSavedGameLoadedAloneKeepsThePlayersFactionForThePlayer) {
    const int period = 20;
    const OwnHostPorts ports(shippedConfig());
    ASSERT_GT(ports.port, 0);
    NetworkManager::getInstance().end();
    // Bravo's match as its program has it once it joined Alpha's.
    GameSettings settings = twinFords(ctNetwork);
    settings.setNetworkFramePeriod(period);
    settings.setFactionControl(1, ctNetwork);
    settings.setNetworkPlayerName(0, "Alpha");
    settings.setNetworkPlayerName(1, "Bravo");
    settings.setThisFactionIndex(1);
    Game *game = startMatch(settings);
    ASSERT_NE(nullptr, game);
    for (int i = 0; i < 10 * period + 7; ++i) {
        ZorvanTest::stepWorldFrame(*game->getWorld());
    }
    const int savedAt = game->getWorld()->getFrameCount();
    ASSERT_EQ(1, game->getWorld()->getThisFactionIndex());
    ASSERT_EQ(ctNetwork, game->getWorld()->getFaction(1)->getControlType());
    game->render();
    ZorvanTest::pushKeyDown(boundKey("SaveGame"));
    const std::string path = shippedConfig().getString("LastSavedGame", "");
    ASSERT_THAT(path, testing::StartsWith(start.folder->path() + "saved/talvor-saved_"));

    Game::loadGame(path, start.program, false);
    Game *loaded = dynamic_cast<Game *>(start.program->getState());
    ASSERT_NE(nullptr, loaded);
    ASSERT_TRUE(loaded->getPaused());
    const auto expectBravosOwn = [&](const char *when) {
        const World &world = *loaded->getWorld();
        EXPECT_EQ(1, world.getThisFactionIndex()) << when;
        EXPECT_TRUE(world.getFaction(1)->getThisFaction()) << when;
        EXPECT_EQ(ctHuman, world.getFaction(1)->getControlType()) << when;
        EXPECT_EQ(ctHuman, loaded->getGameSettings()->getFactionControl(1)) << when;
        EXPECT_EQ(ctHuman, world.getStats()->getPlayer(1).control) << when << ": the end screen's control";
    };
    expectBravosOwn("loaded");
    const auto toldOfAlpha = [](Game &match) {
        for (const auto &line : match.getConsole()->getLines()) {
            if (line.text == "Player #1 [Alpha] has disconnected, switching player to AI mode!") return true;
        }
        return false;
    };
    // The host looks at its players' connections every 5 s; its match is
    // paused until the player resumes it.
    loaded->render();
    for (int i = 0; i < 600 && !toldOfAlpha(*loaded); ++i) {
        loaded->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(toldOfAlpha(*loaded)) << "the host's look at the connections came";
    for (const auto &line : loaded->getConsole()->getLines()) {
        EXPECT_THAT(line.text, testing::Not(HasSubstr("[Bravo] has disconnected")));
    }
    expectBravosOwn("after the host's look at the connections");
    ZorvanTest::pushTextKey(static_cast<char>(boundKey("PauseGame")));
    for (int i = 0; i < 2 * period && loaded->getPaused(); ++i) loaded->update();
    EXPECT_FALSE(loaded->getPaused()) << "the pause key resumes the loaded match";
    const FrameChecksums frames = playUpdates(*loaded, 400);
    EXPECT_GE(frames.back().first, savedAt + 300) << "the world steps from its saved frame";
    expectBravosOwn("played on");
    EXPECT_EQ(ctCpuUltra, loaded->getWorld()->getFaction(0)->getControlType()) << "the computer plays Alpha";
}

// The shipped scenario with its script, saved deep into the match while a
// site stands half built and so burns: the new process resumes the same
// match, effects and all, frame for frame for a thousand frames.
TEST_F(SavedGameProcesses, FirstWatchSavedWithABurningSiteResumesInANewProcessWithTheSameWorldOnEveryFrame) {
    const int earliestSave = 3000;
    const int playedAfter = 1000;
    const std::vector<std::string> folders = Config::getInstance().getPathListForType(ptScenarios);
    ScenarioInfo info;
    Scenario::loadScenarioInfo(Scenario::getScenarioPath(folders, "first_watch"), &info, false);
    GameSettings settings;
    Scenario::buildGameSettings(folders, info, &settings, info.description);
    Game *game = startMatch(settings);
    ASSERT_NE(nullptr, game);
    ASSERT_NE(nullptr, game->getWorld()->getScriptManager());
    playUpdates(*game, earliestSave);
    // The player's delver lays out a granary beside the citadel: a site
    // burns while it is under construction.
    orderAGranary(*game);
    // On until a site under construction burns.
    const auto burningSite = [&]() -> const Unit * {
        for (int f = 0; f < game->getWorld()->getFactionCount(); ++f) {
            const Faction *faction = game->getWorld()->getFaction(f);
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                const Unit *unit = faction->getUnit(i);
                if (unit->isAlive() && unit->isBeingBuilt() && !unit->getDamageParticleSystems().empty()) return unit;
            }
        }
        return nullptr;
    };
    while (burningSite() == nullptr && game->getWorld()->getFrameCount() < earliestSave + 3000) {
        playUpdates(*game, 1);
    }
    const Unit *site = burningSite();
    ASSERT_NE(nullptr, site) << "no site under construction burns by frame " << game->getWorld()->getFrameCount();
    const int savedAt = game->getWorld()->getFrameCount();
    const std::string path = game->saveGame("first_watch.xml", "saved/");
    const int siteId = site->getId();
    const std::size_t siteEffects = site->getDamageParticleSystems().size();
    const FrameChecksums uninterrupted = playUpdates(*game, playedAfter);

    // Loaded in this window as the program loads it: the site burns on.
    Game::loadGame(path, start.program, false);
    Game *loaded = dynamic_cast<Game *>(start.program->getState());
    ASSERT_NE(nullptr, loaded);
    const Unit *loadedSite = loaded->getWorld()->findUnitById(siteId);
    ASSERT_NE(nullptr, loadedSite);
    EXPECT_EQ(siteEffects, loadedSite->getDamageParticleSystems().size()) << "the site's saved effects";
    loaded->setPaused(false, true);
    EXPECT_EQ(uninterrupted, playUpdates(*loaded, playedAfter)) << "the match loaded in this window";

    GameRun resumed("WorldChecksumLogFile=frames.log\nAutoTestMaxGameFrames=" + std::to_string(savedAt + playedAfter) +
                    "\nMouseMoveScrollsWorld=false\n");
    resumed.run({"--load-saved-game=" + path, "--auto-test=600,,exit"}, 600);
    EXPECT_EQ(0, resumed.exitCode) << resumed.output;
    const FrameChecksums frames = readChecksumLog(resumed.logs() + "frames.log");
    ASSERT_EQ(uninterrupted.size(), frames.size()) << resumed.output;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(uninterrupted[i], frames[i]) << "the first frame that differs, saved at " << savedAt;
    }
}

// What the minimap shows against what the local team knows, pixel by pixel
// of the screen read back: a pixel over ground the team never explored (nor
// any of its neighbours, for the filtered edges) must be dark, one over
// ground it explored lit. The camera's heading, units and the pointer are
// drawn over the terrain and left out.
namespace {

struct MinimapAgainstTheTeam {
    int overNeverExplored = 0;
    int litOverNeverExplored = 0;
    int overExplored = 0;
    int darkOverExplored = 0;
    std::string text() const {
        return std::to_string(litOverNeverExplored) + " of " + std::to_string(overNeverExplored) +
               " pixels over never explored ground lit, " + std::to_string(darkOverExplored) + " of " +
               std::to_string(overExplored) + " over explored ground dark";
    }
};

// The mouse pointer's arrow, drawn over everything: from its tip 20 virtual
// units right and down.
bool nearThePointer(const Game &game, int x, int y) {
    return x > game.getMouseX() - 5 && x < game.getMouseX() + 25 && y > game.getMouseY() - 25 &&
           y < game.getMouseY() + 5;
}

MinimapAgainstTheTeam readMinimapAgainstTheTeam(Game &game, int windowW, int windowH) {
    game.render();
    const World &world = *game.getWorld();
    const Map &map = *world.getMap();
    const int team = world.getThisTeamIndex();
    const Metrics &metrics = Metrics::getInstance();
    const float sx = static_cast<float>(windowW) / metrics.getVirtualW();
    const float sy = static_cast<float>(windowH) / metrics.getVirtualH();
    const int left = static_cast<int>(std::ceil(metrics.getMinimapX() * sx));
    const int bottom = static_cast<int>(std::ceil(metrics.getMinimapY() * sy));
    const int right = static_cast<int>((metrics.getMinimapX() + metrics.getMinimapW()) * sx);
    const int top = static_cast<int>((metrics.getMinimapY() + metrics.getMinimapH()) * sy);
    const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(left, bottom, right, top);
    const auto all = [&](int cx, int cy, bool (SurfaceCell::*flag)(int) const, bool wanted) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = std::min(std::max(cx + dx, 0), map.getSurfaceW() - 1);
                const int y = std::min(std::max(cy + dy, 0), map.getSurfaceH() - 1);
                if ((map.getSurfaceCell(x, y)->*flag)(team) != wanted) return false;
            }
        }
        return true;
    };
    const auto nearAUnit = [&](int cx, int cy) {
        for (int f = 0; f < world.getFactionCount(); ++f) {
            for (int i = 0; i < world.getFaction(f)->getUnitCount(); ++i) {
                // Its square: a surface cell and its size in pixels across,
                // its size in surface cells down; one cell more for the
                // filtered edges.
                const Unit *unit = world.getFaction(f)->getUnit(i);
                const Vec2i at = Map::toSurfCoords(unit->getPos());
                const int size = unit->getType()->getSize();
                if (cx >= at.x - 1 && cx <= at.x + 1 + size && cy >= at.y - 1 && cy <= at.y + size) return true;
            }
        }
        return false;
    };
    // The heading: a triangle of sides 20 from its tip, 36 degrees either
    // side of the camera's angle.
    const GameCamera &camera = *game.getGameCamera();
    const float tipX = metrics.getMinimapX() + metrics.getMinimapW() * camera.getPos().x / map.getW();
    const float tipY = metrics.getMinimapY() + metrics.getMinimapH() * (1.0f - camera.getPos().z / map.getH());
    const float angle = camera.getHAng() * 2.0f * 3.1415925f / 360.0f;
    float headingLeft = tipX, headingRight = tipX, headingBottom = tipY, headingTop = tipY;
    for (const float side : {-0.6283185f, 0.6283185f}) {
        headingLeft = std::min(headingLeft, tipX + 20.0f * std::sin(angle + side));
        headingRight = std::max(headingRight, tipX + 20.0f * std::sin(angle + side));
        headingBottom = std::min(headingBottom, tipY + 20.0f * std::cos(angle + side));
        headingTop = std::max(headingTop, tipY + 20.0f * std::cos(angle + side));
    }
    // The fog darkens the map's outer cells towards its edge.
    const int edge = 3;
    MinimapAgainstTheTeam found;
    for (int py = bottom; py < top; ++py) {
        for (int px = left; px < right; ++px) {
            const float vx = (px + 0.5f) / sx, vy = (py + 0.5f) / sy;
            if (vx > headingLeft - 3 && vx < headingRight + 3 && vy > headingBottom - 3 && vy < headingTop + 3) continue;
            if (nearThePointer(game, static_cast<int>(vx), static_cast<int>(vy))) continue;
            // Texture row 0, the map's first surface row, at the top.
            const int cx = static_cast<int>((vx - metrics.getMinimapX()) / metrics.getMinimapW() * map.getSurfaceW());
            const int cy = static_cast<int>((metrics.getMinimapY() + metrics.getMinimapH() - vy) /
                                            metrics.getMinimapH() * map.getSurfaceH());
            if (cx < 0 || cy < 0 || cx >= map.getSurfaceW() || cy >= map.getSurfaceH() || nearAUnit(cx, cy)) continue;
            const unsigned char *colour = &rgb[((py - bottom) * (right - left) + (px - left)) * 3];
            const bool lit = std::max({colour[0], colour[1], colour[2]}) > 40;
            if (all(cx, cy, &SurfaceCell::isExplored, false)) {
                ++found.overNeverExplored;
                found.litOverNeverExplored += lit ? 1 : 0;
            } else if (all(cx, cy, &SurfaceCell::isExplored, true) && cx >= edge && cy >= edge &&
                       cx < map.getSurfaceW() - edge && cy < map.getSurfaceH() - edge) {
                ++found.overExplored;
                found.darkOverExplored += lit ? 0 : 1;
            }
        }
    }
    return found;
}

// The world view on the same terms, at points of the virtual screen away
// from the minimap, the panel, the resource bar and the console: the ground
// under a point whose surface cells around the team never explored is
// black.
MinimapAgainstTheTeam readViewAgainstTheTeam(Game &game, int windowW, int windowH) {
    game.render();
    const World &world = *game.getWorld();
    const Map &map = *world.getMap();
    const int team = world.getThisTeamIndex();
    const Metrics &metrics = Metrics::getInstance();
    const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(0, 0, windowW, windowH);
    MinimapAgainstTheTeam found;
    for (int y = 150; y <= 660; y += 10) {
        for (int x = 10; x < metrics.getDisplayX() - 10; x += 10) {
            if (x < metrics.getMinimapX() + metrics.getMinimapW() + 10 && y > metrics.getMinimapY() - 20) continue;
            if (nearThePointer(game, x, y)) continue;
            Vec2i cell;
            if (!Renderer::getInstance().screenToCell(Vec2i(x, y), cell)) continue;
            const Vec2i surface = Map::toSurfCoords(cell);
            bool anyExplored = false;
            for (int dy = -2; dy <= 2 && !anyExplored; ++dy) {
                for (int dx = -2; dx <= 2 && !anyExplored; ++dx) {
                    const int sx = std::min(std::max(surface.x + dx, 0), map.getSurfaceW() - 1);
                    const int sy = std::min(std::max(surface.y + dy, 0), map.getSurfaceH() - 1);
                    anyExplored = map.getSurfaceCell(sx, sy)->isExplored(team);
                }
            }
            const int px = x * windowW / metrics.getVirtualW(), py = y * windowH / metrics.getVirtualH();
            const unsigned char *colour = &rgb[(static_cast<std::size_t>(py) * windowW + px) * 3];
            const bool lit = std::max({colour[0], colour[1], colour[2]}) > 40;
            if (!anyExplored) {
                ++found.overNeverExplored;
                found.litOverNeverExplored += lit ? 1 : 0;
            } else if (map.getSurfaceCell(surface)->isExplored(team)) {
                ++found.overExplored;
                found.darkOverExplored += lit ? 0 : 1;
            }
        }
    }
    return found;
}

// The world view, its camera south of the explored ground's south-east
// corner looking north over the edge of what the team explored.
MinimapAgainstTheTeam readViewOverTheExploredEdge(Game &game, int windowW, int windowH) {
    const Map &map = *game.getWorld()->getMap();
    const int team = game.getWorld()->getThisTeamIndex();
    Vec2i corner(0, 0);
    for (int sy = 0; sy < map.getSurfaceH(); ++sy) {
        for (int sx = 0; sx < map.getSurfaceW(); ++sx) {
            if (map.getSurfaceCell(sx, sy)->isExplored(team)) corner = Vec2i(std::max(corner.x, sx), std::max(corner.y, sy));
        }
    }
    game.getGameCamera()->setPosXZ(Shared::Graphics::Vec2f(2.0f * corner.x, 2.0f * corner.y + 12.0f));
    return readViewAgainstTheTeam(game, windowW, windowH);
}

// The loaded match resumed by the pause key and played through three fog
// steps and the fade between them: the minimap, and the world view over the
// edge of what the team explored, show only the team's ground.
void resumeAndExpectOnlyTheTeamsGround(Game &loaded, SDL_Keycode pauseKey, int windowW, int windowH) {
    ZorvanTest::pushTextKey(static_cast<char>(pauseKey));
    // The resume takes effect at the next key frame.
    for (int i = 0; i < 20 && loaded.getPaused(); ++i) loaded.update();
    ASSERT_FALSE(loaded.getPaused()) << "the pause key resumes the loaded match";
    for (int i = 0; i < 130; ++i) loaded.update();
    const MinimapAgainstTheTeam played = readMinimapAgainstTheTeam(loaded, windowW, windowH);
    EXPECT_GT(played.overNeverExplored, 2000);
    EXPECT_EQ(0, played.litOverNeverExplored) << "after fog steps: " << played.text();
    EXPECT_EQ(0, played.darkOverExplored) << "after fog steps: " << played.text();

    const MinimapAgainstTheTeam view = readViewOverTheExploredEdge(loaded, windowW, windowH);
    EXPECT_GT(view.overNeverExplored, 100) << view.text();
    EXPECT_EQ(0, view.litOverNeverExplored) << "the world view: " << view.text();
    EXPECT_LT(view.darkOverExplored, view.overExplored) << "the world view: " << view.text();
}

}  // namespace

// A saved game without the minimap's fog (a join save is one: the host's
// fog was the host's team's) rebuilds it from the team's explored cells.
// Loaded alone, with the player's camera over its base and the world view
// behind the minimap showing the explored ground, the minimap shows only
// what the team explored: paused at the saved frame and after fog steps.
TEST_F(SavedGameProcesses, AGameLoadedWithoutItsMinimapFogShowsOnTheMinimapOnlyWhatTheTeamExplored) {
    Game *game = startMatch(twinFords(ctHuman));
    ASSERT_NE(nullptr, game);
    playUpdates(*game, 300);
    const std::string path = game->quickSaveGame();
    ASSERT_NE("", path);
    Shared::Xml::XmlTree tree;
    tree.load(path, Shared::Util::PathTagMap(), false, true);
    Shared::Xml::XmlNode *minimap = tree.getRootNode()->getChild("Game")->getChild("World")->getChild("Minimap");
    ASSERT_GT(minimap->getChildList("fowPixmap1").size(), 0u);
    minimap->removeChildren("fowPixmap1");
    const std::string withoutFog = start.folder->path() + "saved/without-minimap-fog.xml";
    tree.save(withoutFog);

    Game::loadGame(withoutFog, start.program, false);
    Game *loaded = dynamic_cast<Game *>(start.program->getState());
    ASSERT_NE(nullptr, loaded);
    const MinimapAgainstTheTeam paused = readMinimapAgainstTheTeam(*loaded, screenW, screenH);
    EXPECT_GT(paused.overNeverExplored, 2000);
    EXPECT_GT(paused.overExplored, 200);
    EXPECT_EQ(0, paused.litOverNeverExplored) << "paused at the saved frame: " << paused.text();
    EXPECT_EQ(0, paused.darkOverExplored) << "paused at the saved frame: " << paused.text();

    resumeAndExpectOnlyTheTeamsGround(*loaded, boundKey("PauseGame"), screenW, screenH);
}

// A headless server plays no faction: its saves name none as their own
// (-1), its players' factions are network ones and its minimap has no fog.
// Loaded in a window as the Load game screen loads it, the match is this
// player's on a player's faction, played by hand: the faction its settings
// name when a player held it (the administrator's), else the first
// player's. The camera opens over that faction's base, and the minimap and
// the world view show only what its team explored, paused and after fog
// steps. A save of such a server whose players had all left holds no
// player's faction: its load is refused in one line naming the file.
TEST_F(SavedGameProcesses, AHeadlessServersSaveLoadedInAWindowIsPlayedOnAPlayersFactionShowingOnlyItsTeamsGround) {
    // The server's match as the headless process runs it.
    const auto headlessServersSave = [&](ControlType first, ControlType second, int settingsOwn,
                                         const std::string &name) {
        ZorvanTest::HeadlessFor headless(true);
        GameSettings settings = twinFords(first);
        settings.setFactionControl(1, second);
        settings.setThisFactionIndex(settingsOwn);
        settings.setNetworkPlayerName(0, "Alpha");
        settings.setNetworkPlayerName(1, "Bravo");
        std::unique_ptr<Game> server(new Game(nullptr, settings, true));
        server->load();
        server->init();
        for (int i = 0; i < 300; ++i) server->stepWorld();
        return server->saveGame(name, "saved/");
    };
    // Loaded and set up in this window; the faction the player was given.
    const auto loadedOn = [&](const std::string &path, int seat) -> Game * {
        Shared::Xml::XmlTree tree;
        tree.load(path, Shared::Util::PathTagMap(), false, true);
        const Shared::Xml::XmlNode *savedWorld = tree.getRootNode()->getChild("Game")->getChild("World");
        EXPECT_EQ(-1, savedWorld->getAttribute("thisFactionIndex")->getIntValue());
        EXPECT_EQ(0u, savedWorld->getChild("Minimap")->getChildCount()) << "a headless server draws no minimap";
        Game::loadGame(path, start.program, false);
        Game *loaded = dynamic_cast<Game *>(start.program->getState());
        if (loaded == nullptr) return nullptr;
        const World &world = *loaded->getWorld();
        EXPECT_EQ(seat, world.getThisFactionIndex());
        if (world.getFaction(seat) == nullptr) return nullptr;
        EXPECT_EQ(world.getFaction(seat)->getTeam(), world.getThisTeamIndex());
        EXPECT_TRUE(world.getFaction(seat)->getThisFaction());
        EXPECT_EQ(ctHuman, world.getFaction(seat)->getControlType());
        EXPECT_EQ(ctHuman, loaded->getGameSettings()->getFactionControl(seat));
        EXPECT_EQ(seat, loaded->getGameSettings()->getThisFactionIndex());
        EXPECT_EQ(ctHuman, world.getStats()->getPlayer(seat).control) << "the end screen's control";
        EXPECT_EQ(seat, world.getStats()->getThisFactionIndex());
        EXPECT_EQ(seat, loaded->getSelection()->getFactionIndex());
        const Vec2i base = world.getMap()->getStartLocation(world.getFaction(seat)->getStartLocationIndex());
        EXPECT_NEAR(base.x, loaded->getGameCamera()->getPos().x, 1.0f) << "the camera over the player's base";
        EXPECT_TRUE(loaded->getPaused());
        return loaded;
    };
    EXPECT_NE(nullptr, loadedOn(headlessServersSave(ctNetwork, ctNetwork, 1, "administrator.xml"), 1));
    Game *loaded = loadedOn(headlessServersSave(ctNetwork, ctNetwork, -1, "headless-server.xml"), 0);
    ASSERT_NE(nullptr, loaded) << "the program's state after the load";
    ASSERT_EQ(0, loaded->getWorld()->getThisFactionIndex());

    const MinimapAgainstTheTeam paused = readMinimapAgainstTheTeam(*loaded, screenW, screenH);
    EXPECT_GT(paused.overNeverExplored, 2000);
    EXPECT_GT(paused.overExplored, 200) << "the team explored around its base";
    EXPECT_EQ(0, paused.litOverNeverExplored) << "paused at the saved frame: " << paused.text();
    EXPECT_EQ(0, paused.darkOverExplored) << "paused at the saved frame: " << paused.text();
    const MinimapAgainstTheTeam base = readViewAgainstTheTeam(*loaded, screenW, screenH);
    EXPECT_GT(base.overExplored, 100) << "the world view over the base: " << base.text();
    EXPECT_LT(base.darkOverExplored, base.overExplored / 100 + 1) << "the world view over the base: " << base.text();

    resumeAndExpectOnlyTheTeamsGround(*loaded, boundKey("PauseGame"), screenW, screenH);
    EXPECT_EQ(0, loaded->getWorld()->getThisFactionIndex()) << "played on";
    EXPECT_EQ(ctHuman, loaded->getWorld()->getFaction(0)->getControlType()) << "played on";

    // Both players left: the computer played their factions.
    const std::string abandoned = headlessServersSave(ctCpuUltra, ctCpuUltra, -1, "headless-server-left.xml");
    GameRun refused("");
    refused.run({"--load-saved-game=" + abandoned}, 300);
    EXPECT_EQ(1, refused.exitCode) << refused.output;
    const std::string line = "The saved game [" + abandoned + "] cannot be loaded: ";
    const std::size_t at = refused.output.find(line);
    ASSERT_NE(std::string::npos, at) << refused.output;
    EXPECT_THAT(refused.output.substr(at, refused.output.find('\n', at) - at), HasSubstr("no player's faction"));
    for (const char *crash : {"Stack Trace", "report this bug", "getThisFaction", "Game unique identifier is:"}) {
        EXPECT_EQ(std::string::npos, refused.output.find(crash)) << crash << "\n" << refused.output;
    }
}

// The replay holds the settings and every applied order with its frame: a
// new process plays it from the match's start to the frame it was saved at
// in one update, to the same world and statistics.
TEST_F(SavedGameProcesses, AComputerPlayersMatchSavedAtItsEndPlaysItsReplayInANewProcess) {
    const int frames = std::getenv("CI") != nullptr ? 600 : 2000;
    shippedConfig().setBool("SaveCommandsForReplay", true, true);
    Game *game = startMatch(twinFords(ctCpuMega));
    ASSERT_NE(nullptr, game);
    FrameChecksums played;
    for (int i = 0; i < frames; ++i) {
        game->stepWorld();
        played.emplace_back(game->getWorld()->getFrameCount(), game->getWorld()->getFrameCRC());
    }
    ASSERT_FALSE(game->getRecordedReplayCommands().empty()) << "the computer players gave orders";
    const std::string path = game->saveGame("replayed.xml", "saved/");
    EXPECT_EQ(0, ZorvanTest::runTool({"xmllint", "--noout", path + ".replay"}).status);
    const Stats &stats = *game->getWorld()->getStats();
    std::vector<std::string> playerStats;
    for (int f = 0; f < 2; ++f) {
        playerStats.push_back("player #" + std::to_string(f) + " " + stats.getPlayerStats(f) + "\n");
    }
    if (frames >= 2000) {
        EXPECT_THAT(playerStats[0], testing::Not(HasSubstr("# units produced: 0 "))) << "the orders built units";
    }

    GameRun replay("SaveCommandsForReplay=true\nWorldChecksumLogFile=frames.log\nAutoTestMaxGameFrames=" +
                   std::to_string(frames) + "\n");
    replay.run({"--load-saved-game=" + path, "--auto-test=300,,exit"}, 600);
    EXPECT_EQ(0, replay.exitCode) << replay.output;
    const FrameChecksums replayed = readChecksumLog(replay.logs() + "frames.log");
    ASSERT_EQ(played.size(), replayed.size()) << replay.output;
    for (std::size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], replayed[i]) << "the first frame that differs";
    }
    EXPECT_THAT(replay.output, HasSubstr("Game ending with stats:\n"));
    for (const std::string &line : playerStats) {
        EXPECT_THAT(replay.output, HasSubstr(line));
    }
}

// A saved game edited by hand or cut short ends the start that names it on
// the command line with one line naming the file and its fault, and exit 1:
// no half-made match runs, no message box waits and no crash report shows.
TEST_F(SavedGameProcesses, AnEditedOrCutSavedGameEndsTheStartWithOneLineAndExitOne) {
    Game *game = startMatch(twinFords(ctHuman));
    ASSERT_NE(nullptr, game);
    playUpdates(*game, 30);
    const std::string saved = readText(game->saveGame("edited.xml", "saved/"));
    const std::size_t firstUnit = saved.find("<Unit ");
    const std::size_t secondUnit = saved.find("<Unit ", firstUnit + 1);
    ASSERT_NE(std::string::npos, secondUnit);
    const std::string firstId = std::to_string(game->getWorld()->getFaction(0)->getUnit(0)->getId());
    ZorvanTest::TempDir files;
    int count = 0;
    const auto written = [&](const std::string &text) {
        const std::string path = files.file("edited" + std::to_string(++count) + ".xml");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    // The unit's attribute made to text (an empty text drops it).
    const auto edited = [&](const std::string &attribute, const std::string &value, std::size_t unitAt) {
        std::string text = saved;
        const std::size_t at = text.find(" " + attribute + "=\"", unitAt);
        const std::size_t end = text.find('"', at + attribute.size() + 3);
        text.replace(at, end + 1 - at, value.empty() ? std::string() : " " + attribute + "=\"" + value + "\"");
        return written(text);
    };
    const struct {
        const char *name;
        std::string path;
    } cases[] = {
        {"a unit without its last attacker", edited("lastAttackerUnitId", "", firstUnit)},
        {"hp that is no number", edited("hp", "abc", firstUnit)},
        {"a position far outside the map", edited("pos", "x [100000] y [100000]", firstUnit)},
        {"two units with one id", edited("id", firstId, secondUnit)},
        {"hp below the unit's range", edited("hp", "-2147483648", firstUnit)},
        {"a key frame period of 0", edited("keyFramePeriod", "0", saved.find("<CommandsInFlight "))},
        {"a file cut short", written(saved.substr(0, saved.size() / 2))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GameRun resumed("");
        resumed.run({"--load-saved-game=" + c.path}, 300);
        EXPECT_EQ(1, resumed.exitCode) << resumed.output;
        const std::string line = "The saved game [" + c.path + "] cannot be loaded: ";
        const std::size_t at = resumed.output.find(line);
        ASSERT_NE(std::string::npos, at) << resumed.output;
        EXPECT_EQ(std::string::npos, resumed.output.find(line, at + 1)) << "one report:\n" << resumed.output;
        for (const char *crash : {"Stack Trace", "report this bug", "Unknown C++ exception", "Game unique identifier is:"}) {
            EXPECT_EQ(std::string::npos, resumed.output.find(crash)) << crash << "\n" << resumed.output;
        }
    }
}
