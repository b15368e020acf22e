// The match's frame update (40 calls a second), its once-a-second tick, the
// end-of-match check and the quit.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "game/game.h"
#include "global/auto_test.h"
#include "graphics/renderer.h"
#include "network/network_manager.h"
#include "platform/common/chrono.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "world/time_flow.h"
#include "world/world.h"

using Shared::PlatformCommon::Chrono;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// What a peer is told of a failed update: the details stay in the local log.
const char *const updateFailedText = "Player detected an error and leaves the game";

}  // namespace

void Game::update() {
    ProgramState::update();
    try {
        showQueuedErrorMessages();
        GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
        const bool networkQuits = network != nullptr && network->getQuitRequested();
        if ((quitPendingIndicator || networkQuits) && (headlessServerMode || getErrorMessage().empty())) {
            quitTriggeredIndicator = true;
            return;
        }
        ++updateCallsThisSecond;
        console.update();
        int steps = getWorldStepsPerUpdate();
        Chrono clock(true);
        if (steps <= 0) {
            // Orders and the pause and resume records still arrive.
            if (!quitPendingIndicator) {
                commander.updateNetwork(this);
            }
        } else {
            world->getStats()->addFrameToCalculatePlaytime();
            updateWorldSteps(steps);
        }
        addPerformanceSample("ProcessWorldSteps", clock.getMillis());
        if (network != nullptr) {
            chatManager.updateNetwork();
        }
        updateNetworkHighligtedCells();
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
    } catch (const std::exception &error) {
        reportUpdateError(error.what());
    }
}

void Game::updateWorldSteps(int steps) {
    const int total = commander.getReplayCommandCount();
    do {
        for (int i = 0; i < steps; ++i) {
            stepWorld();
        }
        // A replay plays to its end inside one call.
    } while (total > 0 && commander.hasReplayCommands());
}

void Game::stepWorld() {
    Chrono clock(true);
    if (!commander.hasReplayCommands()) {
        stepComputerPlayers();
        addPerformanceSample("ProcessAIWorkerThreads", clock.getMillis());
    }
    clock.reset();
    if (!quitPendingIndicator) {
        world->update();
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
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->updateParticleManager(rsGame, avgRenderFps);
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
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                             "Zorvan::Game::Game::update", __LINE__, text.c_str());
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                 "Zorvan::Game::Game::update", __LINE__, text.c_str());
    }
    // The peers learn that this player leaves, not where this build failed.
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
    if (world != nullptr && world->getFactionCount() > 0) {
        checkForWinner();
    }
    gui.onSelectionStateChanged();
}

int Game::countTeamsAlive() const {
    bool teamAlive[GameConstants::maxPlayers + 1] = {};
    int count = 0;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const int team = world->getFaction(i)->getTeam();
        if (team >= 0 && team <= GameConstants::maxPlayers && !teamAlive[team] && !world->factionLostGame(i)) {
            teamAlive[team] = true;
            ++count;
        }
    }
    return count;
}

// Until the winner checks are built: when one team or none is left, the
// factions of the team still standing win and the match is over.
void Game::checkForWinner() {
    if (gameOver || countTeamsAlive() > 1) {
        return;
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        if (!world->factionLostGame(i)) {
            world->getStats()->setVictory(i, true);
        }
    }
    gameOver = true;
    // A host without a player, or a match of computer players alone, ends
    // here; a player leaves through the battle-end screen's own road later.
    if (headlessServerMode || world->getThisFactionIndex() < 0) {
        quitPendingIndicator = true;
    }
}

Stats Game::quitGame() {
    if (!quitGameDone) {
        quitGameDone = true;
        if (GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false)) {
            network->quitGame(true);
        }
    }
    Stats endStats = world != nullptr ? *world->getStats() : Stats();
    endStats.setHostedHeadless(headlessServerMode);
    return endStats;
}

}}  // namespace Zorvan::Game
