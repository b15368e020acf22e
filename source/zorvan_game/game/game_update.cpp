// The match's frame update (40 calls a second) and its once-a-second tick.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "game/game.h"
#include "global/auto_test.h"
#include "graphics/particle_system.h"
#include "graphics/renderer.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "platform/common/chrono.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "world/time_flow.h"
#include "world/world.h"
#include "menu/main_menu.h"

using Shared::PlatformCommon::Chrono;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// What a peer is told of a failed update: the details stay in the local log.
const char *const updateFailedText = "Player detected an error and leaves the game";

}  // namespace

void Game::update() {
    ProgramState::update();
    routeToKeySetup([](MainMenu &menu) { menu.update(); });
    try {
        showQueuedErrorMessages();
        noteLostHost();
        releaseHeldEndOfBattleQuestion();
        GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
        const bool networkQuits = network != nullptr && network->getQuitRequested();
        if ((quitPendingIndicator || networkQuits) && (headlessServerMode || getErrorMessage().empty())) {
            quitTriggeredIndicator = true;
            return;
        }
        askOpenSwitchTeamVote();
        // A match that ends waits only for its box to be closed: its world
        // stands, with nobody's orders left to play.
        const bool ending = quitPendingIndicator || networkQuits;
        ++updateCallsThisSecond;
        console.update();
        Chrono paceClock(true);
        const int steps = ending ? 0 : paceClientSteps(getWorldStepsPerUpdate());
        addPerformanceSample("CalculateNetworkUpdateLoops", paceClock.getMillis());
        Chrono clock(true);
        if (steps <= 0) {
            // Orders and the pause and resume records still arrive, once
            // the host's list of the frame is here.
            if (!ending && (world == nullptr || commander.mayReachFrame(this, world->getFrameCount()))) {
                commander.updateNetwork(this);
            }
        } else {
            updateWorldSteps(steps);
        }
        addPerformanceSample("ProcessWorldSteps", clock.getMillis());
        if (network != nullptr) {
            chatManager.updateNetwork();
            // A player who just joined (host) or an administrator right just
            // given (client) changes the in-game menu's entries.
            buildInGameMenu(true);
        }
        updateNetworkDuties();
        // A loss found during the steps is shown before the match may end.
        showQueuedErrorMessages();
        noteLostHost();
        if (network != nullptr && network->getQuitRequested() && getErrorMessage().empty()) {
            quitTriggeredIndicator = true;
            return;
        }
        if (autoTestMode) {
            // The automatic test decides when the match is over; it never
            // lets a queued scenario start.
            AutoTest::getInstance().updateGame(this);
            return;
        }
        if (!world->getQueuedScenarioName().empty()) {
            changeToQueuedScenario();
        }
    } catch (const std::exception &error) {
        reportUpdateError(error.what());
    }
}

void Game::noteLostHost() {
    NetworkManager &manager = NetworkManager::getInstance();
    // A match already decided keeps its result whatever its host does after.
    if (endedByLostHost || gameOver || quitPendingIndicator || headlessServerMode || manager.getRole() != nrClient) {
        return;
    }
    ClientInterface *client = manager.getClientInterface(false);
    if (client == nullptr || !client->getQuitRequested() || !(client->isHostLost() || client->hostLeftMatch())) {
        return;
    }
    endedByLostHost = true;
    hostEndResultKey = client->hostEndResultKey();
    // The player who left is the host: its row says when, not this one's,
    // and nobody plays its faction on.
    const int hostFaction = client->getHostFactionIndex();
    if (client->hostLeftMatch() && world != nullptr && hostFaction >= 0 && hostFaction < world->getFactionCount()) {
        world->getStats()->setPlayerLeftWithoutTakeover(hostFaction, world->getFrameCount());
    }
    // A reason the network gave (a check value that differs, say) stays.
    if (getErrorMessage().empty()) {
        showErrorMessage(client->hostLossText(), true);
    }
    SystemFlags::handleDebug(SystemFlags::debugError, "Match: the match was stopped: %s\n", getErrorMessage().c_str());
    std::fprintf(stderr, "Match: the match was stopped: %s\n", getErrorMessage().c_str());
    // The world stands from here: its frames are final.
    worldChecksumLog.write();
}

void Game::updateNetworkDuties() {
    NetworkManager &manager = NetworkManager::getInstance();
    Chrono clock(true);
    ReplaceDisconnectedNetworkPlayersWithAI(gameSettings.isNetworkMatch(), manager.getRole());
    addPerformanceSample("ReplaceDisconnectedNetworkPlayersWithAI", clock.getMillis());
    if (manager.getRole() == nrServer) {
        updateHostNetworkDuties(manager.getServerInterface(false));
    }
    updateNetworkMarkedCells();
    updateNetworkUnMarkedCells();
    updateNetworkHighligtedCells();
}

void Game::updateWorldSteps(int steps) {
    const bool replay = isReplayPlaying();
    do {
        for (int i = 0; i < steps; ++i) {
            // A key frame whose orders have not come yet is not reached in
            // this update: the world stands while the window draws and
            // takes input, and a later update steps on.
            if (!commander.mayReachFrame(this, world->getFrameCount() + 1)) {
                break;
            }
            stepWorld();
        }
        // A replay plays to its end (the frame it was saved at) inside one call.
    } while (replay && isReplayPlaying() && !quitPendingIndicator);
}

void Game::stepWorld() {
    Chrono clock(true);
    if (!isReplayPlaying()) {
        updateFactionChecksums();
        addPerformanceSample("CalculateNetworkCRCSynchChecks", clock.getMillis());
        clock.reset();
        stepComputerPlayers();
        addPerformanceSample("ProcessAIWorkerThreads", clock.getMillis());
    }
    clock.reset();
    if (!quitPendingIndicator) {
        world->update();
        // The match's duration is its world time up to its decision, at
        // whatever speed it ran and however long its end question stayed
        // open.
        if (!gameOver) {
            world->getStats()->addFrameToCalculatePlaytime();
        }
    }
    addPerformanceSample("ProcessWorldUpdate", clock.getMillis());
    if (cameraFollowUnit != nullptr) {
        followCameraUnit();
    }
    clock.reset();
    if (!quitPendingIndicator) {
        commander.updateNetwork(this);
    }
    addPerformanceSample("ProcessNetworkUpdate", clock.getMillis());
    gui.update();
    if (weatherParticleSystem != nullptr) {
        weatherParticleSystem->setPos(gameCamera.getPos());
    }
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->updateParticleManager(rsGame, avgRenderFps);
    }
    if (worldChecksumLog.isOn()) {
        worldChecksumLog.note(world->getFrameCount(), world->getFrameCRC());
    }
}

void Game::followCameraUnit() {
    if (!cameraFollowUnit->isAlive()) {
        cameraFollowUnit = nullptr;
        gameCamera.setState(0);
        return;
    }
    Shared::Graphics::Vec3f position = cameraFollowUnit->getCurrMidHeightVector();
    const int rotation = static_cast<int>(cameraFollowUnit->getRotation());
    const float angle = static_cast<float>(rotation + 180) * 2.0f * 3.14159265f / 360.0f;
    position.z += 4.0f * std::cos(angle);
    position.x += 4.0f * std::sin(angle);
    position.y += static_cast<float>(cameraFollowUnit->getType()->getHeight()) * 0.5f + 2.0f;
    gameCamera.setPos(position);
    gameCamera.setDestAngles(18.0f, static_cast<float>((540 - rotation) % 360));
}

void Game::reportUpdateError(const std::string &text) {
    quitPendingIndicator = true;
    reportSlotError("Zorvan::Game::Game::update", __LINE__, text);
}

// A slot's failure: the details go to the local log, the peers learn only
// that this player leaves (not where this build failed), the network game
// is quit and the player sees the first error.
void Game::reportSlotError(const char *function, int line, const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__, function,
                             line, text.c_str());
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                 function, line, text.c_str());
    }
    if (GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false)) {
        network->sendTextMessage(updateFailedText, -1, true, "");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        network->quitGame(true);
    }
    if (getErrorMessage().empty()) {
        showErrorMessage(text, true);
    }
}

void Game::updateCamera() { gameCamera.update(); }

void Game::tick() {
    ProgramState::tick();
    ++tickCount;
    avgUpdateFps = avgUpdateFps == -1 ? updateCallsThisSecond : (avgUpdateFps + updateCallsThisSecond) / 2;
    avgRenderFpsTotal += renderFps;
    if (avgRenderFps == -1) {
        avgRenderFps = renderFps;
    }
    if (tickCount % 15 == 0) {
        avgRenderFps = avgRenderFpsTotal / 15;
        avgRenderFpsTotal = 0;
    }
    tickPerformanceTimer(updateCallsThisSecond, renderFps);
    lastUpdateFps = updateCallsThisSecond;
    lastRenderFps = renderFps;
    updateCallsThisSecond = 0;
    renderFps = 0;
    runWinnerChecks();
    gui.onSelectionStateChanged();
}

}}  // namespace Zorvan::Game
