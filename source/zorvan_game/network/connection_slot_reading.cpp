// The slot's reading: one pass over the connection, the loop over the
// client's messages with the wait for a lagging client, and the reactions to
// a stream that cannot go on.
#include <cstdio>
#include <exception>

#include "global/config.h"
#include "network/connection_slot.h"
#include "network/connection_slot_thread.h"
#include "network/host_log.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_loading_status.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_ping.h"
#include "network/network_message_ready.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::currentTime;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// In seconds, and applied twice: neither a match nor a connection younger than this makes the host
// wait. A client that connected 5 seconds ago is left alone even if the match has run for 100.
const double lagWaitStartSeconds = 15.0;
// 10 milliseconds for each try, so a silent client costs its worker about a hundred loop turns a
// second at most.
const int lagWaitSliceMicroseconds = 10000;

// Kinds a client may send only once its Intro passed the checks.
bool needsHandshake(NetworkMessageType type) {
    // nmtInvalid is in the list because it means no message was there to judge, not a forbidden
    // one. The other four are read even while gotIntro is false; whatever else comes first ends
    // the connection through badAttempt.
    return type != nmtInvalid && type != nmtIntro && type != nmtPing && type != nmtReady && type != nmtLoadingStatus;
}

}  // namespace

// ---- The update ----

void ConnectionSlot::updateSlot(bool hasData, int lockedSlotIndex) {
    // Once the match has started, only the in-game join setting keeps free slots accepting.
    // Without a server interface this is true as well, but acceptClient then returns before it
    // touches a listener.
    const bool acceptNewClient =
        serverInterface == nullptr || !serverInterface->getMatchStarted() || serverInterface->getAllowInGameJoin();
    // A slot with data runs whether or not new clients are welcome. Without data only an
    // unconnected slot has work to do, namely to look for a waiting connection.
    if (hasData || (acceptNewClient && !isConnected())) {
        update(acceptNewClient, lockedSlotIndex);
    }
}

// One pass either accepts, reads or closes, so a client accepted in this pass has its first
// message read in a later one. Errors thrown by the handlers end here and cost the client its
// connection, not the worker its thread.
void ConnectionSlot::update(bool acceptNewClient, int lockedSlotIndex) {
    // readAtStartBarrier takes the same mutex. Both read the one stream, and two readers at once
    // would tear records apart.
    MutexLocker updateLock(updateMutex, CODE_AT_LINE);
    {
        MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
        // Texts added by protocolError last only until the next pass begins.
        threadErrors.clear();
    }
    try {
        if (slotThread != nullptr) {
            slotThread->purgeCompletedEvents();
        }
        Socket *current = nullptr;
        bool connected = false;
        {
            // The pointer and its connection state are taken under one lock, so that the choice
            // below rests on a single moment. The lock is released before the slow work of
            // accepting or reading.
            MutexLocker lock(socketMutex, CODE_AT_LINE);
            current = socket;
            connected = socket != nullptr && socket->isConnected();
        }
        if (current == nullptr) {
            acceptClient(acceptNewClient);
        } else if (connected) {
            readMessages(lockedSlotIndex);
            // Checked after the reading, so that an Intro arriving in this very pass still counts
            // before the time limit is judged.
            checkHandshakeTimeout();
        } else {
            close();
        }
    } catch (const talvor_runtime_error &error) {
        // A record the checks refused (or one that left the stream out of
        // step with the messages): the connection cannot go on. One line says
        // who and why; a peer that sends such records by the hundred must not
        // fill the log with stack traces.
        refuseClient(error.what());
    } catch (const std::exception &error) {
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
        // Unlike a refused record, an unforeseen error is also kept in threadErrors.
        protocolError(error.what());
    }
}

void ConnectionSlot::refuseClient(const std::string &errorText) {
    // Cuts the trace from the error text: "bad size\nStack Trace: ..." becomes "bad size". If the
    // marker is missing, find gives npos and substr keeps the whole text. The rest is made
    // printable before it goes to the log.
    const std::string reason = printableText(errorText.substr(0, errorText.find("\nStack Trace:")));
    SystemFlags::handleDebug(SystemFlags::debugError, "Refused the client [%s] on slot %d: %s\n",
                             getIpAddress(true).c_str(), getPlayerIndex(), reason.c_str());
    close();
}

// The clock starts when acceptClient sets connectedTime; a value of 0 or less means no clock is
// running. Once gotIntro is set the limit no longer applies, however long the client stays silent.
void ConnectionSlot::checkHandshakeTimeout() {
    const int64_t since = connectedTime.load();
    if (!gotIntro && since > 0 && static_cast<double>(currentTime() - since) > handshakeTimeoutSeconds &&
        isConnected()) {
        close();
    }
}

void ConnectionSlot::protocolError(const std::string &text) {
    {
        MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
        threadErrors.push_back(text);
    }
    close();
}

void ConnectionSlot::badAttempt(NetworkMessageType type) {
    const std::string address = getIpAddress(true);
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line: %d]\nInvalid message type before intro handshake [%d]\nDisconnecting "
                             "socket for slot: %d [%s].\n",
                             __FILE__, __FUNCTION__, __LINE__, static_cast<int>(type), getPlayerIndex(),
                             address.c_str());
    if (serverInterface != nullptr) {
        serverInterface->notifyBadClientConnectAttempt(address);
    }
    close();
}

// For handlers whose receiveMessage failed. With part of a record missing, the start of the next
// one cannot be found, so the stream is given up rather than read on.
void ConnectionSlot::closeForIncompleteRecord(NetworkMessageType type) {
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "Slot %d [%s]: a record of type %d did not arrive whole; its connection is closed\n",
                             getPlayerIndex(), getIpAddress(true).c_str(), static_cast<int>(type));
    close();
}

// ---- The message loop ----

void ConnectionSlot::readMessages(int lockedSlotIndex) {
    // waitForLag is decided anew after each message, while waitedForLag holds for the whole call,
    // so that the start and finish lines are printed once each.
    bool waitForLag = false;
    bool waitedForLag = false;
    // Both start true to let the first message in; after that only a text or cell message earns
    // another turn. With text, text, ping, text waiting and no lag, the pass stops after the ping
    // and the last text stays for the next pass.
    bool textContinue = true;
    bool cellContinue = true;
    // The texts read stay until the server's update has taken them: in the
    // match this worker reads on its own, and a pass may come before the
    // update took the texts of the last one.
    for (;;) {
        // A lag wait skips this test, since having no data yet is exactly what it waits out.
        if (!waitForLag) {
            Socket *current = getSocket(true);
            if (current == nullptr || !current->hasDataToRead() || !(textContinue || cellContinue)) {
                break;
            }
        }
        // Needed for the lag wait, which comes here without the socket check above.
        if (getSocket(true) == nullptr) {
            break;
        }
        // The lag wait waits for the client's bytes a slice at a time rather
        // than spinning a core.
        const NetworkMessageType type = getNextMessageType(waitForLag ? lagWaitSliceMicroseconds : 0);
        // Cleared before the message is handled: handleMessage raises at most one of the two
        // continue flags, and waitForLaggingClient raises the lag flag again while the client is
        // still behind.
        waitForLag = false;
        textContinue = false;
        cellContinue = false;
        if (!handleMessage(type, lockedSlotIndex, textContinue, cellContinue)) {
            break;
        }
        waitForLaggingClient(waitForLag, waitedForLag);
        // Several handlers return nothing, and handleMessage then answers true even if they closed
        // the connection. This check ends the pass in those cases.
        if (!isConnected()) {
            break;
        }
    }
    if (waitedForLag) {
        std::printf("*TESTING*: FINISHED Waiting for lagging client playerIndex = %d [%s]\n", getPlayerIndex(),
                    getName().c_str());
    }
}

// Sets waitForLag while the client is too far behind, which holds the worker in the read loop
// until the client catches up or its connection ends. It never clears the flag; the loop does so
// before each message.
void ConnectionSlot::waitForLaggingClient(bool &waitForLag, bool &waitedForLag) {
    if (serverInterface == nullptr || !Config::getInstance().getBool("AutoClientLagCorrection", "true")) {
        return;
    }
    const int64_t now = currentTime();
    const int64_t matchStart = serverInterface->getMatchStartTime();
    // A joiner is exempt from markJoiningRunningMatch until its Ready, because it sends no
    // commands while it loads and would count as lagging.
    if (matchStart <= 0 || static_cast<double>(now - matchStart) < lagWaitStartSeconds ||
        static_cast<double>(now - connectedTime.load()) < lagWaitStartSeconds || !gotIntro || lagCheckExempt ||
        !isConnected()) {
        return;
    }
    const int period = GameSettings().getNetworkFramePeriod();
    // The gap in frames is turned into network periods. With a period of 20, the host at frame
    // 1000 and the slot at 780 give 220 / 20 = 11, which is over the limit of 10. A period of 0
    // gives no gap, and the time since the last command list decides alone.
    const double lagCount =
        period > 0 ? static_cast<double>(serverInterface->getCurrentFrameCount() - currentFrameCount.load()) / period
                   : 0.0;
    const double lagTime = static_cast<double>(now - lastCommandListTime.load());
    // Either measure is enough, and both limits are exclusive: a gap of exactly 10 periods or 8
    // seconds does not wait yet.
    if (lagCount > 10.0 || lagTime > 8.0) {
        waitForLag = true;
        if (!waitedForLag) {
            waitedForLag = true;
            std::printf("*TESTING*: START Waiting for lagging client playerIndex = %d [%s] clientLagCount = %f [%f]\n",
                        getPlayerIndex(), getName().c_str(), lagCount, lagTime);
        }
    }
}

// Returns false when the pass must end. True means the loop may go on, but outside a lag wait it
// does so only if one of the continue flags was set.
bool ConnectionSlot::handleMessage(NetworkMessageType type, int lockedSlotIndex, bool &textContinue,
                                   bool &cellContinue) {
    // Nothing arrived within the wait. True lets the loop reach the lag check, which may ask for
    // another slice.
    if (type == nmtInvalid) {
        return true;
    }
    // Before the Intro, a number outside the known kinds is treated as a bad attempt. After it,
    // such a number falls to the default case and ends as a protocol error.
    if (!gotIntro && (needsHandshake(type) || type >= maxNetworkMessageType || type < 0)) {
        badAttempt(type);
        return false;
    }
    const int self = getPlayerIndex();
    switch (type) {
    case nmtIntro:
        handleIntro(lockedSlotIndex);
        // The pass ends even when the Intro was accepted, because handleRejoin may just have moved
        // this connection to another player index.
        return false;
    case nmtPing: {
        NetworkMessagePing ping;
        if (!receiveMessage(&ping)) {
            closeForIncompleteRecord(type);
            return false;
        }
        setLastPing(ping);
        return true;
    }
    case nmtReady:
        handleReady();
        return true;
    case nmtLaunch:
    case nmtBroadCastSetup:
        return handleLaunchRequest(type);
    case nmtCommandList:
        handleCommandList();
        return true;
    case nmtText: {
        NetworkMessageText text;
        if (!receiveMessage(&text)) {
            closeForIncompleteRecord(type);
            return false;
        }
        // The player index in the text is only the client's claim, so it is held against the
        // slot's own identity. A text that fails is dropped, but the connection stays: its record
        // was read whole and the stream is still in step.
        if (identity().mayChatAs(text.getPlayerIndex()) &&
            text.getTeamIndex() != NetworkMessageText::droppedNoticeTeamIndex) {
            addChatInfo(
                NetworkChatEntry(text.getText(), text.getTeamIndex(), text.getPlayerIndex(), text.getTargetLanguage()));
        } else {
            logSlotLine("Dropped a chat text of player " + std::to_string(text.getPlayerIndex()) + " sent on slot " +
                    std::to_string(self));
        }
        // Set for a dropped text too, so the texts behind it are still read in this pass.
        textContinue = true;
        return true;
    }
    case nmtMarkCell: {
        NetworkMessageMarkCell mark;
        if (!receiveMessage(&mark)) {
            closeForIncompleteRecord(type);
            return false;
        }
        // A refused mark is dropped without a log line. The same goes for the unmark and highlight
        // cases below, which check the faction alone.
        if (identity().mayMarkAs(mark.getPlayerIndex(), mark.getFactionIndex())) {
            addMarkedCell(
                makeNetworkMarkedCell(mark.getTarget(), mark.getFactionIndex(), mark.getText(), mark.getPlayerIndex()));
        }
        cellContinue = true;
        return true;
    }
    case nmtUnMarkCell: {
        NetworkMessageUnMarkCell unmark;
        if (!receiveMessage(&unmark)) {
            closeForIncompleteRecord(type);
            return false;
        }
        if (identity().mayChangeCellsOf(unmark.getFactionIndex())) {
            NetworkUnMarkedCell cell;
            cell.targetPos = unmark.getTarget();
            cell.factionIndex = unmark.getFactionIndex();
            addUnMarkedCell(cell);
        }
        cellContinue = true;
        return true;
    }
    case nmtHighlightCell: {
        NetworkMessageHighlightCell highlight;
        if (!receiveMessage(&highlight)) {
            closeForIncompleteRecord(type);
            return false;
        }
        if (identity().mayChangeCellsOf(highlight.getFactionIndex())) {
            // A highlight is stored in the same type as a mark, so "none" and -1 fill the text and
            // player it does not carry.
            addHighlightedCell(makeNetworkMarkedCell(highlight.getTarget(), highlight.getFactionIndex(), "none", -1));
        }
        cellContinue = true;
        return true;
    }
    case nmtSynchNetworkGameDataStatus:
        handleGameDataStatus();
        return true;
    case nmtSynchNetworkGameDataFileCRCCheck:
        handleFileCheck();
        return true;
    case nmtSynchNetworkGameDataFileGet:
        handleFileRequest();
        return true;
    case nmtSwitchSetupRequest:
        handleSwitchRequest();
        return true;
    case nmtLoadingStatus: {
        // The status itself is not used. It is read so that the next type byte is found where the
        // loop expects it.
        NetworkMessageLoadingStatus status;
        if (!receiveMessage(&status)) {
            closeForIncompleteRecord(type);
            return false;
        }
        return true;
    }
    default:
        // Kinds only the host sends (7, 8, 14) have bodies this end does not
        // read: the stream is out of step from here on.
        protocolError("Unexpected message in connection slot: " + std::to_string(static_cast<int>(type)));
        return false;
    }
}

// Built from the slot's own index and the game settings, never from a message, so that it can
// serve as the measure for what a message claims.
SenderIdentity ConnectionSlot::identity() const {
    SenderIdentity who;
    who.playerIndex = getPlayerIndex();
    who.factionIndex = ownFactionIndex();
    return who;
}

// Looked up on each call instead of being stored, because a slot switch or a lobby change can give
// the player another faction. Without a server interface the answer is -1.
int ConnectionSlot::ownFactionIndex() const {
    if (serverInterface == nullptr) {
        return -1;
    }
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    return serverInterface->getGameSettings()->getFactionIndexForStartLocation(getPlayerIndex());
}

bool ConnectionSlot::isAdminSession() const {
    if (serverInterface == nullptr) {
        return false;
    }
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const int admin = serverInterface->getGameSettings()->getMasterserver_admin();
    // An admin value of 0 or less matches no slot, even one whose session key has the same value.
    return admin > 0 && sessionKey.load() == admin;
}

// ---- The start barrier ----

void ConnectionSlot::readAtStartBarrier(int lockedSlotIndex) {
    MutexLocker updateLock(updateMutex, CODE_AT_LINE);
    try {
        if (serverInterface == nullptr || ready || !isConnected()) {
            return;
        }
        // The type byte and the body are read here, on the worker, within the
        // record's bound: a peer that sends half a record holds this thread,
        // never the host's.
        const NetworkMessageType type = getNextMessageType(0);
        // When the server discards the message, no outcome is recorded and the barrier goes on
        // waiting for this slot, unless the connection broke off during the reading.
        if (serverInterface->shouldDiscardNetworkMessage(type, this, lockedSlotIndex, identity())) {
            if (!isConnected()) {
                closeForIncompleteRecord(type);
            }
            return;
        }
        NetworkMessageReady readyMessage;
        if (type == nmtReady && receiveMessage(&readyMessage)) {
            // Only a note for takeStartBarrierOutcome; this function does not set the slot's ready
            // flag itself.
            startBarrierReady = true;
        } else if (type == nmtReady && !isConnected()) {
            // The Ready did not arrive whole: the slot is gone, and the barrier
            // waits no longer for it.
            closeForIncompleteRecord(type);
        } else if (type != nmtInvalid) {
            // Also reached by a Ready whose body could not be read while the connection still
            // stands. The type is only recorded here, and the connection is left open.
            startBarrierUnexpectedType = type;
        }
    } catch (const talvor_runtime_error &error) {
        refuseClient(error.what());
    } catch (const std::exception &error) {
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
        protocolError(error.what());
    }
}

// Each exchange reads and resets its value in one step, so a result the worker stores meanwhile is
// not wiped out unseen. A second call with nothing new gives false and nmtInvalid.
ConnectionSlot::StartBarrierOutcome ConnectionSlot::takeStartBarrierOutcome() {
    StartBarrierOutcome outcome;
    outcome.ready = startBarrierReady.exchange(false);
    outcome.unexpectedType = static_cast<NetworkMessageType>(startBarrierUnexpectedType.exchange(nmtInvalid));
    return outcome;
}

}}  // namespace Zorvan::Game
