// The host's part when a player joins a running match: the joiner's slot is
// set up and takes the faction over from the computer, the match pauses, is
// saved and the save is announced to the joiner, and resumes once the joiner
// has loaded it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/ai_interface.h"
#include "game/game.h"
#include "game/join_in_progress.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/network_message_ready.h"
#include "network/network_text_format.h"
#include "network/server_interface.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/slave_thread_controller.h"
#include "type_instances/faction.h"
#include "util/compression_utils.h"
#include "util/system_flags.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// What the host reads of one slot, under the slot's lock.
struct JoinSlotState {
    bool exists = false;
    bool connected = false;
    bool joining = false;
    bool readyToLaunch = false;
    bool savedGameSent = false;
    bool pauseRequested = false;
    bool unpauseRequested = false;
};

JoinSlotState readSlot(ServerInterface &server, int slotIndex) {
    JoinSlotState state;
    if (slotIndex < 0 || slotIndex >= GameConstants::maxPlayers) {
        return state;
    }
    MutexLocker lock(server.getSlotMutex(slotIndex), CODE_AT_LINE);
    ConnectionSlot *slot = server.getSlot(slotIndex, false);
    if (slot == nullptr) {
        return state;
    }
    state.exists = true;
    state.connected = slot->isConnected();
    state.joining = slot->getJoiningRunningMatch();
    // A launch request outlives its connection: once the player has gone
    // it asks for nothing (the match would be saved for nobody).
    state.readyToLaunch = slot->getJoinLaunchReceived() && state.connected;
    state.savedGameSent = slot->getJoinReadySent();
    state.pauseRequested = slot->getRejoinedSlot();
    state.unpauseRequested = slot->getReadyToResume();
    return state;
}

template <typename Change>
void changeSlot(ServerInterface &server, int slotIndex, Change change) {
    if (slotIndex < 0 || slotIndex >= GameConstants::maxPlayers) {
        return;
    }
    MutexLocker lock(server.getSlotMutex(slotIndex), CODE_AT_LINE);
    if (ConnectionSlot *slot = server.getSlot(slotIndex, false)) {
        change(*slot);
    }
}

bool anySlot(ServerInterface &server, bool JoinSlotState::*flag) {
    for (int i = 0; i < GameConstants::maxPlayers; ++i) {
        if (readSlot(server, i).*flag) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Game::updateJoinDuties(ServerInterface *server) {
    if (server == nullptr || world == nullptr) {
        return false;
    }
    dropOverdueJoiners(*server);
    if (anySlot(*server, &JoinSlotState::pauseRequested)) {
        setUpJoiningSlots(*server);
    } else if (anySlot(*server, &JoinSlotState::readyToLaunch)) {
        if (takeOverJoiningFactions(*server)) {
            return true;
        }
    }
    if (pausedForJoinGame) {
        pauseStateChanged = false;
        if (anySlot(*server, &JoinSlotState::unpauseRequested)) {
            for (int i = 0; i < world->getFactionCount(); ++i) {
                const int slot = world->getFaction(i)->getStartLocationIndex();
                if (readSlot(*server, slot).unpauseRequested) {
                    changeSlot(*server, slot, [](ConnectionSlot &s) { s.setReadyToResume(false); });
                    if (i < static_cast<int>(disconnectHandled.size())) {
                        disconnectHandled[i] = false;
                    }
                }
            }
            if (!pausedBeforeJoinGame && !joinResumeRequestSent) {
                commander.tryResumeGame(true, true);
                joinResumeRequestSent = true;
            }
        } else if (anySlot(*server, &JoinSlotState::readyToLaunch)) {
            sendSavedGameToJoiners(*server);
        } else if (!joinPauseSlots.empty() && joinersAllLeft(*server)) {
            // Said on the console too: a server's administrator sees why the
            // match went on.
            SystemFlags::handleDebug(SystemFlags::debugSystem, "Join: the joining players left; the match resumes\n");
            std::printf("Join: the joining players left; the match resumes\n");
            std::fflush(stdout);
            joinPauseSlots.clear();
            if (!pausedBeforeJoinGame && !joinResumeRequestSent) {
                commander.tryResumeGame(true, true);
                joinResumeRequestSent = true;
            }
        }
    }
    if (!pausedForJoinGame && joinResumeRequestSent) {
        joinResumeRequestSent = false;
    }
    if (!pausedForJoinGame && !joinPauseRequestSent) {
        joinPauseSlots.clear();
    }
    return false;
}

void Game::setUpJoiningSlots(ServerInterface &server) {
    bool needsSetup = false;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        needsSetup = needsSetup || readSlot(server, world->getFaction(i)->getStartLocationIndex()).pauseRequested;
    }
    if (!pausedForJoinGame || needsSetup) {
        GameSettings &serverSettings = *server.getGameSettings();
        for (int i = 0; i < world->getFactionCount(); ++i) {
            const Faction *faction = world->getFaction(i);
            const int slot = faction->getStartLocationIndex();
            if (faction->getControlType() == ctNetwork || faction->getControlType() == ctHuman ||
                !readSlot(server, slot).connected) {
                continue;
            }
            std::string name, uuid, platform;
            changeSlot(server, slot, [&](ConnectionSlot &s) {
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
        changeSlot(server, world->getFaction(i)->getStartLocationIndex(),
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
        const JoinSlotState state = readSlot(server, faction->getStartLocationIndex());
        if (state.readyToLaunch) {
            mustPause = true;
        }
        if (state.joining) {
            const int slot = faction->getStartLocationIndex();
            if (std::find(joinPauseSlots.begin(), joinPauseSlots.end(), slot) == joinPauseSlots.end()) {
                joinPauseSlots.push_back(slot);
            }
            gameSettings.setFactionControl(i, ctNetwork);
            gameSettings.setNetworkPlayerName(i, serverSettings.getNetworkPlayerName(i));
            gameSettings.setNetworkPlayerUUID(i, serverSettings.getNetworkPlayerUUID(i));
            gameSettings.setNetworkPlayerPlatform(i, serverSettings.getNetworkPlayerPlatform(i));
            if (gameSettings.getNetworkPlayerStatuses(i) == 4) {
                gameSettings.setNetworkPlayerStatuses(i, 0);
            }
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
    }
}

namespace {

// What the host sees of a joiner's fetch: the file server was asked for the
// save, and the joiner's first Ready says it has loaded it.
JoinStageWatch::Fetch fetchSeen(ServerInterface &server, int slot, const JoinSlotState &state) {
    if (!state.joining) {
        return JoinStageWatch::fetchDone;
    }
    return server.getTempFileFetchBegun(slot) ? JoinStageWatch::fetchBegun : JoinStageWatch::notFetched;
}

int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Game::dropOverdueJoiners(ServerInterface &server) {
    // Once the others are asked to go on, nothing waits for the joiners.
    if (joinResumeRequestSent) {
        return;
    }
    const int64_t now = steadyMillis();
    for (int slot : joinPauseSlots) {
        const JoinSlotState state = readSlot(server, slot);
        if (!state.connected || state.unpauseRequested) {
            joinStageWatch.finish(slot);
            continue;
        }
        const int bound = joinStageWatch.overdueSeconds(slot, fetchSeen(server, slot, state), now);
        if (bound == 0) {
            continue;
        }
        joinStageWatch.finish(slot);
        std::string name;
        changeSlot(server, slot, [&name](ConnectionSlot &s) { name = s.getName(); });
        SystemFlags::handleDebug(SystemFlags::debugError, "Join: the joining player [%s] of slot %d took longer than "
                                 "its %d seconds; dropped\n", name.c_str(), slot, bound);
        std::printf("Join: the joining player [%s] of slot %d took longer than its %d seconds; dropped\n",
                    name.c_str(), slot, bound);
        std::fflush(stdout);
        sendToEveryLanguage("JoinStageTimedOut",
                            "Player %s did not finish joining within %d seconds and was dropped; the game goes on.",
                            {name, bound}, 0);
        // Closed with the slot's lock let go, as the lag check closes one.
        if (ConnectionSlot *connection = server.getSlot(slot, true)) {
            connection->close();
        }
    }
}

// Where the joining players fetch it from (the file server's "temp").
std::string Game::joinSavedGameCopyPath() { return JoinInProgress::saveFolder() + JoinInProgress::hostSaveName; }

bool Game::joinersAllLeft(ServerInterface &server) {
    for (int slot : joinPauseSlots) {
        if (readSlot(server, slot).connected) {
            return false;
        }
    }
    return true;
}

bool Game::ordersBeforeJoinPauseApplied(ServerInterface &server) {
    const int frame = world->getFrameCount();
    bool applied = true;
    {
        MutexLocker lock(server.getServerAccessMutex(), CODE_AT_LINE);
        applied = server.getRequestedCommands().empty();
    }
    // The computer players' last orders wait in the commander until its next
    // update sends them with this key frame: a save taken before then would
    // lack what every other peer applies.
    applied = applied && commander.getWaitingComputerPlayerCommandCount() == 0;
    for (int i = 0; i < GameConstants::maxPlayers && applied; ++i) {
        MutexLocker lock(server.getSlotMutex(i), CODE_AT_LINE);
        ConnectionSlot *slot = server.getSlot(i, false);
        if (slot == nullptr || !slot->isConnected() || slot->getJoiningRunningMatch()) {
            continue;
        }
        applied = slot->getCurrentFrameCount() >= frame && slot->getPendingNetworkCommands(false).empty();
    }
    joinSaveQuietCalls = applied ? joinSaveQuietCalls + 1 : 0;
    return joinSaveQuietCalls >= 2;
}

bool Game::sendSavedGameToJoiners(ServerInterface &server) {
    // The slot that asked keeps asking until the save went out: a save that
    // failed, or that waits for the players' last orders, is tried again at
    // the next update.
    if (!ordersBeforeJoinPauseApplied(server)) {
        return false;
    }
    std::string savedPath;
    bool compressed = false;
    const std::string copyPath = joinSavedGameCopyPath();
    try {
        savedPath = saveGame("talvor-saved-server.xml", "temp/");
        compressed = Shared::Util::compressFileToZlibFile(savedPath, copyPath, 5);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, error.what());
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Saved game [%s] compressed to [%s] returned: %d\n", savedPath.c_str(), copyPath.c_str(),
                    compressed ? 1 : 0);
    }
    if (!compressed) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] The match could not be saved for a joining player to [%s]; "
                                 "trying again\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, copyPath.c_str());
        return false;
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const int slot = world->getFaction(i)->getStartLocationIndex();
        const JoinSlotState state = readSlot(server, slot);
        if (state.joining && state.readyToLaunch && !state.savedGameSent) {
            changeSlot(server, slot, [](ConnectionSlot &s) { s.setJoinLaunchReceived(false); });
            break;
        }
    }
    addConsoleLine(substitutePlaceholder(Lang::getInstance().getString("GameSaved"), "%s", savedPath, 8095));
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const int slot = world->getFaction(i)->getStartLocationIndex();
        const JoinSlotState state = readSlot(server, slot);
        if (!state.joining || state.savedGameSent) {
            continue;
        }
        // The save goes to this player alone: the file server serves it
        // nothing else of its temp folder.
        server.offerTempFile(slot, JoinInProgress::hostSaveName);
        // Sent with the slot's lock let go: a send may wait on the socket.
        if (ConnectionSlot *connection = server.getSlot(slot, true)) {
            NetworkMessageReady ready(0);
            connection->sendMessage(&ready);
        }
        changeSlot(server, slot, [](ConnectionSlot &s) { s.setJoinReadySent(true); });
    }
    return true;
}

}}  // namespace Zorvan::Game
