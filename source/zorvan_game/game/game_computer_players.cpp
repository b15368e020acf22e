// The match's computer players: made at match start, stepped before every
// world frame, saved and loaded with the game.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "ai/ai_interface.h"
#include "ai/ai_interface_thread.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "network/network_manager.h"
#include "platform/common/chrono.h"
#include "platform/sdl/slave_thread_controller.h"
#include "type_instances/faction.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// How long the controller waits for its computer players' step.
const int64_t computerPlayerWaitMillis = 20000;

}  // namespace

void Game::initComputerPlayers() {
    endComputerPlayers();
    if (world == nullptr) {
        return;
    }
    const bool useController = Config::getInstance().getBool("EnableNewThreadManager", "false");
    const bool networkGame = gameSettings.isNetworkMatch();
    const int role = NetworkManager::getInstance().getRole();
    aiInterfaces.resize(world->getFactionCount());
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if (faction->isCpuControlled(gameSettings.getEnableServerControlledAI(), networkGame, role)) {
            aiInterfaces[i].reset(new AiInterface(this, i, -1));
        }
    }
    if (!useController) {
        return;
    }
    // Only players with a worker are the controller's slaves: an empty entry
    // would be counted and never report.
    for (const auto &aiInterface : aiInterfaces) {
        if (aiInterface != nullptr && aiInterface->getWorkerThread() != nullptr) {
            computerPlayerSlaves.push_back(aiInterface->getWorkerThread());
        }
    }
    computerPlayerController.reset(new Shared::Platform::SlaveThreadController(computerPlayerSlaves));
}

void Game::endComputerPlayers() {
    if (computerPlayerController != nullptr) {
        computerPlayerController->clearSlaves();
    }
    // A worker that is ending its step still reports to the controller it
    // took at the step's start: the workers stop before the controller goes.
    aiInterfaces.clear();
    computerPlayerController.reset();
    computerPlayerSlaves.clear();
}

AiInterface *Game::getAiInterface(int factionIndex) const {
    return factionIndex >= 0 && factionIndex < static_cast<int>(aiInterfaces.size())
               ? aiInterfaces[factionIndex].get()
               : nullptr;
}

int Game::getComputerPlayerCount() const {
    int count = 0;
    for (const auto &aiInterface : aiInterfaces) {
        count += aiInterface != nullptr ? 1 : 0;
    }
    return count;
}

void Game::stepComputerPlayers() {
    if (world == nullptr || aiInterfaces.empty()) {
        return;
    }
    const int frame = world->getFrameCount();
    if (computerPlayerController != nullptr) {
        stepComputerPlayersByController(frame);
        return;
    }
    const ScriptManager *scripts = world->getScriptManager();
    const auto playing = [&](int i) {
        return aiInterfaces[i] != nullptr && (scripts == nullptr || scripts->getPlayerModifiers(i).aiEnabled);
    };
    // A worker takes a player's step only when the step is expected to take
    // long enough to pay for waking the worker and waiting for it; most steps
    // run no rule or cheap ones, and cost less on the main thread. Of the
    // players whose step is worth a worker, the main thread, which would
    // only wait for them, takes the last one's step itself once the others
    // are under way, so that a frame of long steps costs about its longest
    // step. The players think apart from each other and their orders wait
    // for the key frame, so no match changes by it.
    std::vector<bool> &toWorker = computerPlayersToWorkers;
    toWorker.assign(aiInterfaces.size(), false);
    std::vector<AiInterface *> &handed = signalledComputerPlayers;
    handed.clear();
    int lastLongStep = -1;
    for (int i = 0; i < static_cast<int>(aiInterfaces.size()); ++i) {
        if (playing(i) && aiInterfaces[i]->nextStepPaysForWorker()) {
            if (lastLongStep >= 0) {
                toWorker[lastLongStep] = true;
                handed.push_back(aiInterfaces[lastLongStep].get());
            }
            lastLongStep = i;
        }
    }
    if (!handed.empty()) {
        computerPlayerSteps.begin(static_cast<int>(handed.size()));
        for (AiInterface *aiInterface : handed) {
            aiInterface->handStepToWorker(frame, &computerPlayerSteps);
        }
    }
    for (int i = 0; i < static_cast<int>(aiInterfaces.size()); ++i) {
        if (playing(i) && !toWorker[i]) {
            aiInterfaces[i]->stepOnCaller(frame);
        }
    }
    if (!handed.empty()) {
        waitForHandedComputerPlayerSteps(frame);
    }
    // Raised here, on the main thread, once no step runs: the first failure
    // in faction order.
    for (int i = 0; i < static_cast<int>(aiInterfaces.size()); ++i) {
        if (playing(i)) {
            aiInterfaces[i]->raiseStepFailure();
        }
    }
}

void Game::waitForHandedComputerPlayerSteps(int frame) {
    // The world never steps while a computer player still reads it: past the
    // limit the wait is logged and goes on.
    const std::chrono::milliseconds limit(std::max<int64_t>(1, computerPlayerWaitLimitMillis));
    if (computerPlayerSteps.waitAllEnded(limit)) {
        return;
    }
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line: %d] The computer players have not ended frame %d after %lld ms; the "
                             "world waits for them\n",
                             __FILE_NAME__, __FUNCTION__, __LINE__, frame,
                             static_cast<long long>(computerPlayerWaitLimitMillis));
    while (!computerPlayerSteps.waitAllEnded(limit)) {
    }
}

void Game::stepComputerPlayersByController(int frame) {
    // The controller reads the frame through its pointer until every slave
    // has taken it.
    computerPlayerFrame = frame;
    computerPlayerController->signalSlaves(&computerPlayerFrame);
    signalledComputerPlayers.clear();
    for (const auto &aiInterface : aiInterfaces) {
        if (aiInterface == nullptr) {
            continue;
        }
        if (aiInterface->getWorkerThread() == nullptr) {
            aiInterface->stepInline();
        }
        signalledComputerPlayers.push_back(aiInterface.get());
    }
    computerPlayerController->waitTillSlavesTrigger(static_cast<int>(computerPlayerWaitMillis));
    // A failed step is raised as on the other road.
    waitForComputerPlayers(frame);
}

void Game::waitForComputerPlayers(int frame) {
    const std::vector<AiInterface *> &signalled = signalledComputerPlayers;
    if (signalled.empty()) {
        return;
    }
    // The world never steps while a computer player still reads it: past the
    // limit the wait is logged and goes on.
    Shared::PlatformCommon::Chrono chrono;
    chrono.start();
    bool lateLogged = false;
    for (const AiInterface *aiInterface : signalled) {
        for (;;) {
            bool done = true;
            try {
                done = aiInterface->waitWorkerFrameDone(frame, computerPlayerWaitLimitMillis);
            } catch (const talvor_runtime_error &) {
                // A failed step counts as done; the others still end theirs.
            }
            if (done) {
                break;
            }
            if (!lateLogged && chrono.getMillis() >= computerPlayerWaitLimitMillis) {
                lateLogged = true;
                SystemFlags::handleDebug(SystemFlags::debugError,
                                         "In [%s::%s Line: %d] The computer players have not ended frame %d after "
                                         "%lld ms; the world waits for them\n",
                                         __FILE_NAME__, __FUNCTION__, __LINE__, frame,
                                         static_cast<long long>(chrono.getMillis()));
            }
        }
    }
    // Raised here, on the main thread: the first failure in faction order.
    for (const AiInterface *aiInterface : signalled) {
        aiInterface->isWorkerFrameDone(frame);
    }
}

void Game::saveComputerPlayers(Shared::Xml::XmlNode *gameNode) const {
    for (const auto &aiInterface : aiInterfaces) {
        if (aiInterface != nullptr) {
            aiInterface->saveGame(gameNode);
        }
    }
}

void Game::loadComputerPlayers(const Shared::Xml::XmlNode *gameNode) {
    for (int i = 0; i < static_cast<int>(aiInterfaces.size()); ++i) {
        if (aiInterfaces[i] != nullptr) {
            aiInterfaces[i]->loadGame(gameNode, world->getFaction(i));
        }
    }
}

}}  // namespace Zorvan::Game
