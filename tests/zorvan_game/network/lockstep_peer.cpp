// One peer of a network match for the lockstep tests and the order-delay
// benchmark: a host or a client on 127.0.0.1 playing the game's own
// four-player map, or a one-process replay of the orders a host applied.
//
// The host plays the program's own match (a Game that loads its content and
// sets itself up, start barrier included); a client's match is set up from
// the settings as the game sets one up. Every peer runs its frames as the
// match does: its human seat's stand-in computer player thinks (and, at four
// frames, the player orders its units from its selection: a move, a build, a
// stop and an attack), the world steps (the host's own computer players
// first, the key frame's orders last), then the network interface is updated.
// Each peer writes the world checksum of every frame to its --out file; the
// host also writes the records it applied, with their frames, to --records.
//
//   lockstep_peer host   --port P --clients C --frames N --out F --records R [options]
//   lockstep_peer client --port P --frames N --out F [--die-at-frame K] [--day-time S]
//                        [--die-as-observer-at K]
//                        [--simulate-lag MS [--lag-seconds S]]
//   lockstep_peer join   --port P --frames N --out F
//   lockstep_peer replay --records R --frames N --out F
//
// Common: --data-root D (the checkout, with techs/, tilesets/ and maps/).
// Host options: --period P (network frame period, default 10), --pace-ms M
// (at least M ms a frame), --lag-limits frames,seconds,framesEver,secondsEver,
// --pause-for-lag, --replace-dropped (a faction whose client is gone goes to
// a computer player, as the match's update does), --match-lag (the match
// answers the lag reports and pauses; every peer's world stands while its
// match is paused), --linger-seconds S (how long it waits for its clients to
// leave), --max-ahead F (the most frames the host runs ahead of its slowest
// connected client, as a host paced by the game's clock stays; 0: no limit),
// --observer-seat S (the player at seat S only watches: observers' team),
// --allow-join (players may join the running match: the host's match runs its
// join duties and its file server serves the save on the port after the
// admin port; with --no-file-server it has none, and a joiner cannot fetch
// the save). A joiner connects to the running match, takes the computer's
// seat through the game's own join (the host's save, fetched and loaded) and
// writes the checksums of the frames it played, from the one after the save.
// Output lines on stdout name what happened ("listening", "launched",
// "started", "chat: ...", "lag pause slot N", "slot N closed at frame F",
// "faction N replaced as NAME at frame F", "match paused at frame F",
// "match resumed at frame F", "joined at frame F as faction N",
// "quit at frame F", "done").

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../world/match_frame.h"
#include "../world/settings_match.h"
#include "ai/ai_interface.h"
#include "facilities/game_paths.h"
#include "game/computer_player_name_prefix.h"
#include "game/game.h"
#include "game/join_in_progress.h"
#include "global/config.h"
#include "global/lang.h"
#include "gui/selection.h"
#include "network/client_interface.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/common/cache_manager.h"
#include "platform/common/chrono.h"
#include "platform/posix/ip_address.h"
#include "platform/posix/upnp_tools.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/build_command_type.h"
#include "types/unit_type.h"
#include "world/time_flow.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

typedef std::chrono::steady_clock Clock;

struct Options {
    std::string mode;
    std::string dataRoot;
    int port = 0;
    int clients = 2;
    int frames = 400;
    int period = 10;
    int paceMillis = 0;
    int dieAtFrame = -1;
    int dieAsObserverAt = -1;
    int observerSeat = -1;
    int simulatedLagMillis = 0;
    int lingerSeconds = 60;
    int maxAheadFrames = 100;
    bool pauseForLag = false;
    bool replaceDropped = false;
    bool matchLag = false;
    bool allowJoin = false;
    bool noFileServer = false;
    int lagSeconds = 60;
    std::string lagLimits;
    std::string dayTime = "1000";
    std::string out;
    std::string records;
};

// The options without a value.
const std::pair<const char *, bool Options::*> flags[] = {
    {"--pause-for-lag", &Options::pauseForLag}, {"--replace-dropped", &Options::replaceDropped},
    {"--match-lag", &Options::matchLag},        {"--allow-join", &Options::allowJoin},
    {"--no-file-server", &Options::noFileServer},
};

Options parse(int argc, char **argv) {
    Options options;
    options.mode = argc > 1 ? argv[1] : "";
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        bool Options::*flag = nullptr;
        for (const auto &known : flags) {
            flag = key == known.first ? known.second : flag;
        }
        if (flag != nullptr) {
            options.*flag = true;
            continue;
        }
        ++i;
        if (key == "--data-root") options.dataRoot = value;
        else if (key == "--port") options.port = std::stoi(value);
        else if (key == "--clients") options.clients = std::stoi(value);
        else if (key == "--frames") options.frames = std::stoi(value);
        else if (key == "--period") options.period = std::stoi(value);
        else if (key == "--pace-ms") options.paceMillis = std::stoi(value);
        else if (key == "--die-at-frame") options.dieAtFrame = std::stoi(value);
        else if (key == "--die-as-observer-at") options.dieAsObserverAt = std::stoi(value);
        else if (key == "--observer-seat") options.observerSeat = std::stoi(value);
        else if (key == "--simulate-lag") options.simulatedLagMillis = std::stoi(value);
        else if (key == "--lag-seconds") options.lagSeconds = std::stoi(value);
        else if (key == "--linger-seconds") options.lingerSeconds = std::stoi(value);
        else if (key == "--max-ahead") options.maxAheadFrames = std::stoi(value);
        else if (key == "--lag-limits") options.lagLimits = value;
        else if (key == "--day-time") options.dayTime = value;
        else if (key == "--out") options.out = value;
        else if (key == "--records") options.records = value;
    }
    return options;
}

void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Network errors are shown as lines, never raised: a peer that gives up
// says so and the test reads it.
void showNetworkError(const char *text, bool) { say(std::string("error: ") + text); }

// The peer's own folder (its settings, user data and logs): beside its
// output file, in the test's folder, so that a peer killed on purpose leaves
// nothing behind either; removed when the peer ends.
std::string makePeerFolder(const Options &options) {
    const std::size_t slash = options.out.rfind('/');
    std::string pattern = (slash == std::string::npos ? std::string("/tmp") : options.out.substr(0, slash)) +
                          "/lockstep_peer_XXXXXX";
    const char *made = mkdtemp(&pattern[0]);
    if (made == nullptr) {
        throw std::runtime_error("no folder of its own for the peer: " + pattern);
    }
    return std::string(made) + "/";
}

void setUpProcess(const Options &options, const std::string &folder) {
    {
        std::ofstream ini(folder + "game.ini");
        ini << "Windowed=true\nNetworkConsistencyChecks=true\nDisableUPNP=true\n";
    }
    Config &config = Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                                         Config::FileNamePair(folder + "game.ini", folder + "gameuser.ini"),
                                         Config::FlagPair(true, false), "");
    // A test host asks no gateway to forward its ports, as the test settings say.
    Shared::Platform::UPNP_Tools::isUPNP = !config.getBool("DisableUPNP", "false");
    config.setString("UserData_Root", folder, true);
    setenv(gameDataEnvironmentVariable, options.dataRoot.c_str(), 1);
    // The host's headless log and the peers' other files go to the peer's
    // folder, not to the data path (the checkout).
    Shared::PlatformCommon::CacheManager::getCachedItem<std::map<std::string, std::string>>(gamePathCacheKey)["logs"] =
        folder;
    Lang::getInstance().loadLanguage("english", false, true);
    Shared::Util::headlessMode = true;
    config.setString("DayTime", options.dayTime, true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        config.setString(key, "80", true);
    }
    config.setInt("AiLog", 0, true);
    config.setBool("AiRedir", false, true);
    config.setBool("EnableAIWorkerThreads", false, true);
    // Only a host that lets players join runs its file server, for the save.
    config.setBool("EnableFTPServer", options.allowJoin && !options.noFileServer, true);
    // The host writes the orders it applied for the replay check.
    config.setBool("SaveCommandsForReplay", true, true);
    config.setString("NetPlayerName", options.mode + std::to_string(getpid()), true);
    config.setString("PlayerId", "lockstep-peer-" + std::to_string(getpid()), true);
    if (options.port > 0) {
        config.setString("PortServer", std::to_string(options.port), true);
        // The admin port beside the game port; the file server is off.
        config.setString("ServerAdminPort", std::to_string(options.port + 1), true);
        // The file server and its data ports after that.
        config.setString("FTPServerPort", std::to_string(options.port + 2), true);
    }
    if (options.simulatedLagMillis > 0) {
        // Every receiving pass of the first minute sleeps this long.
        config.setInt("SimulateClientLag", options.simulatedLagMillis, true);
        config.setInt("SimulateClientLagDurationSeconds", options.lagSeconds, true);
    }
    if (!options.lagLimits.empty()) {
        int frames = 0, seconds = 0, framesEver = 0, secondsEver = 0;
        std::sscanf(options.lagLimits.c_str(), "%d,%d,%d,%d", &frames, &seconds, &framesEver, &secondsEver);
        config.setInt("MaxFrameCountLagAllowed", frames, true);
        config.setInt("MaxClientLagTimeAllowed", seconds, true);
        config.setInt("MaxFrameCountLagAllowedEver", framesEver, true);
        config.setInt("MaxClientLagTimeAllowedEver", secondsEver, true);
    }
    NetworkInterface::setErrorDisplayCallback(showNetworkError);
}

// The host's seat 0, a network seat for each client (of two at most) and
// computer players at the other seats.
GameSettings matchSettings(const Options &options) {
    const int period = options.period;
    const bool pauseForLag = options.pauseForLag;
    GameSettings settings;
    settings.setGameName("lockstep");
    settings.setTech("emberfield");
    settings.setTileset("fenland");
    settings.setMap("four_meres");
    settings.setFactionCount(4);
    settings.setThisFactionIndex(0);
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    settings.setEnableServerControlledAI(true);
    settings.setNetworkFramePeriod(period);
    settings.setNetworkPauseGameForLaggedClients(pauseForLag);
    const ControlType controls[] = {ctHuman, ctNetwork, ctNetwork, options.clients >= 3 ? ctNetwork : ctCpuUltra};
    for (int i = 0; i < 4; ++i) {
        settings.setFactionTypeName(i, i % 2 == 0 ? "highguard" : "marshfolk");
        settings.setFactionControl(i, controls[i]);
        settings.setTeam(i, i == options.observerSeat ? Faction::observerTeam : i);
        settings.setStartLocationIndex(i, i);
        settings.setNetworkPlayerName(i, controls[i] == ctCpuUltra ? "computer" : "seat" + std::to_string(i));
        settings.setNetworkPlayerLanguages(i, "english");
    }
    for (int seat = options.clients + 1; seat <= 2; ++seat) {
        settings.setFactionControl(seat, ctCpuUltra);
    }
    return settings;
}

// The match of this peer. A client's (and the replay's) is set up from its
// settings as the game sets one up, with the checksum of its content (and of
// the peer's day length) for the start barrier; the host's is the program's
// own match, a Game that loads its content, sets itself up and holds the
// start barrier in Game::init, as a hosting player's does.
class PeerMatch {
public:
    PeerMatch(const Options &options, const GameSettings &settings, bool computerPlayers) {
        setup.newGame();
        *setup.game->getGameSettings() = settings;
        Zorvan::Game::LoadedFileList files;
        {
            ZorvanTest::HeadlessFor headless(true);
            setup.world->loadTileset({options.dataRoot + "tilesets/"}, settings.getTileset(), &checksum, files);
        }
        setup.world->loadTech({options.dataRoot + "techs/"}, settings.getTech(), {"highguard", "marshfolk"},
                              &checksum, files);
        setup.world->loadMap(options.dataRoot + "maps/" + settings.getMap() + ".qvm", &checksum);
        startChecksum = TimeFlow::startChecksum(checksum);
        setup.world->init(setup.game.get(), true, true);
        game = setup.game.get();
        world = setup.world.get();
        // As the match's own set-up does: the observers' team only watches.
        for (int i = 0; i < world->getFactionCount(); ++i) {
            if (world->getFaction(i)->getTeam() == Faction::observerTeam) {
                world->getFaction(i)->setPersonalityType(fptObserver);
            }
        }
        // As the match's own set-up does: a replaced player's name is marked.
        setComputerPlayerNamePrefix(buildComputerPlayerNamePrefix(Lang::getInstance().getString("AI")));
        if (computerPlayers) {
            game->initComputerPlayers();
        }
        playOwnSeat(settings, computerPlayers);
    }
    // The host's: the start barrier is part of the set-up, which raises when
    // it fails.
    explicit PeerMatch(const GameSettings &settings) : ownedGame(new Game(nullptr, settings, false)) {
        game = ownedGame.get();
        game->load();
        game->init();
        world = game->getWorld();
        playOwnSeat(settings, true);
    }
    ~PeerMatch() {
        standIn.reset();
        if (ownedGame != nullptr) {
            ownedGame.reset();
            return;
        }
        game->endComputerPlayers();
        setup.endMatch();
    }

    // Set up headless, the world has no local faction; this peer plays one,
    // as a windowed peer does, and its orders carry it.
    void playOwnSeat(const GameSettings &settings, bool computerPlayers) {
        const int own = settings.getThisFactionIndex();
        world->setThisFactionIndex(own);
        world->setThisTeamIndex(settings.getTeam(own));
        if (computerPlayers) {
            // This peer's human seat is played by a computer player of the
            // test's own, whose orders take the commander's road.
            standIn.reset(new AiInterface(game, own, -1));
            standIn->setOrdersThroughCommander(true);
        }
    }

    // One frame as the match runs it; the world's checksum after it.
    uint32_t step() {
        if (standIn != nullptr) {
            standIn->signalWorkerFrame(world->getFrameCount());
            givePlayersOrders(world->getFrameCount());
        }
        ZorvanTest::stepMatchFrame(*world);
        return world->getFrameCRC();
    }

    // Now and then the player also orders its units about from its
    // selection, as the interface does: its mobile units move, its first
    // worker builds, the mobile units stop, then attack a place. Each order
    // is told with its first unit and command type, which the tests find
    // again among the records the host applied.
    void givePlayersOrders(int frame) {
        if (frame != moveFrame && frame != buildFrame && frame != stopFrame && frame != attackFrame) {
            return;
        }
        const int own = world->getThisFactionIndex();
        Selection *selection = game->getSelection();
        selection->init(nullptr, own, world->getFaction(own)->getTeam(), false);
        const Faction *faction = world->getFaction(own);
        const BuildCommandType *build = nullptr;
        for (int u = 0; u < faction->getUnitCount(); ++u) {
            const UnitType *type = faction->getUnit(u)->getType();
            if (frame == buildFrame) {
                build = dynamic_cast<const BuildCommandType *>(type->getFirstCommandTypeOfClass(ccBuild));
                if (build != nullptr && build->getBuildingCount() > 0) {
                    selection->select(faction->getUnit(u));
                    break;
                }
            } else if (type->hasSkillClass(scMove)) {
                selection->select(faction->getUnit(u));
            }
        }
        if (selection->isEmpty()) {
            return;
        }
        Commander *commander = game->getCommander();
        const Unit *first = selection->getUnit(0);
        const Vec2i target = first->getPos() + Vec2i(6, 6);
        CommandResult result;
        const CommandType *given = nullptr;
        const char *what = "";
        if (frame == buildFrame) {
            what = "build";
            given = build;
            result = commander->tryGiveCommand(selection, build, target, build->getBuilding(0), 0, false);
        } else {
            const CommandClass commandClass = frame == moveFrame ? ccMove : frame == stopFrame ? ccStop : ccAttack;
            what = frame == moveFrame ? "move" : frame == stopFrame ? "stop" : "attack";
            given = first->getType()->getFirstCommandTypeOfClass(commandClass);
            result = commander->tryGiveCommandOfClass(selection, commandClass, target, nullptr, false);
        }
        say(std::string("selection ") + what + " " + std::to_string(static_cast<int>(result.code)) + " for " +
            std::to_string(selection->getCount()) + " unit " + std::to_string(first->getId()) + " command " +
            std::to_string(given != nullptr ? given->getId() : -1));
        selection->clear();
    }

    static const int moveFrame = 150;
    static const int buildFrame = 190;
    static const int stopFrame = 230;
    static const int attackFrame = 270;

    Shared::Util::Checksum checksum;
    Shared::Util::Checksum startChecksum;
    Game *game = nullptr;
    World *world = nullptr;

private:
    ZorvanTest::SettingsMatch setup;
    std::unique_ptr<Game> ownedGame;
    std::unique_ptr<AiInterface> standIn;
};

// Says once for each faction that the computer took over.
class ReplacedFactions {
public:
    void report(const Game &game, int frame) {
        const GameSettings *settings = game.getGameSettings();
        for (int i = 0; i < settings->getFactionCount(); ++i) {
            if (settings->getNetworkPlayerStatuses(i) == 4 && reported.insert(i).second) {
                say("faction " + std::to_string(i) + " replaced as " + settings->getNetworkPlayerName(i) +
                    " at frame " + std::to_string(frame));
            }
        }
    }

private:
    std::set<int> reported;
};

// While the match is paused its world stands: only the orders of its key
// frame are taken, until one resumes it. True when it was paused: the orders
// taken meanwhile belong to that key frame, so its checksum is taken anew.
bool holdWhilePaused(Game &game, const std::function<void()> &pump) {
    if (!game.getPaused()) {
        return false;
    }
    const int frame = game.getWorld()->getFrameCount();
    say("match paused at frame " + std::to_string(frame));
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (game.getPaused() && Clock::now() < deadline) {
        game.getCommander()->updateNetwork(&game);
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    say("match resumed at frame " + std::to_string(frame));
    return true;
}

bool waitFor(const std::function<bool()> &done, int seconds, const std::function<void()> &pump) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        pump();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// The host's answer to a lagging client: it only tells (pausing is the
// match's), and accepts.
class LagReport : public ClientLagCallbackInterface {
public:
    bool clientLagHandler(int slotIndex, bool pause) override {
        say(pause ? "lag pause slot " + std::to_string(slotIndex) : std::string("lag resume"));
        return true;
    }
};

// Who controls each faction at the end ("faction N control C").
void sayControls(const World &world) {
    for (int i = 0; i < world.getFactionCount(); ++i) {
        say("faction " + std::to_string(i) + " control " +
            std::to_string(static_cast<int>(world.getFaction(i)->getControlType())));
    }
}

void sayChat(NetworkInterface *interface) {
    for (const NetworkChatEntry &entry : interface->getChatTextList(true)) {
        say("chat: " + entry.text);
    }
}

// The frame of the last command list of the connected client furthest behind;
// a player still joining sends none yet.
int slowestClientFrame(ServerInterface &server) {
    int slowest = std::numeric_limits<int>::max();
    for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
        ConnectionSlot *connection = server.getSlot(slot, true);
        if (connection != nullptr && connection->isConnected() && !connection->getJoiningRunningMatch()) {
            slowest = std::min(slowest, connection->getCurrentFrameCount());
        }
    }
    return slowest;
}

int runHost(const Options &options) {
    NetworkManager::setServerInterfaceFactory([](bool publish) { return new ServerInterface(publish); });
    NetworkManager &manager = NetworkManager::getInstance();
    manager.init(nrServer, false);
    ServerInterface *server = manager.getServerInterface(true);
    LagReport lagReport;
    server->setClientLagCallback(&lagReport);
    for (int slot = 1; slot <= options.clients; ++slot) {
        server->addSlot(slot);
    }
    say("listening");
    if (!waitFor([&] { return server->getConnectedSlotCount(true) == options.clients; }, 60,
                 [&] { server->update(); })) {
        say("error: the clients did not join");
        return 2;
    }
    GameSettings settings = matchSettings(options);
    server->setAllowInGameJoin(options.allowJoin);
    if (!server->launchGame(&settings)) {
        say("error: launch refused");
        return 2;
    }
    say("launched");
    std::vector<uint32_t> frameCRCs;
    {
        // The host's own match checks its clients' orders against its units
        // and holds the start barrier, as a hosting player's does.
        // Who was there at the launch: a player who leaves during the start
        // barrier is reported as gone too, at frame 0, whether the barrier
        // then fails or the match starts without it.
        std::vector<bool> connected(GameConstants::maxPlayers, false);
        for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
            connected[slot] = server->isClientConnected(slot);
        }
        const auto reportClosedSlots = [&](int frame) {
            for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
                const bool now = server->getSlot(slot, true) != nullptr && server->isClientConnected(slot);
                if (connected[slot] && !now) {
                    say("slot " + std::to_string(slot) + " closed at frame " + std::to_string(frame));
                }
                connected[slot] = now;
            }
        };
        std::unique_ptr<PeerMatch> hosted;
        try {
            hosted.reset(new PeerMatch(settings));
        } catch (const std::exception &error) {
            reportClosedSlots(0);
            say(std::string("error: the start failed: ") + error.what());
            return 3;
        }
        PeerMatch &match = *hosted;
        const bool matchDuties = options.matchLag || options.allowJoin;
        if (!matchDuties) {
            // The match answers the lag reports itself; this host only tells.
            server->setClientLagCallback(&lagReport);
        }
        reportClosedSlots(0);
        say("started");
        ReplacedFactions replaced;
        for (int frame = 1; frame <= options.frames; ++frame) {
            const auto start = Clock::now();
            if (options.maxAheadFrames > 0) {
                // A host on a loaded machine would otherwise finish long before
                // its clients, and its linger might end before they have.
                waitFor([&] { return frame - slowestClientFrame(*server) <= options.maxAheadFrames; }, 30,
                        [&] { manager.update(); });
            }
            frameCRCs.push_back(match.step());
            manager.update();
            sayChat(server);
            if (options.replaceDropped) {
                match.game->ReplaceDisconnectedNetworkPlayersWithAI(true, nrServer);
            }
            replaced.report(*match.game, frame);
            if (matchDuties) {
                match.game->updateHostNetworkDuties(server);
                if (holdWhilePaused(*match.game, [&] {
                        manager.update();
                        match.game->updateHostNetworkDuties(server);
                    })) {
                    frameCRCs.back() = match.world->getFrameCRC();
                }
            }
            reportClosedSlots(frame);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(options.paceMillis));
        }
        std::ofstream records(options.records, std::ios::binary);
        for (const ReplayCommandEntry &entry : match.game->getRecordedReplayCommands()) {
            records.write(reinterpret_cast<const char *>(&entry.frame), sizeof entry.frame);
            records.write(reinterpret_cast<const char *>(&entry.record), sizeof entry.record);
        }
        say("records " + std::to_string(match.game->getRecordedReplayCommands().size()));
        sayControls(*match.world);
        std::ofstream out(options.out);
        for (std::size_t i = 0; i < frameCRCs.size(); ++i) {
            out << i + 1 << " " << frameCRCs[i] << "\n";
        }
        out.close();
        say("slots " + std::to_string(server->getSlotCount()));
        // The clients read the last key frames from their sockets: the host
        // stays until they have left, its match too, whose end would tell
        // them to quit.
        waitFor([&] { return server->getConnectedSlotCount(false) == 0; }, options.lingerSeconds,
                [&] { server->update(); });
    }
    manager.end();
    say("done");
    return 0;
}

int runClient(const Options &options) {
    NetworkManager &manager = NetworkManager::getInstance();
    manager.init(nrClient, false);
    ClientInterface *client = manager.getClientInterface(true);
    client->connect(Shared::Platform::IpAddress("127.0.0.1"), options.port);
    if (!waitFor([&] { return client->getLaunchGame() || client->getSocket() == nullptr; }, 60,
                 [&] { client->updateLobby(); }) ||
        !client->getLaunchGame()) {
        say("error: no launch");
        return 2;
    }
    say("launched as faction " + std::to_string(client->getGameSettings()->getThisFactionIndex()));
    const GameSettings settings = *client->getGameSettings();
    std::vector<uint32_t> frameCRCs;
    int result = 0;
    {
        PeerMatch match(options, settings, true);
        if (!client->waitUntilReady(&match.startChecksum)) {
            say("error: the start failed");
            sayChat(client);
            return 3;
        }
        say("started");
        ReplacedFactions replaced;
        for (int frame = 1; frame <= options.frames; ++frame) {
            const bool observer = settings.getTeam(settings.getThisFactionIndex()) == Faction::observerTeam;
            if (frame == options.dieAtFrame || (observer && frame == options.dieAsObserverAt)) {
                // As a crash or a killed process leaves the host: no notice.
                raise(SIGKILL);
            }
            frameCRCs.push_back(match.step());
            manager.update();
            replaced.report(*match.game, frame);
            if (holdWhilePaused(*match.game, [&] { manager.update(); })) {
                frameCRCs.back() = match.world->getFrameCRC();
            }
            if (client->getQuitRequested()) {
                say("quit at frame " + std::to_string(frame));
                result = 4;
                break;
            }
        }
        sayControls(*match.world);
    }
    std::ofstream out(options.out);
    for (std::size_t i = 0; i < frameCRCs.size(); ++i) {
        out << i + 1 << " " << frameCRCs[i] << "\n";
    }
    out.close();
    sayChat(client);
    manager.end();
    say("done");
    return result;
}

// A player joining the running match through the game's own join: it asks
// to be let in, fetches and loads the host's save, and starts where the host
// stands; it then plays its frames as the others do, its seat played by a
// stand-in computer player of the test's own through its commander.
int runJoin(const Options &options) {
    NetworkManager &manager = NetworkManager::getInstance();
    manager.init(nrClient, false);
    ClientInterface *client = manager.getClientInterface(true);
    client->connect(Shared::Platform::IpAddress("127.0.0.1"), options.port);
    std::map<int, uint32_t> frameCRCs;
    int result = 0;
    {
        std::unique_ptr<Game> game;
        {
            JoinInProgress join(*client);
            const bool ended = waitFor(
                [&] {
                    return join.getStage() == JoinInProgress::saveReady || join.getStage() == JoinInProgress::failed;
                },
                120, [&] {
                    client->updateLobby();
                    join.update();
                });
            if (!ended || join.getStage() != JoinInProgress::saveReady) {
                say("error: no save to join: " + join.getError());
                return 2;
            }
            say("save arrived");
            game = join.newMatch(nullptr);
        }
        game->load();
        // Waits for the host at the start, as every player's match does.
        game->init();
        World *world = game->getWorld();
        say("joined at frame " + std::to_string(world->getFrameCount()) + " as faction " +
            std::to_string(world->getThisFactionIndex()));
        const int own = world->getThisFactionIndex();
        AiInterface standIn(game.get(), own, -1);
        standIn.setOrdersThroughCommander(true);
        ReplacedFactions replaced;
        holdWhilePaused(*game, [&] { manager.update(); });
        while (world->getFrameCount() < options.frames) {
            standIn.signalWorkerFrame(world->getFrameCount());
            ZorvanTest::stepMatchFrame(*world);
            frameCRCs[world->getFrameCount()] = world->getFrameCRC();
            manager.update();
            replaced.report(*game, world->getFrameCount());
            if (holdWhilePaused(*game, [&] { manager.update(); })) {
                frameCRCs[world->getFrameCount()] = world->getFrameCRC();
            }
            if (client->getQuitRequested()) {
                say("quit at frame " + std::to_string(world->getFrameCount()));
                result = 4;
                break;
            }
        }
        sayControls(*world);
    }
    std::ofstream out(options.out);
    for (const auto &entry : frameCRCs) {
        out << entry.first << " " << entry.second << "\n";
    }
    out.close();
    sayChat(client);
    manager.end();
    say("done");
    return result;
}

int runReplay(const Options &options) {
    std::ifstream in(options.records, std::ios::binary);
    const GameSettings settings = matchSettings(options);
    PeerMatch match(options, settings, false);
    int32_t frame = 0;
    NetworkCommand record;
    int count = 0;
    while (in.read(reinterpret_cast<char *>(&frame), sizeof frame) &&
           in.read(reinterpret_cast<char *>(&record), sizeof record)) {
        match.game->getCommander()->appendReplayCommand(record, frame);
        ++count;
    }
    say("replaying " + std::to_string(count));
    std::ofstream out(options.out);
    for (int i = 1; i <= options.frames; ++i) {
        out << i << " " << match.step() << "\n";
    }
    say("done");
    return 0;
}

}  // namespace

int runPeer(const Options &options, const std::string &folder) {
    try {
        Shared::Platform::setMainThreadId();
        setUpProcess(options, folder);
        if (options.mode == "host") {
            return runHost(options);
        }
        if (options.mode == "client") {
            return runClient(options);
        }
        if (options.mode == "join") {
            return runJoin(options);
        }
        if (options.mode == "replay") {
            return runReplay(options);
        }
        say("error: unknown mode");
    } catch (const std::exception &error) {
        say(std::string("error: ") + error.what());
    }
    return 1;
}

int main(int argc, char **argv) {
    const Options options = parse(argc, argv);
    std::string folder;
    try {
        folder = makePeerFolder(options);
    } catch (const std::exception &error) {
        say(std::string("error: ") + error.what());
        return 1;
    }
    say("folder " + folder);
    const int code = runPeer(options, folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return code;
}
