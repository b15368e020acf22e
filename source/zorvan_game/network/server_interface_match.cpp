// The server's part of a running match: the start barrier, the key frames'
// command lists, the clients' orders and the relay of chat and markers.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>

#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "network/connection_slot.h"
#include "network/connection_slot_thread.h"
#include "network/network_message_command_list.h"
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
#include "network/server_interface.h"
#include "network/switch_setup_request.h"
#include "platform/common/chrono.h"
#include "platform/sdl/window.h"
#include "util/checksum.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = GameConstants::maxPlayers;
// The limit that waitUntilReady enforces, while the constant after it is only the figure shown to
// the players. The two have to describe the same span, or the text announces a wrong maximum.
const int64_t readyWaitMillis = GameNetworkInterface::readyWaitMillis;
const int readyWaitShownSeconds = GameNetworkInterface::readyWaitShownSeconds;
const int64_t loadingStatusRefreshMillis = 200;
const unsigned int disconnectQuitWaitMillis = 5;

// The caller passes its own function and line, so that the record points at the place of the error
// and not at this helper. The text goes in as an argument of the format, so percent signs in it do
// no harm.
void logError(const char *function, int line, const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__, function, line,
                             text.c_str());
}

// A language text, or the English one when the language lacks it (or holds
// only the lookup's "???" marker).
std::string languageTextOr(Lang &lang, const char *key, const std::string &english, const std::string &language = "") {
    if (!lang.hasString(key, language)) {
        return english;
    }
    const std::string text = lang.getString(key, language);
    return text.empty() || text[0] == '?' ? english : text;
}

// Whether a chat text or marker a client sent at the start barrier names the
// client itself; one that does not is logged and dropped.
bool acceptedFromSender(bool namesSender, NetworkMessageType type, int slotIndex) {
    if (!namesSender) {
        const std::string text = "Dropped a message of type " + std::to_string(static_cast<int>(type)) +
                                 " for another player sent on slot " + std::to_string(slotIndex);
        std::printf("%s\n", text.c_str());
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s\n", text.c_str());
    }
    // The check's result is handed back unchanged, which lets callers put this call last in a
    // condition: the log entry is then written only for a message that was really received.
    return namesSender;
}

}  // namespace

// ---- The periodic work ----

void ServerInterface::checkHandshakeTimeouts() {
    // The slots are deleted only on this thread, so their pointers stay
    // valid here without their locks (taking them would wait behind a pass).
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        ConnectionSlot *slot = getSlot(index, true);
        if (slot != nullptr) {
            slot->checkHandshakeTimeout();
        }
    }
}

void ServerInterface::gatherClientCommands() {
    // waitUntilReady sets this flag on entry; until then no client order is taken from the slots.
    if (!matchStarted) {
        return;
    }
    NetworkCommandSenderCheck::UnitLookup lookup;
    {
        MutexLocker lock(lookupMutex, CODE_AT_LINE);
        // Copied under its lock, so that the unit checks below run on the copy without holding
        // lookupMutex.
        lookup = unitLookup;
    }
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        std::vector<NetworkCommand> commands;
        ConnectionSlot *slot = nullptr;
        {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            slot = slots[index];
            if (slot == nullptr || !slot->isConnected()) {
                continue;
            }
            commands = slot->getPendingNetworkCommands(true);
        }
        if (commands.empty()) {
            continue;
        }
        // The slots are deleted on this thread alone, so the slot outlives its
        // lock here; the unit checks read the world, which is this thread's.
        // Added with the slot's lock let go: the requested orders' lock comes
        // before every slot's.
        for (const NetworkCommand &command : slot->keepOrdersTheUnitsAllow(commands, lookup)) {
            // Orders left over at shutdown are dropped: they have already been taken from the slot
            // and are not put back.
            if (serverExiting) {
                break;
            }
            // The orders are not applied here. They join the requested ones, from which
            // updateKeyframe fills the next key frame's list.
            addRequestedCommand(&command);
        }
    }
}

void ServerInterface::noteKeyFrameSentToSlots() {
    // The slots are deleted only on this thread (see checkHandshakeTimeouts).
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        ConnectionSlot *slot = getSlot(index, true);
        if (slot != nullptr) {
            slot->noteKeyFrameSent();
        }
    }
}

void ServerInterface::dispatchPendingMessages() {
    // Each slot's entries are taken (and its lists emptied) under its lock;
    // they are sent to the other players once it is let go, so that the
    // broadcast takes the slot mutexes in their order.
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        std::vector<NetworkChatEntry> texts;
        std::vector<NetworkMarkedCell> marks;
        std::vector<NetworkUnMarkedCell> unmarks;
        std::vector<NetworkMarkedCell> highlights;
        std::string slotLanguage;
        // The slot's own player index replaces this below, as it need not equal the slot's
        // position. The broadcasts use it to leave out the player the entry came from.
        int playerIndex = index;
        {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            if (slot == nullptr) {
                continue;
            }
            texts = slot->getChatTextList(true);
            marks = slot->getMarkedCellList(true);
            unmarks = slot->getUnMarkedCellList(true);
            highlights = slot->getHighlightedCellList(true);
            slotLanguage = slot->getLanguage();
            playerIndex = slot->getPlayerIndex();
        }
        // The try covers one slot's entries. If a broadcast throws, the rest of this slot's
        // entries are lost, since its lists were already emptied, but the next slots are still
        // served.
        try {
            for (const NetworkChatEntry &entry : texts) {
                // The host records every text for itself, whatever its target language; only the
                // relay depends on the language.
                addChatInfo(entry);
                // A text without a target goes to the others, and so does one aimed at the
                // sender's own language. With a sender whose slot is set to German, a text aimed
                // at French is recorded by the host and not relayed.
                if (entry.targetLanguage.empty() || entry.targetLanguage == slotLanguage) {
                    NetworkMessageText message(entry.text, entry.teamIndex, entry.playerIndex, entry.targetLanguage);
                    broadcastMessage(&message, playerIndex, -1);
                }
            }
            for (const NetworkMarkedCell &entry : marks) {
                addMarkedCell(entry);
                NetworkMessageMarkCell message(entry.targetPos, entry.factionIndex, entry.note, entry.playerIndex);
                broadcastMessage(&message, playerIndex, -1);
            }
            for (const NetworkUnMarkedCell &entry : unmarks) {
                addUnMarkedCell(entry);
                NetworkMessageUnMarkCell message(entry.targetPos, entry.factionIndex);
                broadcastMessage(&message, playerIndex, -1);
            }
            for (const NetworkMarkedCell &entry : highlights) {
                addHighlightedCell(entry);
                NetworkMessageHighlightCell message(entry.targetPos, entry.factionIndex);
                broadcastMessage(&message, playerIndex, -1);
            }
        } catch (const std::exception &error) {
            logError(__FUNCTION__, __LINE__, error.what());
        }
    }
}

// Gives the admin role to the first connected client once the present admin is no longer
// connected. The role is known by session key, and a value of zero or less means that there is no
// role to hand over.
void ServerInterface::handOverAdmin() {
    GameSettings *settings = getGameSettings();
    if (!matchStarted || settings->getMasterserver_admin() <= 0) {
        return;
    }
    // The lowest connected slot is only a candidate, so the loop goes on after finding it. With
    // slots 1 and 3 connected and the admin on slot 3, the candidate is 1, but the match at 3
    // returns with nothing changed.
    int firstConnected = -1;
    for (int index = 0; index < slotCount; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot == nullptr || !slot->isConnected()) {
            continue;
        }
        if (firstConnected < 0) {
            firstConnected = index;
        }
        if (slot->getSessionKey() == settings->getMasterserver_admin()) {
            return;
        }
    }
    if (firstConnected < 0) {
        return;
    }
    std::printf("Switching masterserver admin to slot#%d...\n", firstConnected);
    // Read under the slot's lock, acted on after it: the text's broadcast
    // takes the slot mutexes in their order and the settings' lock comes
    // before every slot's.
    std::string name;
    int sessionKey = 0;
    int adminPlayerIndex = -1;
    {
        MutexLocker lock(slotMutexes[firstConnected], CODE_AT_LINE);
        ConnectionSlot *slot = slots[firstConnected];
        // The slot's lock was let go after the search, so the entry is checked again before it is
        // read.
        if (slot == nullptr) {
            return;
        }
        name = slot->getName();
        sessionKey = slot->getSessionKey();
        adminPlayerIndex = slot->getPlayerIndex();
    }
    sendTextMessage("Switching player to admin mode: " + name, -1, true, "");
    {
        // Key and player index are set under one lock, so that another holder of it does not see
        // the new key with the old index.
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        settings->setMasterserver_admin(sessionKey);
        settings->setMasterserver_admin_factionIndex(adminPlayerIndex);
    }
    // Sent after the change and with the lock let go, so that the clients receive the settings
    // that already name the new admin.
    broadcastGameSetup(settings, false);
}

// ---- Key frames ----

void ServerInterface::updateKeyframe(int frameCount) {
    currentFrameCount = frameCount;
    // The same list object serves every key frame; restart() has to come before the checksums and
    // commands of this frame are put in.
    NetworkMessageCommandList &list = keyFrameList;
    list.restart(frameCount);
    for (int index = 0; index < slotCount; ++index) {
        // The server's own checksum for every faction index travels with the list, also in a frame
        // that carries no command.
        list.setFactionCRC(index, getLocalFactionCRC(index));
    }
    std::size_t left = 0;
    {
        MutexLocker lock(serverAccessMutex, CODE_AT_LINE);
        // In the order asked, as a match without peers applies them: two
        // orders for one unit in one key frame end with the later one.
        std::size_t taken = 0;
        // Stops at the first command the list refuses instead of trying later ones, which would
        // change the order. With five requests and room for three, three move on and two stay for
        // the next key frame.
        while (taken < requestedCommands.size() && list.addCommand(&requestedCommands[taken])) {
            // The server keeps the very commands it sends, in the same order, so that its own
            // pending list matches what the clients receive.
            pendingCommands.push_back(requestedCommands[taken]);
            ++taken;
        }
        requestedCommands.erase(requestedCommands.begin(),
                                requestedCommands.begin() + static_cast<std::ptrdiff_t>(taken));
        // Noted while the lock is held, because the warning below is sent after it is let go and
        // the list may have grown by then.
        left = requestedCommands.size();
    }
    noteKeyFrameSentToSlots();
    if (left > 0) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] WARNING / ERROR, requestedCommands.size() = %d\n", __FILE__,
                                 __FUNCTION__, __LINE__, static_cast<int>(left));
        sendTextMessage("may go out of synch: server requestedCommands.size() = " + std::to_string(left), -1, true,
                        "");
    }
    // Paused for a lagging client, an empty key frame goes out only now
    // and then.
    if (list.getCommandCount() == 0 && autoPausedForLag && lastCommandListTimer.isStarted() &&
        lastCommandListTimer.getMillis() < pausedKeyframeMillis) {
        // The timer is left running here, so the quiet time adds up over several skipped frames
        // until pausedKeyframeMillis is reached. A frame with commands, or the first one, when the
        // timer has not been started, is never held back.
        return;
    }
    if (lastCommandListTimer.isStarted()) {
        lastCommandListTimer.stop();
    }
    lastCommandListTimer.reset();
    // Measures the time since the last list that was really broadcast, which the test above relies
    // on.
    lastCommandListTimer.start();
    // The sender is the server itself, so no player is left out, and no slot lock is held at this
    // point.
    broadcastMessage(&list, -1, -1);
}

void ServerInterface::disconnectPlayerSlot(int playerIndex) {
    // The index goes straight into slotMutexes and slots, so it has to be in range before the
    // first lock is taken.
    if (playerIndex < 0 || playerIndex >= slotCount) {
        return;
    }
    // The quit goes out under the slot's lock; the close waits for the
    // slot's worker to end its pass, and that pass may close the slot itself
    // (its player left as the quit arrived), which takes every slot mutex for
    // the listener's backlog, or relay through a broadcast: so the close runs
    // with the lock let go. The slot stays, slots are deleted only on this
    // thread; a switch moves the object with its player.
    ConnectionSlot *slot = nullptr;
    {
        MutexLocker lock(slotMutexes[playerIndex], CODE_AT_LINE);
        slot = slots[playerIndex];
        if (slot == nullptr || !slot->isConnected()) {
            return;
        }
        NetworkMessageQuit quit;
        slot->sendMessage(&quit);
    }
    // Gives the quit message a moment to go out before the connection is closed.
    sleepMillis(disconnectQuitWaitMillis);
    slot->close();
}

// ---- The start barrier ----

bool ServerInterface::shouldDiscardNetworkMessage(NetworkMessageType type, ConnectionSlot *slot,
                                                  int lockedSlotIndex, const SenderIdentity &identity) {
    // Deals with the messages that may arrive while the match is still loading. True means that
    // the message was taken off the connection, whether it was used, ignored or refused; false
    // means that it is still unread and the caller has to handle it.
    if (slot == nullptr) {
        return false;
    }
    const int sender = slot->getPlayerIndex();
    // Even the types whose content is not wanted are received into a message of their own kind:
    // their bytes have to leave the stream, or the next read would start in the middle of an old
    // record.
    switch (type) {
    case nmtIntro: {
        NetworkMessageIntro message;
        slot->receiveMessage(&message);
        return true;
    }
    case nmtPing: {
        NetworkMessagePing message;
        // A ping counts only if it was read completely, but the type is reported as handled in
        // either case.
        if (slot->receiveMessage(&message)) {
            setLastPing(message);
        }
        return true;
    }
    case nmtLaunch: {
        NetworkMessageLaunch message;
        slot->receiveMessage(&message, type);
        return true;
    }
    case nmtText: {
        NetworkMessageText message;
        // The order of the two conditions matters: the player index may be checked against the
        // sender's identity only after the message has been read. A refused text is still
        // consumed, so the case returns true.
        if (slot->receiveMessage(&message) &&
            acceptedFromSender(identity.mayChatAs(message.getPlayerIndex()), type, sender)) {
            addChatInfo(NetworkChatEntry(message.getText(), message.getTeamIndex(), message.getPlayerIndex(),
                                         message.getTargetLanguage()));
            NetworkMessageText relayed(message.getText(), message.getTeamIndex(), message.getPlayerIndex(),
                                       message.getTargetLanguage());
            // The sender is left out of the relay, and the index of a slot whose lock the caller
            // holds is passed along, so that the broadcast can take it into account when it locks
            // the slots.
            broadcastMessage(&relayed, sender, lockedSlotIndex);
        }
        return true;
    }
    case nmtSynchNetworkGameData: {
        NetworkMessageSynchNetworkGameData message;
        slot->receiveMessage(&message);
        return true;
    }
    case nmtSynchNetworkGameDataStatus: {
        NetworkMessageSynchNetworkGameDataStatus message;
        slot->receiveMessage(&message);
        return true;
    }
    case nmtSynchNetworkGameDataFileCRCCheck: {
        NetworkMessageSynchNetworkGameDataFileCRCCheck message;
        slot->receiveMessage(&message);
        return true;
    }
    case nmtSynchNetworkGameDataFileGet: {
        NetworkMessageSynchNetworkGameDataFileGet message;
        slot->receiveMessage(&message);
        return true;
    }
    case nmtSwitchSetupRequest: {
        SwitchSetupRequest message;
        slot->receiveMessage(&message);
        return true;
    }
    case nmtPlayerIndexMessage: {
        // The zero is only a starting value; receiving fills the message.
        PlayerIndexMessage message(0);
        slot->receiveMessage(&message);
        return true;
    }
    case nmtMarkCell: {
        NetworkMessageMarkCell message;
        // A marker names both a player and a faction, and both have to fit the sender. The two
        // cell messages below carry no player index, so there the faction alone is checked.
        if (slot->receiveMessage(&message) &&
            acceptedFromSender(identity.mayMarkAs(message.getPlayerIndex(), message.getFactionIndex()), type, sender)) {
            addMarkedCell(makeNetworkMarkedCell(message.getTarget(), message.getFactionIndex(), message.getText(),
                                                message.getPlayerIndex()));
            NetworkMessageMarkCell relayed(message.getTarget(), message.getFactionIndex(), message.getText(),
                                           message.getPlayerIndex());
            broadcastMessage(&relayed, sender, lockedSlotIndex);
        }
        return true;
    }
    case nmtUnMarkCell: {
        NetworkMessageUnMarkCell message;
        if (slot->receiveMessage(&message) &&
            acceptedFromSender(identity.mayChangeCellsOf(message.getFactionIndex()), type, sender)) {
            NetworkUnMarkedCell cell;
            cell.targetPos = message.getTarget();
            cell.factionIndex = message.getFactionIndex();
            addUnMarkedCell(cell);
            NetworkMessageUnMarkCell relayed(message.getTarget(), message.getFactionIndex());
            broadcastMessage(&relayed, sender, lockedSlotIndex);
        }
        return true;
    }
    case nmtHighlightCell: {
        NetworkMessageHighlightCell message;
        if (slot->receiveMessage(&message) &&
            acceptedFromSender(identity.mayChangeCellsOf(message.getFactionIndex()), type, sender)) {
            // A highlight carries just a position and a faction, so the note "none" and the player
            // index -1 fill the fields that the shared cell type has besides.
            addHighlightedCell(makeNetworkMarkedCell(message.getTarget(), message.getFactionIndex(), "none", -1));
            NetworkMessageHighlightCell relayed(message.getTarget(), message.getFactionIndex());
            broadcastMessage(&relayed, sender, lockedSlotIndex);
        }
        return true;
    }
    default:
        return false;
    }
}

// Holds the host until every connected client has reported ready, then sends each of them the
// host's own ready message with its checksum. Time-out, cancelling, shutdown, an unexpected
// message or an error in that sending gives false and requests a quit; only a true result sets
// matchStartTime.
bool ServerInterface::waitUntilReady(Shared::Util::Checksum *checksum) {
    // Set before the waiting begins, not after it, so gatherClientCommands and handOverAdmin count
    // the match as started while clients are still loading.
    matchStarted = true;
    Chrono waited(true);
    Logger &logger = Logger::getInstance();
    const Config &config = Config::getInstance();
    if (config.getBool("EnableGameServerLoadCancel", "false")) {
        logger.setCancelLoadingEnabled(true);
    }
    // With a cap of 10 the thread sleeps on every tenth pass; a configured value below 1 acts as
    // 1.
    const int cap = std::max(1, config.getInt("NetworkServerLoopGameLoadingCap", "10"));
    // A negative value has to be raised to zero, because the cast to unsigned below would turn -1
    // into a sleep of many days.
    const int capSleep = std::max(0, config.getInt("NetworkServerLoopGameLoadingCapSleepMillis", "10"));
    int passes = 0;
    int64_t lastRefresh = 0;
    bool allReady = false;
    while (!serverExiting && !allReady && !logger.isCancelRequested()) {
        // The slots' workers relay what their players say at the barrier; a
        // text that met another worker's broadcast waits in the queue, which
        // nothing else drains before the match's first update.
        processBroadCastMessageQueue();
        if (++passes >= cap) {
            passes = 0;
            sleepMillis(static_cast<unsigned int>(capSleep));
        }
        std::string waiting;
        // Assumed true until a connected client proves otherwise. With no client connected it
        // stays true, and the barrier opens on the first pass.
        allReady = true;
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            // A client that drops its connection while loading no longer holds the others up.
            if (slot == nullptr || !slot->isConnected() || slot->isReady()) {
                continue;
            }
            // The slot's worker reads its messages; this thread only takes
            // what it found, so that a peer whose record comes slowly holds
            // its own slot alone.
            const ConnectionSlot::StartBarrierOutcome outcome = slot->takeStartBarrierOutcome();
            if (outcome.unexpectedType != nmtInvalid) {
                const std::string text =
                    "Unexpected network message: " + std::to_string(static_cast<int>(outcome.unexpectedType));
                // The text is broadcast over all slots, which takes their mutexes in order, so
                // this slot's lock must be let go first.
                lock.releaseLock();
                sendTextMessage(text, -1, true, "");
                // The logger is shared by the whole program; a cancel request left standing would
                // also end a later wait.
                logger.setCancelRequested(false);
                setQuitRequested(true);
                DisplayErrorMessage(text);
                return false;
            }
            if (outcome.ready) {
                // The slot is skipped from the next pass on. This pass still lists it as waiting
                // and clears allReady below, so the barrier opens one pass after the last client
                // is marked ready.
                slot->markReadyForMatch();
                slot->setSocketReadMode(true);
            } else if (!slot->hasOpenSlotEvent() && slot->hasDataToRead()) {
                handSlotEvent(slot, index, SlotEvent::startBarrierRead, true);
            }
            waiting += (waiting.empty() ? "" : ", ") + slot->getName();
            allReady = false;
        }
        if (!allReady) {
            const int64_t millis = waited.getMillis();
            // Checked only while someone is missing, so a client that becomes ready just in time
            // is not turned away by the clock.
            if (millis > readyWaitMillis) {
                logger.setCancelRequested(false);
                setQuitRequested(true);
                sendToEveryLanguage("TimeoutWaitingForClients", "Timeout waiting for clients.");
                return false;
            }
            // Limits the screen update and the status messages to the clients: after a refresh at
            // 1000 ms the next one comes at 1201 ms at the earliest.
            if (millis - lastRefresh > loadingStatusRefreshMillis) {
                lastRefresh = millis;
                refreshLoadingStatus(millis, waiting);
            }
        }
        // The loop keeps this thread busy, so the window's events are handled here; a headless
        // server or one without a window skips this.
        if (!Shared::Util::headlessMode && Shared::Platform::Window::getSDLWindow() != nullptr) {
            Shared::Platform::Window::handleEventKeepingQuit();
        }
    }
    // A last drain for texts that were queued during the final pass.
    processBroadCastMessageQueue();
    // Has to be tested before the result of the loop is believed: a shutdown cuts the slot scan
    // short, and allReady may then be true although some clients were not looked at.
    if (serverExiting) {
        setQuitRequested(true);
        return false;
    }
    // A cancel that arrives in the same pass in which the last client becomes ready still wins
    // over the start.
    if (logger.isCancelRequested()) {
        setQuitRequested(true);
        sendToEveryLanguage("GameCancelledByUser", "Game cancelled by user.");
        // The clients are told the reason first, and the game is quit only afterwards.
        quitGame(true);
        logger.setCancelRequested(false);
        return false;
    }
    try {
        // Without a checksum object the clients are sent 0.
        NetworkMessageReady hostReady(checksum != nullptr ? checksum->getSum() : 0);
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            if (slot != nullptr && slot->isConnected()) {
                slot->sendMessage(&hostReady);
                slot->setSocketReadMode(true);
                // A client's lag counts from the start of the match until
                // its first command list arrives.
                slot->setLastCommandListTime(currentTime());
            }
        }
    } catch (const std::exception &error) {
        logError(__FUNCTION__, __LINE__, error.what());
        setQuitRequested(true);
        DisplayErrorMessage(error.what());
        return false;
    }
    // Reached only if no send threw, so a failed start leaves the time as it was.
    matchStartTime = currentTime();
    return true;
}

void ServerInterface::refreshLoadingStatus(int64_t elapsedMillis, const std::string &waiting) {
    Lang &lang = Lang::getInstance();
    std::string progress = languageTextOr(lang, "NetworkGameServerLoadStatus",
                                          "Waiting for network: %lld seconds elapsed (maximum wait time: %d seconds)");
    // The numbers are put in by text replacement and not by a printf call, so the format of a
    // translation is never matched against arguments. The division drops the fraction: 12999 ms is
    // shown as 12.
    progress = substitutePlaceholder(progress, "%lld", std::to_string(elapsedMillis / 1000));
    progress = substitutePlaceholder(progress, "%d", std::to_string(readyWaitShownSeconds));
    const std::string status =
        substitutePlaceholder(languageTextOr(lang, "NetworkGameStatusWaiting", "Waiting for players: %s"), "%s", waiting);
    Logger::getInstance().add(progress, true, status);
    // Each connected slot adds a connected bit and, once it is ready, a ready bit. A slot that is
    // connected but not ready sets only the first, and an empty one sets neither.
    uint32_t bits = 0;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot != nullptr && slot->isConnected()) {
            bits |= NetworkMessageLoadingStatus::connectedBit(index);
            bits |= slot->isReady() ? NetworkMessageLoadingStatus::readyBit(index) : 0u;
        }
    }
    NetworkMessageLoadingStatus message(bits);
    // A second loop is needed because every client gets the state of all slots, which is complete
    // only after the first one has ended.
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        // A client that has not been greeted yet already appears in the bits but is not sent the
        // message.
        if (slot != nullptr && slot->isConnected() && slot->isGreeted()) {
            slot->sendMessage(&message);
        }
    }
    sleepMillis(0);
}

// Sends one text for each language among the network players, translated where the key exists and
// in English otherwise, each aimed at the players of that language.
void ServerInterface::sendToEveryLanguage(const char *key, const std::string &english) {
    Lang &lang = Lang::getInstance();
    for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
        const std::string text = lang.hasString(key, language) ? lang.getString(key, language) : english;
        // True only for the host's own language, so the host shows the text, and the error message
        // after it, in that language and not once for every translation sent.
        const bool local = lang.isLanguage(language);
        sendTextMessage(text, -1, local, language);
        if (local) {
            DisplayErrorMessage(text);
        }
    }
}

}}  // namespace Zorvan::Game
