// The client's orders: its command lists, the room of a key frame, the
// checks against the match's units, and the log of dropped records.
#include <algorithm>

#include "network/connection_slot.h"
#include "network/host_log.h"
#include "network/network_command_sender_check.h"
#include "network/network_message_command_list.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"

using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::currentTime;

namespace Zorvan { namespace Game {

// Copies the waiting orders under pendingCommandsMutex, the mutex handleCommandList appends under,
// so an order that arrives meanwhile is either in this copy or left whole for the next call.
// Without clearList the list and the counts stay as they were.
std::vector<NetworkCommand> ConnectionSlot::getPendingNetworkCommands(bool clearList) {
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    std::vector<NetworkCommand> copy = pendingNetworkCommands;
    if (clearList) {
        // Gathered records still count in unsentRecords until noteKeyFrameSent runs, so handing
        // them over frees no room by itself.
        gatheredRecords += static_cast<int>(pendingNetworkCommands.size());
        pendingNetworkCommands.clear();
    }
    return copy;
}

void ConnectionSlot::noteKeyFrameSent() {
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    // Only what was gathered leaves the count. With 300 unsent records of which 200 were gathered,
    // 100 stay charged to the next key frame.
    unsentRecords = std::max(0, unsentRecords - gatheredRecords);
    gatheredRecords = 0;
}

// Reads one list, reserves room for it, runs the sender checks and appends what passes. The whole
// list must be read before anything is judged, since a half-read record would leave the stream out
// of step.
void ConnectionSlot::handleCommandList() {
    // Orders belong to a running match: the lobby never takes them, and
    // nothing would drain what a lobby client sends.
    if (serverInterface == nullptr || !serverInterface->getMatchStarted()) {
        protocolError("A command list before the match started on slot " + std::to_string(getPlayerIndex()));
        return;
    }
    NetworkMessageCommandList list;
    if (!receiveMessage(&list)) {
        closeForIncompleteRecord(nmtCommandList);
        return;
    }
    // The frame count and the time are stored before the checks, so a list whose records are all
    // dropped still counts as a sign of life from the client.
    currentFrameCount = list.getFrameCount();
    lastCommandListTime = currentTime();
    // The settings the checks read are the lobby's too.
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const GameSettings &settings = *serverInterface->getGameSettings();
    const NetworkCommandSenderCheck check(settings, ownFactionIndex(), isAdminSession());
    // Room is reserved for the records before they are checked, and those that do not fit are
    // never checked. With 1000 unsent records and a list of 50, 1024 - 1000 leaves 24: the first
    // 24 go to the checks and 26 are reported as overflow. This takes pendingCommandsMutex while
    // the server's mutex is held, so code holding pendingCommandsMutex must not wait for the
    // server's.
    const int taken = takeKeyFrameRoom(list.getCommandCount());
    DroppedCommandLog dropped(*this);
    std::vector<NetworkCommand> accepted;
    for (int index = 0; index < taken; ++index) {
        const NetworkCommand &command = *list.getCommand(index);
        const std::string reason = check.reasonToDrop(command);
        if (reason.empty()) {
            accepted.push_back(command);
        } else {
            dropped.add(command, reason);
        }
    }
    // The settings are not read past this point, so the server's mutex is given up before the
    // overflow line and the append.
    serverLock.releaseLock();
    dropped.addOverflow(list.getCommandCount() - taken);
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    // Records the checks dropped never reach a key frame.
    unsentRecords -= taken - static_cast<int>(accepted.size());
    pendingNetworkCommands.insert(pendingNetworkCommands.end(), accepted.begin(), accepted.end());
}

int ConnectionSlot::takeKeyFrameRoom(int wanted) {
    MutexLocker lock(pendingCommandsMutex, CODE_AT_LINE);
    // The result is never below 0: once 1024 records are unsent, a further list gets no room until
    // a key frame has gone out.
    const int taken = std::max(0, std::min(wanted, maxRecordsPerKeyFrame - unsentRecords));
    unsentRecords += taken;
    return taken;
}

// Filters the commands in their given order. The server's mutex is held for the whole loop because
// the check reads the game settings. The drop log is declared before the lock and so destroyed
// after it, which puts its closing line outside the hold.
std::vector<NetworkCommand> ConnectionSlot::keepOrdersTheUnitsAllow(
    const std::vector<NetworkCommand> &commands, const NetworkCommandSenderCheck::UnitLookup &lookup) {
    std::vector<NetworkCommand> kept;
    kept.reserve(commands.size());
    DroppedCommandLog dropped(*this);
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const NetworkCommandSenderCheck check(*serverInterface->getGameSettings(), ownFactionIndex(), isAdminSession());
    for (const NetworkCommand &command : commands) {
        // Commands that are no unit orders pass unchanged, as the facts of a unit say nothing
        // about them.
        if (!NetworkCommandSenderCheck::isUnitOrder(command.getNetworkCommandType())) {
            kept.push_back(command);
            continue;
        }
        // Without a lookup the check still runs, on default-constructed facts.
        const NetworkCommandSenderCheck::UnitFacts unit =
            lookup ? lookup(command.getUnitId()) : NetworkCommandSenderCheck::UnitFacts();
        const std::string reason = check.reasonToDropForUnit(command, unit);
        if (reason.empty()) {
            kept.push_back(command);
        } else {
            dropped.add(command, reason);
        }
    }
    return kept;
}

// ---- The log of dropped records ----

ConnectionSlot::DroppedCommandLog::~DroppedCommandLog() {
    // Runs when the batch goes out of scope, so the count is complete. With 20 failed records, 16
    // have their own line and this one reports 4.
    if (unlogged > 0) {
        logSlotLine("Dropped " + std::to_string(unlogged) + " more network commands on slot " +
                std::to_string(slot.getPlayerIndex()) + " that failed the sender checks");
    }
}

void ConnectionSlot::DroppedCommandLog::add(const NetworkCommand &command, const std::string &reason) {
    // Counted ahead of the line limit, so the slot's total includes records that get no line of
    // their own.
    ++slot.droppedCommandCount;
    if (logged == maxLinesPerBatch) {
        ++unlogged;
        return;
    }
    ++logged;
    logSlotLine("Dropped a network command of kind " + std::to_string(command.getNetworkCommandType()) + " on slot " +
            std::to_string(slot.getPlayerIndex()) + ": " + reason);
}

void ConnectionSlot::DroppedCommandLog::addOverflow(int count) {
    // A list that fitted whole arrives here with 0 and logs nothing.
    if (count <= 0) {
        return;
    }
    slot.droppedCommandCount += count;
    logSlotLine("Dropped " + std::to_string(count) + " network commands of a list on slot " +
            std::to_string(slot.getPlayerIndex()) + ": more than " + std::to_string(maxRecordsPerKeyFrame) +
            " in one key frame");
}

}}  // namespace Zorvan::Game
