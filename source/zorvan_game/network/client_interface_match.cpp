// The client's part of a running match: its command lists, the receiver
// thread's reading, the key-frame wait and the start synchronisation.

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <stdexcept>

#include "facilities/game_constants.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "network/client_interface.h"
#include "network/client_interface_thread.h"
#include "network/host_message_reader.h"
#include "network/network_message_command_list.h"
#include "network/network_message_factory.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_loading_status.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_ping.h"
#include "network/network_message_quit.h"
#include "network/network_message_ready.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_file_get.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/network_text_format.h"
#include "network/player_index_message.h"
#include "network/switch_setup_request.h"
#include "platform/common/chrono.h"
#include "platform/posix/client_socket.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/window.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Compared in update() with the difference of two currentTime() values, while the other waits here
// are in milliseconds and measured with a Chrono.
const int commandListResendSeconds = 5;
// The bound waitUntilReady tests; the seconds in the next constant only go into the text
// showLoadingStatus puts on the screen.
const int64_t readyWaitMillis = GameNetworkInterface::readyWaitMillis;
const int readyWaitShownSeconds = GameNetworkInterface::readyWaitShownSeconds;
// Silence allowed to the host in waitForMessage, counted from the start of that call or from the
// last check that still found lists to play, whichever is later.
const int64_t messageWaitMillis = 10000;
// How long shutdownNetworkCommandListThread polls for the receiver's end before it leaves the
// thread to delete itself.
const int64_t receiverStopWaitMillis = 10000;
const int64_t loadingStatusRefreshMillis = 100;
// waitForMessage looks for a missing socket on every pass, but asks isConnected and hasListsToPlay
// only this often.
const int64_t connectionCheckMillis = 250;
const int factionSlots = 8;
// The first 200 misses of getNetworkCommand sleep 0 ms, later ones 1 ms, so a list that is nearly
// there is picked up with little delay.
const int spinningMisses = 200;
// A host whose lists ran this far beyond this player's frame when it closed
// the connection had dropped the player for lag: a host that merely ends or
// dies is a key frame or two ahead at most.
const int64_t droppedForLagLeadFrames = GameConstants::updateFps * 5;


void logNetworkError(const char *function, int line, const char *what) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE__, function, line, what);
}

}  // namespace

// ---- Sending the player's orders ----

void ClientInterface::update() {
    // Taken once, so that the handler below can tell a connection that was already gone from one
    // that broke during this call.
    const bool wasConnected = isConnected();
    if (gotIntro && !wasConnected) {
        // The lobby and the start barrier read the host through their reader
        // and say in their own place why the connection ended, once they
        // took the host's last word; raised here, that would end the program.
        if (hostReader != nullptr) {
            return;
        }
        if (!getQuitRequested()) {
            DisplayErrorMessage(hostLossText());
        }
        setQuitRequested(true);
        return;
    }
    try {
        NetworkMessageCommandList &list = commandListToSend;
        list.restart(currentFrameCount);
        for (int slot = 0; slot < factionSlots; ++slot) {
            list.setFactionCRC(slot, getLocalFactionCRC(slot));
        }
        // In the order the player gave them, which the host keeps: of two
        // orders for one unit the later one stands.
        std::size_t taken = 0;
        // An order the list refuses stays at the front of the queue for the next call. With five
        // orders and room for three, taken ends at 3, the erase drops those three, and the other
        // two open the next list in their old order.
        while (taken < requestedCommands.size() && list.addCommand(&requestedCommands[taken])) {
            ++taken;
        }
        requestedCommands.erase(requestedCommands.begin(),
                                requestedCommands.begin() + static_cast<std::ptrdiff_t>(taken));
        const int64_t now = currentTime();
        int64_t elapsed = now - lastCommandListSendTime;
        // A period below 1 never comes from an accepted launch; it still never
        // divides.
        const int period = std::max(1, getGameSettings()->getNetworkFramePeriod());
        // Frame 0 is no key frame, although 0 % period is 0. With a period of 20, frames 20 and 40
        // qualify, 0 and 30 do not.
        const bool keyFrame = currentFrameCount >= period && currentFrameCount % period == 0;
        const bool hasCommands = list.getCommandCount() > 0;
        // An empty list goes out once per key frame, however often update runs in it: after the
        // send at frame 40, lastSentFrameCount is 40 and the test fails. A list with orders passes
        // at any frame, even one already sent for.
        if ((keyFrame || hasCommands) && (lastSentFrameCount < currentFrameCount || hasCommands)) {
            lastSentFrameCount = currentFrameCount;
            sendMessage(&list);
            lastCommandListSendTime = now;
            elapsed = 0;
        }
        // Sends a list, empty or not, after a quiet stretch. A send just above has set elapsed to
        // 0, so one call never sends twice. While the send time is still 0 nothing is resent;
        // handleServerReady sets it when the start barrier is passed.
        if (lastCommandListSendTime > 0 && elapsed >= commandListResendSeconds) {
            lastSentFrameCount = currentFrameCount;
            sendMessage(&list);
            lastCommandListSendTime = now;
        }
    } catch (const std::runtime_error &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        // With the connection still up the error is no network loss, so it goes on to the caller;
        // otherwise the match is only asked to quit.
        if (isConnected()) {
            throw talvor_runtime_error(error.what());
        }
        // A connection still marked as greeted that was up when this call began gets no message
        // here, only the quit flag.
        if (!gotIntro || !wasConnected) {
            DisplayErrorMessage(std::string(__FILE_NAME__) + "::Zorvan::Game::ClientInterface::update network error: " +
                                error.what());
        }
        setQuitRequested(true);
    }
}

// ---- Key frames ----

void ClientInterface::updateKeyframe(int frameCount) {
    // Set before the wait, because hasListsToPlay on the receiver thread compares the newest list
    // with it to decide whether the host's silence counts yet.
    currentFrameCount = frameCount;
    if (getQuitRequested() || getReceiverStopRequested()) {
        return;
    }
    startReceiver();
    getNetworkCommand(frameCount);
}

// The cache is a map ordered by frame, so the host's orders come out in the order they will be
// played, followed by this player's own. With nextKeyFrame 40, a list for 20 is skipped and those
// for 40 and 60 are added in that order.
std::vector<FramedNetworkCommand> ClientInterface::getCommandsInFlight(int nextKeyFrame) {
    std::vector<FramedNetworkCommand> inFlight;
    {
        MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
        // A list taken for its key frame stays behind empty.
        for (const auto &frame : frameCommandCache) {
            if (frame.first < nextKeyFrame) {
                continue;
            }
            for (const NetworkCommand &record : frame.second) {
                inFlight.push_back(FramedNetworkCommand{frame.first, record});
            }
        }
    }
    // Asked for outside the cache lock, which is needed only for the lists the receiver thread
    // writes.
    const std::vector<FramedNetworkCommand> own = GameNetworkInterface::getCommandsInFlight(nextKeyFrame);
    inFlight.insert(inFlight.end(), own.begin(), own.end());
    return inFlight;
}

// Both key-frame methods call this, and the lock over test and creation keeps it to one receiver.
// They check the stop flag first: once a shutdown has cleared the pointer, a call here would start
// a new thread.
void ClientInterface::startReceiver() {
    MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
    // A receiver that has ended but was not shut down still has its pointer, so it is not
    // replaced; the key-frame methods notice its end by getRunningStatus.
    if (networkCommandListThread != nullptr) {
        return;
    }
    // The receiver reads the connection from here on; the lobby's reader,
    // idle since the start barrier's last message, goes.
    stopHostReader(false);
    networkCommandListThread = new ClientInterfaceThread(this);
    networkCommandListThread->setThreadName(std::string(__FILE_NAME__) + "_" + std::to_string(__LINE__));
    networkCommandListThread->start();
    // Let go before the nap, since the new receiver needs this mutex to store its first list.
    lock.releaseLock();
    sleepMillis(0);
}

// True means that updateKeyframe need not be held back, not that a list is here. After a quit or
// stop request updateKeyframe returns at once, and with a later list or an ended receiver
// getNetworkCommand returns without waiting.
bool ClientInterface::isKeyframeReady(int frameCount) {
    if (getQuitRequested() || getReceiverStopRequested()) {
        return true;
    }
    startReceiver();
    {
        MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
        // A later frame's list means this frame's will not come; a receiver
        // that ended will bring none: the key frame finds that out at once.
        if (frameCommandCache.count(frameCount) > 0 || cachedLastPendingFrameCount > frameCount ||
            networkCommandListThread == nullptr || !networkCommandListThread->getRunningStatus()) {
            return true;
        }
    }
    // The clock starts at the first miss of a frame and runs on through further polls of it.
    // getNetworkCommand reads it when the list is taken and sets the frame back to -1.
    if (keyframeWaitFrame != frameCount) {
        keyframeWaitFrame = frameCount;
        keyframeWait.reset();
        keyframeWait.start();
    }
    return false;
}

// Tells that a receiver exists, not that it still runs: the pointer stays set after the thread's
// end until a shutdown clears it.
bool ClientInterface::hasReceiverThread() {
    MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
    return networkCommandListThread != nullptr;
}

// Polls the cache until the frame's list is taken, a later list shows it will not come, the
// receiver has ended, or a quit or stop is requested. Only the first case adds to pendingCommands.
// The lock is taken anew in each round, so the receiver can store lists in between.
void ClientInterface::getNetworkCommand(int frameCount) {
    timeClientWaitedForLastMessage = 0;
    Chrono waited;
    int misses = 0;
    while (!getQuitRequested() && !getReceiverStopRequested()) {
        std::array<uint32_t, factionSlots> serverCRCs{};
        bool compare = false;
        int64_t lastCached = -1;
        bool receiverGone = false;
        {
            MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
            lastCached = cachedLastPendingFrameCount;
            auto found = frameCommandCache.find(frameCount);
            // An empty list is found here too, because cacheCommandList makes an entry for every
            // list. That is how a frame without orders ends the wait.
            if (found != frameCommandCache.end()) {
                const bool hadCommands = !found->second.empty();
                pendingCommands.insert(pendingCommands.end(), found->second.begin(), found->second.end());
                // Only the contents go. The entry stays as the mark that the frame's list came, so
                // a second call for this frame returns at once and adds no order twice.
                found->second.clear();
                auto crcs = frameCrcCache.find(frameCount);
                if (hadCommands && frameCount >= 0 && crcs != frameCrcCache.end()) {
                    // Copied out, because the comparison runs after the lock is released and the
                    // cache entry is erased just below.
                    serverCRCs = crcs->second;
                    compare = true;
                }
                if (crcs != frameCrcCache.end()) {
                    frameCrcCache.erase(crcs);
                }
                // The frame's updates that stood for the list count as
                // waited for it.
                if (keyframeWaitFrame == frameCount) {
                    // isKeyframeReady had turned this frame down, so the time covers everything
                    // since its first refusal, not just the polling in this call.
                    timeClientWaitedForLastMessage = keyframeWait.getMillis();
                    keyframeWaitFrame = -1;
                } else if (misses > 0) {
                    timeClientWaitedForLastMessage = waited.getMillis();
                }
                lock.releaseLock();
                // Compared with the cache let go: a difference closes the
                // connection, which waits for the receiver.
                if (compare) {
                    compareFactionCRCs(frameCount, serverCRCs);
                }
                return;
            }
            // A receiver that ended (by an error, say) will never bring the list.
            receiverGone = networkCommandListThread == nullptr || !networkCommandListThread->getRunningStatus();
        }
        // Tested only after the cache lookup, so a list stored before the receiver ended is still
        // played; the match quits at the first frame whose list is missing.
        if (receiverGone) {
            setQuitRequested(true);
            return;
        }
        if (misses == 0) {
            waited.start();
        }
        // Before any list lastCached is -1, which as an unsigned value is larger than every frame,
        // hence the second test. At frame 20, -1 passes the first test and fails the second, so
        // the wait goes on; 40 passes both and ends it.
        if (static_cast<uint64_t>(lastCached) > static_cast<uint64_t>(static_cast<int64_t>(frameCount)) &&
            lastCached >= 0) {
            // A later frame's list came: this frame's will not come any more.
            return;
        }
        // A list that is late keeps this thread polling: a short wait at
        // once, then 1 ms naps, so that a slow host is not starved of the
        // processor by the peers that wait for it.
        sleepMillis(misses < spinningMisses ? 0 : 1);
        ++misses;
    }
}

// Compares this peer's value for each slot with the one the host sent along with its orders for
// the frame. Must be called without commandCacheMutex held, as a difference leads to close().
void ClientInterface::compareFactionCRCs(int frameCount, const std::array<uint32_t, 8> &serverCRCs) {
    for (int slot = 0; slot < factionSlots; ++slot) {
        const uint32_t local = getLocalFactionCRC(slot);
        if (local == serverCRCs[static_cast<std::size_t>(slot)]) {
            continue;
        }
        std::printf("X**X Frame: %d faction: %d local CRC: %u Remote CRC: %u\n", frameCount, slot, local,
                    serverCRCs[static_cast<std::size_t>(slot)]);
        const std::string text = "Player: " + getHumanPlayerName(-1) +
                                 " got a Network CRC error, CRC's do not match, server CRC = " +
                                 std::to_string(serverCRCs[static_cast<std::size_t>(slot)]) +
                                 ", local CRC = " + std::to_string(local);
        // Sent before close() below, since the text needs the connection it reports on.
        sendTextMessage(text, -1, true, "");
        DisplayErrorMessage(text);
        sleepMillis(1);
        setQuitRequested(true);
        close();
    }
}

// ---- The receiver ----

void ClientInterface::readFailed(const char *what) {
    logNetworkError(__FUNCTION__, __LINE__, (std::string("error retrieving ") + what + " returned false!").c_str());
    // On a live connection a failed read means the message itself was bad, which is raised as an
    // error. On a lost one the failure merely follows from the loss, and the callers in
    // updateFrame return right after it.
    if (isConnected()) {
        throw talvor_runtime_error(std::string("error retrieving ") + what + " returned false!");
    }
    setQuitRequested(true);
    close();
}

// Locked because cacheCommandList writes the number on the receiver thread while the match's
// thread asks for it.
int64_t ClientInterface::getLastServerFrameCount() {
    MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
    return cachedLastPendingFrameCount;
}

// closedAfterGreeting is needed beside gotIntro, which a close clears: without it a host lost and
// already closed here would look like one never joined.
bool ClientInterface::isHostLost() {
    return (gotIntro || closedAfterGreeting) && !hostQuitReceived && !leftByOwnChoice && !isConnected();
}

// The causes are tried from the most exact to the vaguest. A cut record or the host's own word
// wins over silence, silence over a quit, and only then does the frame lead choose between lag and
// a plain loss.
std::string ClientInterface::hostLossText() {
    const std::string closed = closeReason();
    if (!closed.empty()) {
        return closed;
    }
    Lang &lang = Lang::getInstance();
    if (hostSilent) {
        return lang.getString("TimeoutWaitingForMessage");
    }
    if (hostQuitReceived) {
        return lang.getString("HostLeftGame");
    }
    // The lead must exceed the limit, not just reach it. Before the first list the newest frame is
    // -1, so the difference is negative and the loss never counts as lag.
    const bool lagged = getLastServerFrameCount() - currentFrameCount.load() > droppedForLagLeadFrames;
    return lang.getString(lagged ? "DroppedForLag" : "HostConnectionLost");
}

// Keeps the same order of causes as hostLossText, with the close reason split into its two cases.
// A change to one order belongs in the other too, or the heading and the message would name
// different causes.
const char *ClientInterface::hostEndResultKey() {
    if (getCutRecordType() >= 0) {
        return "HostRecordCutResult";
    }
    if (!getDroppedReason().empty()) {
        return "DroppedByHostResult";
    }
    if (hostSilent) {
        return "HostNotAnsweringResult";
    }
    if (hostQuitReceived) {
        return "HostLeftResult";
    }
    const bool lagged = getLastServerFrameCount() - currentFrameCount.load() > droppedForLagLeadFrames;
    return lagged ? "DroppedForLagResult" : "HostConnectionLostResult";
}

// Runs on the receiver thread and files a list under its frame, where isKeyframeReady and
// getNetworkCommand look for it under the same lock.
void ClientInterface::cacheCommandList(const NetworkMessageCommandList &list) {
    MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
    const int frame = list.getFrameCount();
    // This is the frame of the latest list, not a maximum. The key-frame methods take a higher
    // number as proof that an earlier frame's list will not come, which holds only while the host
    // sends its lists in rising frame order.
    cachedLastPendingFrameCount = frame;
    // The subscript creates the entry even for a list without orders. Without it, a quiet frame
    // would look as if its list had not come.
    std::vector<NetworkCommand> &commands = frameCommandCache[frame];
    for (int index = 0; index < list.getCommandCount(); ++index) {
        // A second list for the same frame is appended to the first, not put in its place.
        commands.push_back(*list.getCommand(index));
    }
    // Check values are kept only with orders, and the first such list of a frame decides them.
    // getNetworkCommand likewise compares only frames that had orders.
    if (list.getCommandCount() > 0 && frameCrcCache.find(frame) == frameCrcCache.end()) {
        std::array<uint32_t, factionSlots> crcs{};
        for (int slot = 0; slot < factionSlots; ++slot) {
            crcs[static_cast<std::size_t>(slot)] = list.getFactionCRC(slot);
        }
        frameCrcCache[frame] = crcs;
    }
}

// Handles messages one after another until a command list or a quit was taken, the connection is
// lost, or a stop is requested. Pings, texts, settings and cell messages do not end the pass.
void ClientInterface::updateFrame() {
    if (!isConnected() || getReceiverStopRequested()) {
        return;
    }
    for (;;) {
        if (getReceiverStopRequested()) {
            return;
        }
        // The 10 microseconds bound a single poll, not the whole wait: waitForMessage keeps
        // polling until a message comes or it gives up.
        const NetworkMessageType type = waitForMessage(10);
        bool endsPass = false;
        switch (type) {
        // The wait was given up. The test at the end of the loop returns if the connection is
        // gone, and the test at its top returns on a stop request.
        case nmtInvalid:
            break;
        case nmtLoadingStatus: {
            NetworkMessageLoadingStatus status;
            // The status is not used during the match, but its body must be read, or the next type
            // would be taken from the middle of this message.
            receiveMessage(&status);
            break;
        }
        case nmtPing: {
            NetworkMessagePing ping;
            if (receiveMessage(&ping)) {
                setLastPing(ping);
            }
            break;
        }
        case nmtLaunch:
        case nmtBroadCastSetup: {
            NetworkMessageLaunch launch;
            // One class carries both message types, so the type already read is passed along.
            if (receiveMessage(&launch, type)) {
                if (launch.getMessageType() != nmtLaunch && launch.getMessageType() != nmtBroadCastSetup) {
                    char text[1024];
                    std::snprintf(text, sizeof text,
                                  "In [%s::%s Line: %d] Invalid networkMessageLaunch.getMessageType() = %d",
                                  __FILE_NAME__, "Zorvan::Game::ClientInterface::updateFrame", __LINE__,
                                  launch.getMessageType());
                    throw talvor_runtime_error(text);
                }
                // Settings the match cannot run on are not taken.
                if (acceptsFramePeriod(launch)) {
                    applyLaunchSettings(launch);
                }
            }
            break;
        }
        case nmtCommandList: {
            NetworkMessageCommandList list;
            if (!receiveMessage(&list)) {
                readFailed("nmtCommandList");
                return;
            }
            cacheCommandList(list);
            endsPass = true;
            break;
        }
        case nmtText: {
            NetworkMessageText text;
            if (!receiveMessage(&text)) {
                readFailed("nmtText");
                return;
            }
            takeHostText(text);
            break;
        }
        case nmtQuit: {
            NetworkMessageQuit quit;
            if (!receiveMessage(&quit)) {
                logNetworkError(__FUNCTION__, __LINE__, "error retrieving nmtQuit returned false!");
                // A quit cut off by a lost connection is not noted as the host's quit, so
                // isHostLost can still report a loss. A quit that could not be read on a live
                // connection counts as one.
                if (!isConnected()) {
                    setQuitRequested(true);
                    close();
                    return;
                }
            }
            // Set before the quit flag, so that the match's thread, once it sees the flag, finds
            // the reason already there.
            hostQuitReceived = true;
            setQuitRequested(true);
            endsPass = true;
            break;
        }
        case nmtMarkCell:
        case nmtUnMarkCell:
        case nmtHighlightCell:
            // The result needs no test: all three types are in isDiscardedAtTheBarrier, so the
            // message is always read.
            shouldDiscardNetworkMessage(type);
            break;
        default: {
            // The body of this message has not been read, so whatever follows could not be read in
            // step; the connection ends here.
            const std::string number = std::to_string(static_cast<int>(type));
            sendTextMessage("Unexpected message in client interface: " + number, -1, true, "");
            DisplayErrorMessage(std::string(__FILE_NAME__) +
                                "::Zorvan::Game::ClientInterface::updateFrame Unexpected message in client interface: " +
                                number);
            sleepMillis(1);
            setQuitRequested(true);
            close();
            return;
        }
        }
        if ((!isConnected() && getQuitRequested()) || endsPass) {
            return;
        }
    }
}

// The message object is used without a null test, so each type in isDiscardedAtTheBarrier must be
// one the factory can build.
bool ClientInterface::shouldDiscardNetworkMessage(NetworkMessageType type) {
    if (!isDiscardedAtTheBarrier(type)) {
        return false;
    }
    std::unique_ptr<NetworkMessage> message = createEmptyNetworkMessage(static_cast<int8_t>(type));
    const bool received = receiveMessage(message.get(), type);
    takeDiscardedMessage(type, *message, received);
    return true;
}

// Shared by the receiver, through shouldDiscardNetworkMessage, and by waitUntilReady. Ready,
// loading status, quit and command list are left out because both loops handle them in their own
// cases.
bool ClientInterface::isDiscardedAtTheBarrier(NetworkMessageType type) {
    switch (type) {
    case nmtIntro:
    case nmtLaunch:
    case nmtBroadCastSetup:
    case nmtSynchNetworkGameData:
    case nmtSynchNetworkGameDataStatus:
    case nmtSynchNetworkGameDataFileCRCCheck:
    case nmtSynchNetworkGameDataFileGet:
    case nmtSwitchSetupRequest:
    case nmtPlayerIndexMessage:
    case nmtPing:
    case nmtText:
    case nmtMarkCell:
    case nmtUnMarkCell:
    case nmtHighlightCell:
        return true;
    default:
        return false;
    }
}

// The casts rely on type being the one the object was built for. A message that did not arrive
// whole changes nothing.
void ClientInterface::takeDiscardedMessage(NetworkMessageType type, const NetworkMessage &message, bool received) {
    if (!received) {
        return;
    }
    if (type == nmtPing) {
        setLastPing(static_cast<const NetworkMessagePing &>(message));
    } else if (type == nmtText) {
        takeHostText(static_cast<const NetworkMessageText &>(message));
    } else {
        takeCellMessage(type, message);
    }
}

// The flag has a mutex of its own, so shutdownNetworkCommandListThread can set it while it holds
// the lock of the thread pointer.
bool ClientInterface::getReceiverStopRequested() {
    MutexLocker lock(quitMutex, CODE_AT_LINE);
    return receiverStopRequested;
}

void ClientInterface::setReceiverStopRequested(bool value) {
    MutexLocker lock(quitMutex, CODE_AT_LINE);
    receiverStopRequested = value;
}

// The lock passed in guards networkCommandListThread. It is held on entry and again on every
// return, but released while waiting, so the caller must not rely on values it read under the lock
// before this call.
void ClientInterface::shutdownNetworkCommandListThread(MutexLocker &lock) {
    if (networkCommandListThread == nullptr) {
        return;
    }
    // Ends the loops of waitForMessage and updateFrame at their next test; set before the wait
    // below, which otherwise could last its full time.
    setReceiverStopRequested(true);
    ClientInterfaceThread *thread = networkCommandListThread;
    thread->signalQuit();
    if (thread->isCallingThread()) {
        // The receiver closes the connection itself (a time-out, an unexpected
        // message): it cannot wait for its own end, so it is deleted once its
        // body has returned.
        networkCommandListThread = nullptr;
        Shared::Platform::Thread::deleteWhenFinished(thread);
        return;
    }
    // The receiver may need this mutex to finish its pass, for instance in cacheCommandList.
    // Waiting with it held would block the very thread that is to end.
    lock.releaseLock();
    Chrono waited(true);
    while (waited.getMillis() <= receiverStopWaitMillis) {
        lock.relock();
        const bool done = networkCommandListThread == nullptr || !networkCommandListThread->getRunningStatus();
        lock.releaseLock();
        if (done) {
            break;
        }
        sleepMillis(1);
    }
    lock.relock();
    // Tested again, because the receiver may have closed the connection itself and cleared the
    // pointer while the lock was free.
    if (networkCommandListThread != nullptr) {
        thread = networkCommandListThread;
        networkCommandListThread = nullptr;
        // A receiver still in a pass after the wait deletes itself when it ends.
        Shared::Platform::Thread::deleteWhenFinished(thread);
    }
}

// ---- Waiting for messages ----

NetworkMessageType ClientInterface::waitForMessage(int waitMicroseconds) {
    // Each call has its own clock, so any message, even a ping, starts the ten seconds anew.
    Chrono waited(true);
    int64_t nextConnectionCheck = connectionCheckMillis;
    // The host's silence counts only from when this peer has played every
    // list it holds: a host that ran ahead, or ended its match, has nothing
    // more to say while a slow client still catches up.
    int64_t silentSince = 0;
    for (;;) {
        // A requested stop ends the wait without closing the connection, raising the quit flag or
        // telling the player anything.
        if (getReceiverStopRequested()) {
            return nmtInvalid;
        }
        const NetworkMessageType type = getNextMessageType(waitMicroseconds);
        if (type != nmtInvalid) {
            return type;
        }
        const int64_t millis = waited.getMillis();
        bool lost = getSocket() == nullptr;
        if (!lost && millis >= nextConnectionCheck) {
            nextConnectionCheck = millis + connectionCheckMillis;
            lost = !isConnected();
            // Moves the start of the silence forward while lists remain. If the last check that
            // finds one comes at 12000 ms, the host counts as silent only after 22000 ms.
            if (hasListsToPlay()) {
                silentSince = millis;
            }
        }
        // A host whose connection is found closed as its silence ends was
        // lost, not silent: a loaded machine can take the last check late.
        const bool silent = millis - silentSince > messageWaitMillis;
        if (!lost && silent) {
            lost = !isConnected();
        }
        if (lost) {
            // With a quit already requested the loss is no news, so the player gets no message.
            if (!getQuitRequested()) {
                DisplayErrorMessage(hostLossText());
                setQuitRequested(true);
            }
            close();
            return nmtInvalid;
        }
        if (silent) {
            // Noted before the close, so that hostLossText and hostEndResultKey name the silence
            // and not a plain loss.
            hostSilent = true;
            sendToEveryLanguage("TimeoutWaitingForMessage", "Timeout waiting for message.", true);
            sleepMillis(1);
            setQuitRequested(true);
            close();
            return nmtInvalid;
        }
    }
}

// Strictly later: with the newest list at 60 there is something to play while the match is at 40,
// and nothing once it has reached 60.
bool ClientInterface::hasListsToPlay() {
    MutexLocker lock(commandCacheMutex, CODE_AT_LINE);
    return cachedLastPendingFrameCount > currentFrameCount;
}

// Must run before a close, since each text goes out over the connection. Only the text in this
// player's own language is echoed locally, so the chat shows it once.
void ClientInterface::sendToEveryLanguage(const char *key, const std::string &english, bool reportLocal) {
    Lang &lang = Lang::getInstance();
    std::string localText;
    for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
        const std::string text = lang.hasString(key, language) ? lang.getString(key, language) : english;
        const bool local = lang.isLanguage(language);
        sendTextMessage(text, -1, local, language);
        if (local) {
            localText = text;
        }
    }
    if (reportLocal) {
        // localText stays empty when no language of the match is the local one; the English text
        // is reported then.
        DisplayErrorMessage(localText.empty() ? english : localText);
    }
}

// ---- Start synchronisation ----

bool ClientInterface::waitUntilReady(Shared::Util::Checksum *checksum) {
    // The flag is taken and cleared in one step under the lock. Its old value tells
    // handleServerReady whether to announce the joining player.
    bool serverReadyWasSet = false;
    {
        MutexLocker lock(flagsMutex, CODE_AT_LINE);
        serverReadyWasSet = serverReadyForJoin;
        serverReadyForJoin = false;
    }
    Chrono waited(true);
    // Carries 0 and not this player's sum: the comparison is made on this side, in
    // handleServerReady, against the host's value.
    NetworkMessageReady ownReady(0);
    sendMessage(&ownReady);
    uint32_t loadingStatus = 0;
    const Config &config = Config::getInstance();
    // The sleep at the end of the loop is skipped for discarded messages, so this cap is what
    // slows a long run of them. With a cap of 100, every hundredth pass sleeps; values below 1
    // count as 1.
    const int cap = std::max(1, config.getInt("NetworkClientLoopGameLoadingCap", "100"));
    const int capSleep = config.getInt("NetworkClientLoopGameLoadingCapSleepMillis", "10");
    int passes = 0;
    int64_t lastStatusShown = 0;
    for (;;) {
        if (++passes >= cap) {
            passes = 0;
            sleepMillis(static_cast<unsigned int>(std::max(0, capSleep)));
        }
        if (!isConnected()) {
            const std::string closed = takeCloseReason();
            DisplayErrorMessage(closed.empty() ? std::string("Error, Server has disconnected!") : closed);
            setQuitRequested(true);
            close();
            return false;
        }
        // The host's messages are read off this thread: one that comes
        // slowly is not there yet, and the loading screen goes on.
        HostMessage read;
        // Nothing there yet is treated as nmtInvalid, and that case holds the time limit and the
        // refresh of the loading screen.
        const bool taken = takeHostMessage(read);
        const NetworkMessageType type = taken ? read.type : nmtInvalid;
        if (taken && isDiscardedAtTheBarrier(type)) {
            takeDiscardedMessage(type, *read.message, read.received);
            // The continue skips the read request at the end of the loop. Without this one, no
            // further message would be asked for in this pass.
            readHostMessageSoon();
            continue;
        }
        switch (type) {
        case nmtReady:
            if (read.received) {
                // No read follows: the match's receiver reads on from here.
                handleServerReady(static_cast<const NetworkMessageReady &>(*read.message), checksum,
                                  serverReadyWasSet);
                // handleServerReady reports a refused start only through the quit flag, which is
                // therefore the result here.
                return !getQuitRequested();
            }
            break;
        case nmtLoadingStatus:
            if (read.received) {
                // Kept for later passes: the screen is redrawn from the last status received, not
                // only when a new one comes.
                loadingStatus = static_cast<const NetworkMessageLoadingStatus &>(*read.message).getStatus();
            }
            break;
        case nmtQuit:
            if (read.received) {
                DisplayErrorMessage(Lang::getInstance().getString("GameCancelledByUser"));
                setQuitRequested(true);
                close();
                return false;
            }
            break;
        case nmtCommandList:
            if (!read.received) {
                throw talvor_runtime_error("error retrieving nmtCommandList returned false!");
            }
            break;
        case nmtInvalid: {
            const int64_t millis = waited.getMillis();
            if (millis > readyWaitMillis) {
                sendToEveryLanguage("TimeoutWaitingForServer", "Timeout waiting for server", true);
                sleepMillis(1);
                setQuitRequested(true);
                close();
                return false;
            }
            // At most one redraw per 100 ms. As lastStatusShown begins at 0, the first comes after
            // 100 ms of waiting.
            if (millis - lastStatusShown >= loadingStatusRefreshMillis) {
                lastStatusShown = millis;
                showLoadingStatus(millis, loadingStatus);
                sleepMillis(0);
            }
            break;
        }
        default: {
            const std::string number = std::to_string(static_cast<int>(type));
            sendTextMessage("Unexpected network message: " + number, -1, true, "");
            DisplayErrorMessage(std::string(__FILE_NAME__) +
                                "::Zorvan::Game::ClientInterface::waitUntilReady Unexpected network message: " + number);
            sleepMillis(1);
            setQuitRequested(true);
            close();
            return false;
        }
        }
        readHostMessageSoon();
        // The wait runs on the thread that called it, so window events are handled in between;
        // without a display or a window there are none to handle.
        if (!Shared::Util::headlessMode && Shared::Platform::Window::getSDLWindow() != nullptr) {
            Shared::Platform::Window::handleEventKeepingQuit();
        }
        sleepMillis(10);
    }
}

// Names the players who are connected but not ready. With connected bits 0, 1 and 2 and ready bit
// 1, the names of players 0 and 2 are shown, parted by a comma; with nobody left to name, the wait
// is for the server.
void ClientInterface::showLoadingStatus(int64_t elapsedMillis, uint32_t status) {
    Lang &lang = Lang::getInstance();
    const GameSettings *settings = getGameSettings();
    std::string waiting;
    for (int index = 0; index < factionSlots; ++index) {
        const bool connected = (status & NetworkMessageLoadingStatus::connectedBit(index)) != 0;
        const bool ready = (status & NetworkMessageLoadingStatus::readyBit(index)) != 0;
        if (connected && !ready) {
            waiting += (waiting.empty() ? "" : ", ") + settings->getNetworkPlayerNameByPlayerIndex(index);
        }
    }
    if (waiting.empty()) {
        waiting = lang.getString("Server");
    }
    // The formats may come from a language file, so the placeholders are replaced as text and not
    // handed to printf, where a wrong placeholder would read an argument that is not there.
    const std::string progressFormat = lang.hasString("NetworkGameClientLoadStatus")
                                           ? lang.getString("NetworkGameClientLoadStatus")
                                           : "Waiting for network: %lld seconds elapsed (maximum wait time: %d seconds)";
    const std::string statusFormat =
        lang.hasString("NetworkGameStatusWaiting") ? lang.getString("NetworkGameStatusWaiting") : "Waiting for players: %s";
    // Whole seconds, rounded down: 12345 ms are shown as 12.
    std::string progress = substitutePlaceholder(progressFormat, "%lld", std::to_string(elapsedMillis / 1000));
    progress = substitutePlaceholder(progress, "%d", std::to_string(readyWaitShownSeconds));
    Logger::getInstance().add(progress, true, substitutePlaceholder(statusFormat, "%s", waiting));
}

// Decides how the start barrier ends. A differing checksum is reported and, with the consistency
// checks on, ends the connection; otherwise the join flags are cleared and the clock of the
// command lists starts.
void ClientInterface::handleServerReady(const NetworkMessageReady &ready, const Shared::Util::Checksum *checksum,
                                        bool serverReadyWasSet) {
    bool joining = false;
    {
        MutexLocker lock(flagsMutex, CODE_AT_LINE);
        joining = joiningGameInProgress;
    }
    const uint32_t own = checksum != nullptr ? checksum->getSum() : 0;
    // A player joining a running game is not compared. Without a checksum object the own sum is 0,
    // so only a host value of 0 matches.
    if (!joining && ready.getChecksum() != own) {
        Lang &lang = Lang::getInstance();
        // With the setting off, a difference is still sent to every player as text, but neither
        // the quit flag nor a close follows.
        const bool checks = Config::getInstance().getBool("NetworkConsistencyChecks");
        const std::string name = getHumanPlayerName(-1);
        for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
            // The space before the value is added only to a translated text; the English texts
            // passed in already end with one.
            const auto textOf = [&](const char *key, const std::string &english, const std::string &value) {
                return lang.hasString(key, language) ? lang.getString(key, language) + " " + value : english + value;
            };
            const std::string error = lang.hasString("CheckSumGameLoadError", language)
                                          ? lang.getString("CheckSumGameLoadError", language)
                                          : "Checksum error, you don't have the same data as the server";
            const std::string player = textOf("CheckSumGameLoadPlayer", "Player with error is: ", name);
            const std::string client = textOf("CheckSumGameLoadClient", "Client Checksum: ", std::to_string(own));
            const std::string server =
                textOf("CheckSumGameLoadServer", "Server Checksum: ", std::to_string(ready.getChecksum()));
            const bool local = lang.isLanguage(language);
            for (const std::string &text : {error, player, client, server}) {
                sendTextMessage(text, -1, local, language);
            }
            if (local && checks) {
                DisplayErrorMessage(error + "\n" + client + "\n" + server);
            }
        }
        if (checks) {
            sleepMillis(1);
            // Makes waitUntilReady return false.
            setQuitRequested(true);
            close();
        }
        return;
    }
    {
        MutexLocker lock(flagsMutex, CODE_AT_LINE);
        joiningGameInProgress = false;
        joinLaunchRequested = false;
    }
    // The host had already reported itself ready for the join, so the other players are told of
    // it; in the other case a short pause takes its place.
    if (serverReadyWasSet) {
        Lang &lang = Lang::getInstance();
        for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
            // Asked before each send, since the connection can end between two languages.
            if (!isConnected()) {
                break;
            }
            const std::string format = lang.hasString("JoinPlayerToCurrentGameLaunchDone", language)
                                           ? lang.getString("JoinPlayerToCurrentGameLaunchDone", language)
                                           : "Player: %s is joining the game now.";
            sendTextMessage(substitutePlaceholder(format, "%s", getHumanPlayerName(-1)), -1, false, language);
        }
        // Set only after the announcements, so whoever reads the flag finds them already made or
        // broken off by a lost connection.
        MutexLocker lock(flagsMutex, CODE_AT_LINE);
        joinResumed = true;
    } else {
        sleepMillis(120);
    }
    // Starts the resend clock of update(). Left at 0, it would hold back the regular resend until
    // a first list had gone out for another reason.
    lastCommandListSendTime = currentTime();
}

}}  // namespace Zorvan::Game
