// The match's computer players: made at match start, stepped before every
// world frame, saved and loaded with the game.

#include <memory>
#include <string>

#include "ai/ai_interface.h"
#include "game/game.h"
#include "game/script_manager.h"
#include "global/game_settings.h"
#include "network/network_manager.h"
#include "platform/common/chrono.h"
#include "type_instances/faction.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// How long the match waits for its computer players' step.
const int64_t computerPlayerWaitMillis = 20000;

bool isNetworkMatch(const GameSettings &settings) {
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const ControlType control = settings.getFactionControl(slot);
        if (control == ctNetwork || control == ctNetworkUnassigned ||
            settings.getNetworkPlayerStatuses(slot) == npstDisconnected) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Game::initComputerPlayers() {
    endComputerPlayers();
    if (world == nullptr) {
        return;
    }
    const bool networkGame = isNetworkMatch(gameSettings);
    const int role = NetworkManager::getInstance().getNetworkRole();
    aiInterfaces.resize(world->getFactionCount());
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if (faction->isCpuControlled(gameSettings.getEnableServerControlledAI(), networkGame, role)) {
            aiInterfaces[i].reset(new AiInterface(this, i, faction->getTeam(), -1));
        }
    }
}

void Game::endComputerPlayers() { aiInterfaces.clear(); }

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
    const ScriptManager *scripts = world->getScriptManager();
    std::vector<AiInterface *> &signalled = signalledComputerPlayers;
    signalled.clear();
    for (int i = 0; i < static_cast<int>(aiInterfaces.size()); ++i) {
        AiInterface *aiInterface = aiInterfaces[i].get();
        if (aiInterface == nullptr || (scripts != nullptr && !scripts->getPlayerModifiers(i).aiEnabled)) {
            continue;
        }
        aiInterface->signalWorkerFrame(frame);
        signalled.push_back(aiInterface);
    }
    if (signalled.empty()) {
        return;
    }
    Shared::PlatformCommon::Chrono chrono;
    chrono.start();
    bool failed = false;
    for (;;) {
        bool allDone = true;
        for (const AiInterface *aiInterface : signalled) {
            try {
                allDone = aiInterface->isWorkerFrameDone(frame) && allDone;
            } catch (const talvor_runtime_error &) {
                // A failed step counts as done; the others still end theirs.
                failed = true;
            }
        }
        if (allDone || chrono.getMillis() >= computerPlayerWaitMillis) {
            break;
        }
    }
    if (failed) {
        // Raised here, on the main thread: the first failure in faction order.
        for (const AiInterface *aiInterface : signalled) {
            aiInterface->isWorkerFrameDone(frame);
        }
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
