// Bringing a loaded match to life: the factions and their units, the
// interface, the camera, the scripts, the computer players, the renderer's
// game scope and the network's start synchronisation.

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "game/computer_player_name_prefix.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/renderer.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"
#include "type_instances/faction.h"
#include "types/faction_type.h"
#include "util/error_reason.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/time_flow.h"
#include "world/world.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The observer team: one past the eight playing teams.
const int observerTeam = 8;

std::string languageText(const char *key) { return Lang::getInstance().getString(key); }

float truncatedToSixDecimals(float value) {
    return static_cast<float>(static_cast<int64_t>(value * 1000000.0f)) / 1000000.0f;
}

}  // namespace

// The default height only ever rises: a kept camera is not lowered by a
// flatter map.
void Game::fitCameraToMap() {
    const Map *map = world->getMap();
    gameCamera.setLimits(map->getW(), map->getH());
    if (map->getCameraHeight() > 0 && gameCamera.getCalculatedDefault() < map->getCameraHeight()) {
        gameCamera.setCalculatedDefault(static_cast<float>(map->getCameraHeight()));
    } else if (gameCamera.getCalculatedDefault() < truncatedToSixDecimals(map->getMaxMapHeight()) + 13.0f) {
        gameCamera.setCalculatedDefault(truncatedToSixDecimals(map->getMaxMapHeight()) + 13.0f);
    }
}

void Game::initCamera() {
    fitCameraToMap();
    const Map *map = world->getMap();
    const Faction *own = world->getFaction(world->getThisFactionIndex());
    if (own != nullptr) {
        const Vec2i start = map->getStartLocation(own->getStartLocationIndex());
        gameCamera.setPosXZ(Shared::Graphics::Vec2f(static_cast<float>(start.x),
                                                    static_cast<float>(start.y) +
                                                        gameCamera.getCalculatedDefault() / 2.0f));
    }
}

std::string Game::worldLoadFailureText(const std::string &reason) const {
    if (loadGameTree != nullptr) {
        return "The saved game [" + loadGameTree->getLoadPath() + "] cannot be loaded: " + Shared::Util::errorReason(reason);
    }
    return "The match cannot start: " + Shared::Util::errorReason(reason);
}

void Game::throwLoadFailure(const char *function, const std::exception &error) const {
    // The reason goes on to the player; its stack, to the system log.
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] Error [%s]\n", __FILE_NAME__, function,
                             error.what());
    throw talvor_runtime_error(worldLoadFailureText(error.what()), true);
}

void Game::initInterfaceScriptsAndComputerPlayers() {
    gui.init(this);
    buildInGameMenu(false);
    chatManager.init(&console, world->getThisTeamIndex(), false, "");
    console.clearStoredLines();
    if (loadGameNode != nullptr) {
        // Saved games of the scripts' and the unit's save have no interface
        // node; they resume with the interface as a new match has it.
        if (loadGameNode->hasChild("Gui")) {
            gui.loadGame(loadGameNode, world);
        }
        // The host's camera was not read: a joining player, and one given a
        // faction of a save without a camera (a headless server's, whose
        // camera looked at nothing), looks at its own base, over this map.
        if (inJoinGameLoading || !loadGameNode->hasChild("GameCamera")) {
            initCamera();
        }
    } else {
        initCamera();
    }
    if (world->getScriptManager() != nullptr) {
        world->getScriptManager()->init(world, &gameCamera, loadGameNode);
    }
    setComputerPlayerNamePrefix(buildComputerPlayerNamePrefix(languageText("AI")));
    initComputerPlayers();
    if (NetworkManager::getInstance().getRole() == nrServer) {
        if (ServerInterface *server = NetworkManager::getInstance().getServerInterface(false)) {
            server->setClientLagCallback(getClientLagCallback());
            installServerUnitLookup(server);
        }
    }
    if (loadGameNode != nullptr) {
        loadComputerPlayers(loadGameNode);
    }
}

void Game::init(bool /*initForPreviewOnly*/) {
    Logger &logger = Logger::getInstance();
    // The name of a player the computer took over starts with this.
    setComputerPlayerNamePrefix(buildComputerPlayerNamePrefix(languageText("AI")));
    logger.setState(languageText("Initializing"));
    setWorld(world);
    if (ownedWorld != nullptr && world->getScriptManager() == nullptr) {
        ownedScriptManager.reset(new ScriptManager());
        world->setScriptManager(ownedScriptManager.get());
    }
    // The units of a saved game hand their fire, smoke, damage and skill
    // effects to the match's particle manager as they are read, so it is the
    // match's before the world loads; the renderer's game scope then ends
    // with the match, after its units, also when the world fails.
    Renderer *const matchRenderer = Renderer::getInitialised();
    if (matchRenderer != nullptr && !Shared::Util::headlessMode) {
        Renderer::setGameParticleManager(matchRenderer->getParticleManager(rsGame));
        initialised = true;
    }
    try {
        world->init(this, gameSettings.getDefaultUnits(), true);
    } catch (const std::exception &error) {
        // A world that did not load whole never runs: half made, it lacks
        // what its first update needs (the path finder, its placed units).
        throwLoadFailure(__FUNCTION__, error);
    }
    try {
        initInterfaceScriptsAndComputerPlayers();
    } catch (const std::exception &error) {
        if (loadGameNode == nullptr) {
            throw;
        }
        // The nodes read after the world (interface, scripts, computer
        // players) refuse the file as the world's do.
        throwLoadFailure(__FUNCTION__, error);
    }
    initWeather();
    if (Renderer *renderer = Renderer::getInitialised()) {
        logger.add(languageText("LogScreenGameLoadingInitRenderer"), true);
        renderer->initGame(this, &gameCamera);
        renderer->flushQueuedParticleSystems();
        initialised = true;
    }
    // The factions' unit pictures stay as textures only.
    for (int i = 0; i < world->getFactionCount(); ++i) {
        world->getFaction(i)->deletePixels();
    }
    logger.add(languageText("LogScreenGameLoadingWaitForNetworkPlayers"), true);
    // Every peer's day length goes into the checksum the peers compare: no
    // message carries it, and a peer with another one would drift apart unseen.
    Shared::Util::Checksum startCheck = TimeFlow::startChecksum(checksum);
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    const bool everyoneReady =
        network != nullptr ? network->waitUntilReady(&startCheck) : networkInterface.waitUntilReady(&startCheck);
    if (!everyoneReady) {
        // A time-out, a differing peer or a cancel: the match must not run
        // without every player in step. A host that ended the connection and
        // said why (it dropped this joining player) gives the player's box
        // its reason.
        ClientInterface *client = NetworkManager::getInstance().getClientInterface(false);
        const std::string closed = client != nullptr ? client->closeReason() : std::string();
        throw talvor_runtime_error(closed.empty()
                                       ? std::string("The match cannot start: not every player is ready with the same "
                                                     "content")
                                       : closed);
    }
    logger.add(languageText("LogScreenGameLoadingStartingMusic"), true);
    // Without a window (a headless process) no faction is this machine's.
    if (!headlessServerMode && !Shared::Util::headlessMode && world->getFactionCount() > 0) {
        const Faction *own = world->getFaction(world->getThisFactionIndex());
        if (own == nullptr) {
            throw talvor_runtime_error("world.getThisFaction() == NULL");
        }
        if (own->getType() == nullptr) {
            throw talvor_runtime_error("world.getThisFaction()->getType() == NULL");
        }
    }
    startMatchSounds();
    // The start wait may have offered a cancel; the match is past it. Only a
    // window has a loading screen to take the button from.
    if (!Shared::Util::headlessMode) {
        logger.setCancelLoadingEnabled(false);
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        Faction *faction = world->getFaction(i);
        if (faction->getTeam() == observerTeam) {
            faction->setPersonalityType(fptObserver);
            world->getStats()->setPersonalityType(i, fptObserver);
        }
    }
    const char *const startBanner = "================ STARTING GAME ================\n";
    SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", startBanner);
    SystemFlags::handleDebug(SystemFlags::debugPathFinder, "%s", startBanner);
    std::printf("Game unique identifier is: %s\n", gameSettings.getGameUUID().c_str());
    gameStarted = true;
    if (headlessServerMode) {
        world->getStats()->setHostedHeadless(true);
        std::printf("New game has started...\n");
    }
    if (isFlagType1Set(flagSynchCheck)) {
        std::printf("*Note: Monitoring Network CRC VERBOSE synchronization...\n");
    } else if (isFlagType1Set(flagSynchMonitor)) {
        std::printf("*Note: Monitoring Network CRC NORMAL synchronization...\n");
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled) {
        const char *const rule = "=============================================\n";
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "%s", rule);
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "==== START GAME ====\n");
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "%s", rule);
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "Starting framecount: %d\n", world->getFrameCount());
    }
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] ==== START GAME ====\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__);
    // A player who joined the running match tells the host it has loaded
    // the host's save: the host then resumes the match for everyone.
    if (NetworkManager::getInstance().getRole() == nrClient) {
        ClientInterface *client = NetworkManager::getInstance().getClientInterface(false);
        if (client != nullptr && client->getJoinResumed()) {
            client->sendReadyMessage();
        }
    }
    // The saved document is not read after the set-up: a later scenario
    // change must not hand its nodes on. The first render still needs to
    // know the match came from a saved game.
    endLoadGame();
}

}}  // namespace Zorvan::Game
