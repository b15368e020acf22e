// The host's save of the paused match for the players joining it: taken once
// the orders of the pause's frame are applied, one save for the players who
// asked together, and announced to each of them alone.

#include <cstdio>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/join_in_progress.h"
#include "game/join_slot_state.h"
#include "global/lang.h"
#include "network/network_message_ready.h"
#include "network/network_text_format.h"
#include "util/compression_utils.h"
#include "util/system_flags.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

// Where the joining players fetch it from (the file server's "temp").
std::string Game::joinSavedGameCopyPath() { return JoinInProgress::saveFolder() + JoinInProgress::hostSaveName; }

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

bool Game::sendSavedGameToJoiners(ServerInterface &server, const std::vector<int> &slots) {
    // The players keep asking until the save went out: a save that failed,
    // or that waits for the players' last orders, is tried again at the next
    // update.
    if (!ordersBeforeJoinPauseApplied(server)) {
        return false;
    }
    std::string savedPath;
    bool compressed = false;
    const std::string copyPath = joinSavedGameCopyPath();
    // A player of an earlier save of this pause may still be fetching the
    // copy: the new one takes its name whole once written, and that fetch
    // reads the file it opened to its end.
    const std::string writtenPath = copyPath + ".part";
    try {
        savedPath = saveGame("talvor-saved-server.xml", "temp/");
        compressed = Shared::Util::compressFileToZlibFile(savedPath, writtenPath, 5) &&
                     std::rename(writtenPath.c_str(), copyPath.c_str()) == 0;
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, error.what());
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Saved game [%s] compressed to [%s] returned: %d\n", savedPath.c_str(), copyPath.c_str(),
                    compressed ? 1 : 0);
    }
    if (!compressed) {
        std::remove(writtenPath.c_str());
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] The match could not be saved for a joining player to [%s]; "
                                 "trying again\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, copyPath.c_str());
        return false;
    }
    addConsoleLine(substitutePlaceholder(Lang::getInstance().getString("GameSaved"), "%s", savedPath, 8095));
    for (int slot : slots) {
        JoinSlotState::change(server, slot, [](ConnectionSlot &s) { s.setJoinLaunchReceived(false); });
        // The save goes to this player alone: the file server serves it
        // nothing else of its temp folder.
        server.offerTempFile(slot, JoinInProgress::hostSaveName);
        // Sent with the slot's lock let go: a send may wait on the socket.
        if (ConnectionSlot *connection = server.getSlot(slot, true)) {
            NetworkMessageReady ready(0);
            connection->sendMessage(&ready);
        }
        JoinSlotState::change(server, slot, [](ConnectionSlot &s) { s.setJoinReadySent(true); });
        joinBatch.markServed(slot);
    }
    return true;
}

}}  // namespace Zorvan::Game
