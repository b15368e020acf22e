// Broadcasting to the slots, the two deferred queues, and the texts and
// markers the host sends.
#include <exception>

#include "network/connection_slot.h"
#include "network/host_log.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_quit.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/server_interface.h"

using Shared::Platform::MutexLocker;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = GameConstants::maxPlayers;

}  // namespace

// ---- Broadcasting ----

void ServerInterface::sendToSlot(int index, NetworkMessage *message, int excludedSlotIndex, int lockedSlotIndex) {
    // A null mutex stands for the slot the caller has already locked. With lockedSlotIndex 2,
    // index 2 goes without a lock of its own and every other index takes its mutex; -1 matches no
    // slot, so each is locked.
    MutexLocker lock(index == lockedSlotIndex ? nullptr : slotMutexes[index], CODE_AT_LINE);
    ConnectionSlot *slot = slots[index];
    if (slot == nullptr) {
        return;
    }
    // Clients that have not been greeted get no broadcasts. An excluded slot misses only the
    // message; the check below still applies to it.
    if (index != excludedSlotIndex && slot->isConnected() && slot->isGreeted()) {
        slot->sendMessage(message);
    }
    // Checked after the send, so a connection lost during it is noticed at once. In the lobby, or
    // while joining is allowed, an unconnected slot is an open place and stays.
    if (matchStarted && !allowInGameJoin && !slot->isConnected()) {
        // Removed by the next update: the removal takes the server's lock,
        // which must never be waited for with a slot mutex held.
        slot->markForRemoval();
    }
}

void ServerInterface::broadcastMessage(NetworkMessage *message, int excludedSlotIndex, int lockedSlotIndex) {
    {
        // Decides under the flag's lock whether a text must wait for a broadcast in progress.
        // Other message types go out at once even then. The caller keeps ownership of the message
        // in either case.
        MutexLocker lock(broadcastInProgressMutex, CODE_AT_LINE);
        const NetworkMessageText *text = dynamic_cast<const NetworkMessageText *>(message);
        if (broadcastInProgress && text != nullptr) {
            // Let go before the queue's mutex is taken, so the two are not held together here.
            lock.releaseLock();
            // The caller's message may be a local variable, as in sendTextMessage, and would be
            // gone by the time the queue is drained. The copy belongs to the queue, and the
            // excluded slot is stored with it.
            NetworkMessage *copy = new NetworkMessageText(text->getText(), text->getTeamIndex(),
                                                          text->getPlayerIndex(), text->getTargetLanguage());
            MutexLocker queueLock(broadcastMessageQueueMutex, CODE_AT_LINE);
            broadcastMessageQueue.emplace_back(copy, excludedSlotIndex);
            return;
        }
        broadcastInProgress = true;
    }
    try {
        // The exit flag is read again for each slot, so a server being destroyed stops sending
        // partway. An exception also ends the loop: if slot 3 throws, slots 4 and up do not get
        // this message.
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            sendToSlot(index, message, excludedSlotIndex, lockedSlotIndex);
        }
    } catch (const std::exception &error) {
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
        {
            // Cleared before the error text is sent, because sendTextMessage comes back into this
            // method and would otherwise find the flag set and queue the text.
            MutexLocker lock(broadcastInProgressMutex, CODE_AT_LINE);
            broadcastInProgress = false;
        }
        // The locked slot is passed on, since the caller still holds that mutex. The text is
        // echoed so that the host sees the error too.
        sendTextMessage(error.what(), -1, true, "", lockedSlotIndex);
        return;
    }
    MutexLocker lock(broadcastInProgressMutex, CODE_AT_LINE);
    broadcastInProgress = false;
}

void ServerInterface::broadcastMessageToConnectedClients(NetworkMessage *message, int excludedSlotIndex) {
    // Unlike broadcastMessage, this neither defers texts nor marks lost slots, and it shows an
    // error on the host instead of sending it as chat. It locks every slot itself, so the caller
    // must hold no slot mutex.
    try {
        for (int index = 0; index < slotCount && !serverExiting; ++index) {
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            ConnectionSlot *slot = slots[index];
            if (index != excludedSlotIndex && slot != nullptr && slot->isConnected() && slot->isGreeted()) {
                slot->sendMessage(message);
            }
        }
    } catch (const std::exception &error) {
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
        DisplayErrorMessage(error.what());
    }
}

void ServerInterface::queueBroadcastMessage(NetworkMessage *message, int excludedSlotIndex) {
    // The queue takes ownership: the message must come from new and must not be used by the caller
    // afterwards. It is deleted once processed, or by the destructor if no update gets to it.
    MutexLocker lock(broadcastMessageQueueMutex, CODE_AT_LINE);
    broadcastMessageQueue.emplace_back(message, excludedSlotIndex);
}

std::size_t ServerInterface::getBroadcastQueueLength() {
    MutexLocker lock(broadcastMessageQueueMutex, CODE_AT_LINE);
    return broadcastMessageQueue.size();
}

void ServerInterface::processBroadCastMessageQueue() {
    // A snapshot, taken out under the lock: a text that another thread's
    // broadcast sends back to the queue meanwhile waits for the next update
    // instead of being met again in this drain.
    std::vector<std::pair<NetworkMessage *, int>> snapshot;
    {
        MutexLocker lock(broadcastMessageQueueMutex, CODE_AT_LINE);
        snapshot.swap(broadcastMessageQueue);
    }
    for (auto &entry : snapshot) {
        // Called with the queue unlocked, because broadcastMessage locks the same mutex when it
        // puts a text back. The -1 says that this thread holds no slot mutex.
        broadcastMessage(entry.first, entry.second, -1);
        // Right even for a text that was deferred again, as the queue then holds a fresh copy and
        // not this object.
        delete entry.first;
    }
}

void ServerInterface::queueTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                       const std::string &targetLanguage) {
    QueuedTextMessage queued;
    queued.text = text;
    queued.teamIndex = teamIndex;
    queued.echoLocal = echoLocal;
    queued.targetLanguage = targetLanguage;
    // The entry is filled in before the lock is taken, which keeps the locked part to the push
    // alone.
    MutexLocker lock(textMessageQueueMutex, CODE_AT_LINE);
    textMessageQueue.push_back(queued);
}

void ServerInterface::processTextMessageQueue() {
    std::vector<QueuedTextMessage> snapshot;
    {
        // Released before the sending starts, so no slot mutex is waited for while this one is
        // held, and texts queued meanwhile go out with the next update.
        MutexLocker lock(textMessageQueueMutex, CODE_AT_LINE);
        snapshot.swap(textMessageQueue);
    }
    for (const QueuedTextMessage &queued : snapshot) {
        sendTextMessage(queued.text, queued.teamIndex, queued.echoLocal, queued.targetLanguage);
    }
}

void ServerInterface::sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                      const std::string &targetLanguage) {
    // For callers that hold no slot mutex; a caller holding one must use the longer form and name
    // it.
    sendTextMessage(text, teamIndex, echoLocal, targetLanguage, -1);
}

void ServerInterface::sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                      const std::string &targetLanguage, int lockedSlotIndex) {
    NetworkMessageText message(text, teamIndex, getPlayerIndex(), targetLanguage);
    // The local message may be passed by address, because broadcastMessage either sends it before
    // returning or queues a copy.
    broadcastMessage(&message, -1, lockedSlotIndex);
    if (echoLocal) {
        // Broadcasts reach only the clients in the slots, so the host's own chat is filled here.
        // The entry takes the message's player index, so both sides show the same sender, and it
        // appears at once even if the broadcast was deferred.
        addChatInfo(NetworkChatEntry(text, teamIndex, message.getPlayerIndex(), targetLanguage));
    }
}

void ServerInterface::sendRefusedPeerText(const std::string &text, int lockedSlotIndex) {
    NetworkMessageText message(text, -1, -1, "");
    broadcastMessage(&message, -1, lockedSlotIndex);
    // There is no echo flag here: the host always gets the entry, with the same -1 for team and
    // player as the clients.
    addChatInfo(NetworkChatEntry(text, -1, -1, ""));
}

void ServerInterface::sendDroppedNotice(int playerIndex, const std::string &reason) {
    // An index outside the table is ignored, where checkPlayerIndex would throw.
    if (playerIndex < 0 || playerIndex >= slotCount) {
        return;
    }
    MutexLocker lock(slotMutexes[playerIndex], CODE_AT_LINE);
    ConnectionSlot *slot = slots[playerIndex];
    // Being connected is enough; isGreeted is not asked, so a client dropped during the handshake
    // is told as well.
    if (slot != nullptr && slot->isConnected()) {
        // The special team index sets this apart from ordinary chat. It goes straight to the one
        // slot, past the broadcast flag and the queue.
        NetworkMessageText notice(reason, NetworkMessageText::droppedNoticeTeamIndex, getPlayerIndex(), "");
        slot->sendMessage(&notice);
    }
}

void ServerInterface::quitGame(bool) {
    // Only tells the clients; no slot is closed here, and the argument makes no difference.
    NetworkMessageQuit message;
    broadcastMessage(&message, -1, -1);
}

void ServerInterface::sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                          const std::string &note, int playerIndex) {
    // Nobody is excluded, so the player who set the marker gets it back too if connected. The
    // host's own markers are not touched here.
    NetworkMessageMarkCell message(targetPos, factionIndex, note, playerIndex);
    broadcastMessage(&message, -1, -1);
}

void ServerInterface::sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    // As with the other marker messages, this is no text, so it is sent at once even while another
    // broadcast runs.
    NetworkMessageUnMarkCell message(targetPos, factionIndex);
    broadcastMessage(&message, -1, -1);
}

void ServerInterface::sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) {
    NetworkMessageHighlightCell message(targetPos, factionIndex);
    // The last -1 makes sendToSlot lock each slot in turn, so the caller must hold no slot mutex.
    broadcastMessage(&message, -1, -1);
}

}}  // namespace Zorvan::Game
