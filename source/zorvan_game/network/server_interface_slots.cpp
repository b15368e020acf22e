// The slot table: adding, removing and switching slots, the listener's
// backlog, and the lookups over every slot.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/host_log.h"
#include "network/network_text_format.h"
#include "network/player_index_message.h"
#include "network/server_interface.h"

using Shared::Platform::MutexLocker;

namespace Zorvan { namespace Game {

namespace {

// Keeps the table of player slots and the listener in step with each other. Adding, removing or
// switching a slot changes the table under locks and then calls updateListenerBacklog, which
// recounts the slots without a client and listens for that many. Each entry has its own mutex, and
// a method here that takes both kinds of lock takes serverAccessMutex before a slot's mutex. The
// lookups lock one slot at a time, so their answer is no snapshot of the whole table. Their loops
// also stop once serverExiting is set, so a count or search made during shutdown may cover only
// part of it.
const int slotCount = GameConstants::maxPlayers;

}  // namespace

// ---- Slots ----

bool ServerInterface::isClientConnected(int playerIndex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::isClientConnected");
    MutexLocker lock(slotMutexes[playerIndex], CODE_AT_LINE);
    return slots[playerIndex] != nullptr && slots[playerIndex]->isConnected();
}

ConnectionSlot *ServerInterface::getSlot(int playerIndex, bool lockMutex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::getSlot");
    // Pass false for lockMutex only when this slot's mutex is already held; the locker then gets a
    // null pointer in its place. The lock covers the read alone, so it does not keep the returned
    // slot from being removed afterwards.
    MutexLocker lock(lockMutex ? slotMutexes[playerIndex] : nullptr, CODE_AT_LINE);
    return slots[playerIndex];
}

void ServerInterface::addSlot(int playerIndex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::addSlot");
    // The file transfers serve players only: the listener opens with the
    // first slot, before any slot's thread can ask for it. So does the file
    // server whose port every greeting names: a joining player who lacks the
    // map, tileset or tech tree fetches it from there while in the lobby.
    if (!fileServerStarted) {
        // The flag is set before the two starts, so later calls skip them: the servers are started
        // by the first slot added, not once per slot.
        fileServerStarted = true;
        startFileServer();
        startJoinFileServer();
    }
    ConnectionSlot *old = nullptr;
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        // The admin socket is opened here only while it has no valid handle. A failure to listen
        // is logged and the slot is still added.
        if (adminSocket != nullptr && !adminSocket->isHandleValid()) {
            try {
                adminSocket->listen(5);
            } catch (const std::exception &error) {
                logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
            }
        }
        // The port can be unbound by now, and updateListenerBacklog does nothing for an unbound
        // port when no slot is open, so it is bound before the new slot goes in.
        if (!serverSocket.isPortBound()) {
            serverSocket.bind(serverSocket.getBindPort());
        }
        MutexLocker lock(slotMutexes[playerIndex], CODE_AT_LINE);
        // Adding at an index in use replaces the slot there, without the disconnect notices
        // removeSlot sends. The old slot leaves the table under the lock and is deleted after both
        // locks are released.
        old = slots[playerIndex];
        slots[playerIndex] = new ConnectionSlot(this, playerIndex);
    }
    delete old;
    updateListenerBacklog();
}

// Works in three stages: take the slot out of the table under the locks, close and delete it
// without the locks taken here, then queue the notices. lockedSlotIndex names the slot whose mutex
// the caller already holds, so that it is not taken again; removeMarkedSlots passes -1 for none.
void ServerInterface::removeSlot(int playerIndex, int lockedSlotIndex) {
    checkPlayerIndex(playerIndex, "Zorvan::Game::ServerInterface::removeSlot");
    ConnectionSlot *slot = nullptr;
    std::vector<QueuedTextMessage> notices;
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        MutexLocker lock(lockedSlotIndex == playerIndex ? nullptr : slotMutexes[playerIndex], CODE_AT_LINE);
        slot = slots[playerIndex];
        // Only a slot with a connect time above 0 is announced; one without goes silently. The
        // texts are made here because they need the player's name, which is gone once the slot is
        // deleted.
        if (slot != nullptr && slot->getConnectedTime() > 0) {
            Lang &lang = Lang::getInstance();
            for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
                const std::string text = lang.hasString("PlayerDisconnected", language)
                                             ? lang.getString("PlayerDisconnected", language)
                                             : std::string("Player %s, disconnected from the game.");
                QueuedTextMessage notice;
                notice.text = substitutePlaceholder(text, "%s", slot->getName());
                // One notice is queued per language among the players, and the local echo is set
                // only where the language is the host's, so the host does not see the same news
                // once for each.
                notice.echoLocal = lang.isLanguage(language);
                notice.targetLanguage = language;
                notices.push_back(notice);
            }
        }
        slots[playerIndex] = nullptr;
    }
    if (slot != nullptr) {
        slot->close();
        delete slot;
    }
    updateListenerBacklog();
    for (const QueuedTextMessage &notice : notices) {
        queueTextMessage(notice.text, -1, notice.echoLocal, notice.targetLanguage);
    }
}

bool ServerInterface::switchSlot(int fromPlayerIndex, int toPlayerIndex) {
    checkPlayerIndex(fromPlayerIndex, "Zorvan::Game::ServerInterface::switchSlot", "fromPlayerIndex");
    checkPlayerIndex(toPlayerIndex, "Zorvan::Game::ServerInterface::switchSlot", "toPlayerIndex");
    if (fromPlayerIndex == toPlayerIndex) {
        return false;
    }
    {
        MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
        // The lower index is locked first whatever the direction: a switch from 5 to 2 and one
        // from 2 to 5 both take 2 and then 5, so neither can hold the mutex the other waits for.
        MutexLocker firstLock(slotMutexes[std::min(fromPlayerIndex, toPlayerIndex)], CODE_AT_LINE);
        MutexLocker secondLock(slotMutexes[std::max(fromPlayerIndex, toPlayerIndex)], CODE_AT_LINE);
        ConnectionSlot *from = slots[fromPlayerIndex];
        ConnectionSlot *to = slots[toPlayerIndex];
        // The target must exist and have no socket, so a switch never displaces a client. The
        // caller gets false and nothing has changed.
        if (from == nullptr || to == nullptr || to->hasValidSocketHandle()) {
            return false;
        }
        // A slot's own index and its place in the table must agree, so both pairs change while
        // both slot mutexes are held.
        from->setPlayerIndex(toPlayerIndex);
        to->setPlayerIndex(fromPlayerIndex);
        slots[fromPlayerIndex] = to;
        slots[toPlayerIndex] = from;
        // The file server knows the players by their slots.
        swapSlots(fromPlayerIndex, toPlayerIndex);
        // The server lock is given up before the send, so a slow client does not hold up the rest
        // of the server; the two slot mutexes stay held until the message is out.
        serverLock.releaseLock();
        PlayerIndexMessage moved(toPlayerIndex);
        from->sendMessage(&moved);
    }
    updateListenerBacklog();
    return true;
}

void ServerInterface::updateListenerBacklog() {
    // Once a match that nobody may join has started, the listener is left as it is.
    if (matchStarted && !allowInGameJoin) {
        return;
    }
    MutexLocker serverLock(serverAccessMutex, CODE_AT_LINE);
    // Counts slots that exist but have no client. With 8 slots and 3 players connected, open is 5
    // and the listener is given a backlog of 5.
    int open = 0;
    bool anySlot = false;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        anySlot = anySlot || slots[index] != nullptr;
        if (slots[index] != nullptr && !slots[index]->isConnected()) {
            ++open;
        }
    }
    // With every slot taken the listener is closed (its port unbound); a
    // slot that opens again, a player who left a running match that others
    // may join, needs it bound and listening anew.
    if (!anySlot || (!serverSocket.isPortBound() && open == 0)) {
        return;
    }
    try {
        serverSocket.listen(open);
    } catch (const std::exception &error) {
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
    }
}

int ServerInterface::getSlotCount() {
    int count = 0;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr) {
            ++count;
        }
    }
    return count;
}

int ServerInterface::getOpenSlotCount() {
    int count = 0;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && !slots[index]->isConnected()) {
            ++count;
        }
    }
    return count;
}

// Where several slots carry the same UUID, the one with the lowest connect time wins: times 500 in
// slot 1 and 300 in slot 4 give slot 4. Equal times keep the lower index. An empty uuid finds
// nothing, since it would match any slot whose own is empty.
ConnectionSlot *ServerInterface::findSlotForUUID(const std::string &uuid, bool unconnectedOnly) {
    if (uuid.empty()) {
        return nullptr;
    }
    ConnectionSlot *result = nullptr;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot == nullptr || slot->getPlayerUUID() != uuid || (unconnectedOnly && slot->isConnected())) {
            continue;
        }
        if (result == nullptr || slot->getConnectedTime() < result->getConnectedTime()) {
            result = slot;
        }
    }
    return result;
}

// A player gets a slot back only with both the UUID and the secret that slot holds, and only while
// no client is connected to it. The first match by index is returned.
ConnectionSlot *ServerInterface::findSlotForRejoin(const std::string &uuid, const std::string &secret) {
    if (uuid.empty() || secret.empty()) {
        return nullptr;
    }
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        if (slot != nullptr && !slot->isConnected() && slot->getPlayerUUID() == uuid && slot->holdsRejoinSecret(secret)) {
            return slot;
        }
    }
    return nullptr;
}

bool ServerInterface::hasFreeSlotForNewPlayer(int exceptIndex) {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        if (index == exceptIndex) {
            continue;
        }
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        ConnectionSlot *slot = slots[index];
        // A slot without a client is not enough: it must also accept connections and not be held
        // for a player who is away.
        if (slot != nullptr && !slot->isConnected() && slot->getAcceptsConnections() &&
            !slot->isKeptForAbsentPlayer()) {
            return true;
        }
    }
    return false;
}

bool ServerInterface::isSessionKeyInUse(int key, int exceptIndex) {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        // The excepted slot is skipped before its mutex is touched. An index outside the table,
        // such as -1, leaves no slot out.
        if (index == exceptIndex) {
            continue;
        }
        MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
        if (slots[index] != nullptr && slots[index]->getSessionKey() == key) {
            return true;
        }
    }
    return false;
}

void ServerInterface::registerClientAddress(int playerIndex, uint32_t socketAddress, uint32_t reportedAddress) {
    // The reported address only answers the file server's passive mode; it
    // grants nothing, so the trusted address is the socket's own.
    (void)reportedAddress;
    setSlotAddress(playerIndex, socketAddress);
}

void ServerInterface::removeMarkedSlots() {
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        bool remove = false;
        {
            // The test runs under the slot's mutex, but the removal waits until it is released,
            // because removeSlot called with -1 takes that mutex itself. A marked slot that still
            // has a client stays for a later call.
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            remove = slots[index] != nullptr && slots[index]->isMarkedForRemoval() && !slots[index]->isConnected();
        }
        if (remove) {
            removeSlot(index, -1);
        }
    }
}

}}  // namespace Zorvan::Game
