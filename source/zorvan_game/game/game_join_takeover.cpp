// The host's part when players join a running match: their slots are set up
// and take their factions over from the computer with the join pause, on
// every peer on the same frame.

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_interface.h"
#include "game/game.h"
#include "game/join_slot_state.h"
#include "game/stats.h"
#include "global/config.h"
#include "network/network_manager.h"
#include "platform/sdl/slave_thread_controller.h"
#include "type_instances/faction.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

void Game::setUpJoiningSlots(ServerInterface &server) {
    bool needsSetup = false;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        needsSetup = needsSetup || JoinSlotState::read(server, world->getFaction(i)->getStartLocationIndex()).pauseRequested;
    }
    if (!pausedForJoinGame || needsSetup) {
        GameSettings &serverSettings = *server.getGameSettings();
        for (int i = 0; i < world->getFactionCount(); ++i) {
            const Faction *faction = world->getFaction(i);
            const int slot = faction->getStartLocationIndex();
            if (faction->getControlType() == ctNetwork || faction->getControlType() == ctHuman ||
                !JoinSlotState::read(server, slot).connected) {
                continue;
            }
            std::string name, uuid, platform;
            JoinSlotState::change(server, slot, [&](ConnectionSlot &s) {
                name = s.getName();
                uuid = s.getPlayerUUID();
                platform = s.getPlatform();
            });
            serverSettings.setFactionControl(i, ctNetwork);
            serverSettings.setNetworkPlayerName(i, name);
            serverSettings.setNetworkPlayerUUID(i, uuid);
            serverSettings.setNetworkPlayerPlatform(i, platform);
            serverSettings.setNetworkPlayerStatuses(i, 0);
            gameSettings.setFactionControl(i, ctNetwork);
            gameSettings.setNetworkPlayerName(i, serverSettings.getNetworkPlayerName(i));
            gameSettings.setNetworkPlayerUUID(i, uuid);
            gameSettings.setNetworkPlayerPlatform(i, platform);
            gameSettings.setNetworkPlayerStatuses(i, 0);
        }
        server.broadcastGameSetup(&serverSettings, true);
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        JoinSlotState::change(server, world->getFaction(i)->getStartLocationIndex(),
                              [](ConnectionSlot &s) { s.setRejoinedSlot(false); });
    }
}

bool Game::takeOverJoiningFactions(ServerInterface &server) {
    bool mustPause = false;
    // The factions the computer plays that joining players take: their
    // control changes with the join pause's key frame on every peer.
    std::vector<int> returning;
    const GameSettings &serverSettings = *server.getGameSettings();
    for (int i = 0; i < world->getFactionCount(); ++i) {
        Faction *faction = world->getFaction(i);
        const int slot = faction->getStartLocationIndex();
        const JoinSlotState state = JoinSlotState::read(server, slot);
        // During a pause only the players whose factions went to them with
        // it are let in: the saves of the paused frame give every other
        // faction to the computer, as every peer has it. The others ask
        // again, and are let in with the next pause, once this one is over.
        if (state.joining && pausedForJoinGame && !joinBatch.holds(slot) &&
            (faction->isAnyCpuControlled() || joinResumeRequestSent)) {
            continue;
        }
        if (state.readyToLaunch) {
            mustPause = true;
        }
        if (state.joining) {
            joinBatch.add(slot);
            gameSettings.setFactionControl(i, ctNetwork);
            gameSettings.setNetworkPlayerName(i, serverSettings.getNetworkPlayerName(i));
            gameSettings.setNetworkPlayerUUID(i, serverSettings.getNetworkPlayerUUID(i));
            gameSettings.setNetworkPlayerPlatform(i, serverSettings.getNetworkPlayerPlatform(i));
            if (gameSettings.getNetworkPlayerStatuses(i) == 4) {
                gameSettings.setNetworkPlayerStatuses(i, 0);
            }
            // Also in the save of the pause, which the joiner loads.
            recordJoinedPlayerInStats(i);
            if (faction->isAnyCpuControlled()) {
                returning.push_back(i);
            }
            if (computerPlayerController != nullptr) {
                computerPlayerController->clearSlaves(true);
            }
            computerPlayerSlaves.clear();
            if (i < static_cast<int>(aiInterfaces.size())) {
                aiInterfaces[i].reset();
            }
            // The faction itself goes to the player with the join pause, on
            // every peer on the same frame.
        } else if (!(state.exists && state.connected) && gameSettings.getFactionControl(i) == ctNetwork &&
                   getAiInterface(i) == nullptr && i < static_cast<int>(disconnectHandled.size())) {
            disconnectHandled[i] = false;
        }
    }
    if (mustPause && !pausedForJoinGame && !joinPauseRequestSent) {
        // Each join pause bounds its joiners by the settings of the moment.
        joinStageWatch = JoinStageWatch(JoinStageWatch::readBounds(Config::getInstance()));
        commander.tryPauseGame(true, true);
        // In the pause's list: a player whom the computer replaced is marked
        // so on every peer, and the pause alone would leave the faction to the
        // computer wherever that mark is not taken back.
        for (int faction : returning) {
            commander.tryReturnFactionToPlayer(faction);
        }
        joinPauseRequestSent = true;
        return true;
    }
    return false;
}

void Game::handJoinedFactionsToTheirPlayers() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (network == nullptr || world == nullptr) {
        return;
    }
    // The host's settings as this peer knows them: the server's own, or the
    // copy a client received before the order to pause (one connection
    // carries both, in order).
    const GameSettings *settings = network->getGameSettings();
    const int count = std::min(world->getFactionCount(), settings->getFactionCount());
    for (int i = 0; i < count; ++i) {
        Faction *faction = world->getFaction(i);
        // A player the computer replaced keeps the computer (every peer
        // marked it so in its own settings, by the same order).
        if (settings->getFactionControl(i) != ctNetwork ||
            gameSettings.getNetworkPlayerStatuses(i) == npstDisconnected || !faction->isAnyCpuControlled()) {
            continue;
        }
        faction->setControlType(ctNetwork);
        gameSettings.setFactionControl(i, ctNetwork);
        recordJoinedPlayerInStats(i);
    }
}

void Game::recordJoinedPlayerInStats(int factionIndex) {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    if (world == nullptr || network == nullptr || factionIndex < 0 || factionIndex >= world->getFactionCount()) {
        return;
    }
    // The host's settings as this peer knows them (see above).
    Stats &stats = *world->getStats();
    stats.setControl(factionIndex, ctNetwork);
    stats.setPlayerName(factionIndex, network->getGameSettings()->getNetworkPlayerName(factionIndex));
    stats.setPlayerReturned(factionIndex);
}

}}  // namespace Zorvan::Game
