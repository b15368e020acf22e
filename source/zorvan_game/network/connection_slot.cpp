/*
 * Keeps the host's end of one client connection: the socket, the peer's texts, the handshake state
 * and a worker thread that runs the slot's updates. Separate mutexes guard the socket pointer,
 * sending, updating and the texts, so one activity need not stop the others. closeConnection
 * brings them together: it cuts the stream, waits for the running pass, resets the state, and
 * deletes the socket under the sending and socket locks. The slot itself stays usable and can be
 * given another socket through setSocket.
 */
#include "network/connection_slot.h"

#include "network/connection_slot_thread.h"
#include "network/host_log.h"
#include "network/network_message_text.h"
#include "network/server_interface.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;

namespace Zorvan { namespace Game {

ConnectionSlot::ConnectionSlot(ServerInterface *serverInterface, int playerIndex)
    : serverInterface(serverInterface),
      socketMutex(new Mutex(CODE_AT_LINE)),
      socketChangeMutex(new Mutex(CODE_AT_LINE)),
      pendingCommandsMutex(new Mutex(CODE_AT_LINE)),
      sendMutex(new Mutex(CODE_AT_LINE)),
      updateMutex(new Mutex(CODE_AT_LINE)),
      textMutex(new Mutex(CODE_AT_LINE)),
      playerIndex(playerIndex),
      threadErrorsMutex(new Mutex(CODE_AT_LINE)) {
    setMapCRCMatches(false);
    setTilesetCRCMatches(false);
    setTechCRCMatches(false);
    setTechMismatchReport("");
    setDataCheckReceived(false);
    clearChatInfo();
    // The worker gets a pointer to this slot, so it is started last, once the mutexes exist and
    // the check results have their starting values.
    slotThread = new ConnectionSlotThread(serverInterface, this, playerIndex);
    slotThread->setThreadName("connection_slot_" + std::to_string(playerIndex));
    slotThread->start();
}

ConnectionSlot::~ConnectionSlot() {
    // Closing comes before the worker is stopped because closeConnection still uses slotThread and
    // several of the mutexes, and because cutting the stream frees a worker that is waiting for
    // bytes.
    close();
    // The worker runs only this slot's update: it must be gone before the slot.
    slotThread->signalQuit();
    if (slotThread->shutdownAndWait()) {
        delete slotThread;
    } else {
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, "slot worker did not stop in time");
        slotThread->markForSelfDeletion();
    }
    slotThread = nullptr;
    delete threadErrorsMutex;
    delete textMutex;
    delete updateMutex;
    delete sendMutex;
    delete pendingCommandsMutex;
    delete socketChangeMutex;
    delete socketMutex;
}

// ---- NetworkInterface ----

Mutex *ConnectionSlot::getServerAccessMutex() {
    return serverInterface != nullptr ? serverInterface->getServerAccessMutex() : nullptr;
}

Socket *ConnectionSlot::getSocket(bool mutexLock) {
    // Passing false takes no lock, which is for a caller that already holds socketMutex. The lock
    // covers only the reading of the pointer, not later use of the socket. closeConnection holds
    // updateMutex, sendMutex, socketChangeMutex and socketMutex when it deletes the socket, so
    // holding one of them keeps the pointer valid.
    MutexLocker lock(mutexLock ? socketMutex : nullptr, CODE_AT_LINE);
    return socket;
}

std::string ConnectionSlot::getHumanPlayerName(int index) {
    return serverInterface != nullptr ? serverInterface->getHumanPlayerName(index) : "";
}

std::string ConnectionSlot::getIpAddress(bool mutexLock) {
    MutexLocker lock(mutexLock ? socketMutex : nullptr, CODE_AT_LINE);
    return socket != nullptr ? socket->getIpAddress() : "";
}

bool ConnectionSlot::isConnected() {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    return socket != nullptr && socket->isConnected();
}

void ConnectionSlot::sendMessage(NetworkMessage *networkMessage) {
    // Held for the whole send, so closeConnection cannot delete the socket halfway through a
    // message. getLanguage takes textMutex inside it, so code holding textMutex must not send.
    MutexLocker lock(sendMutex, CODE_AT_LINE);
    const NetworkMessageText *text = dynamic_cast<const NetworkMessageText *>(networkMessage);
    // A text aimed at one language is dropped for other slots: with target "german" and a slot set
    // to "english" nothing is sent. An empty target goes to everyone, and messages that are not
    // texts skip the test because the cast gives null.
    if (text != nullptr && !text->getTargetLanguage().empty() && text->getTargetLanguage() != getLanguage()) {
        return;
    }
    NetworkInterface::sendMessage(networkMessage);
}

void ConnectionSlot::close() { closeConnection(false); }

void ConnectionSlot::closeAfterSending() { closeConnection(true); }

void ConnectionSlot::closeConnection(bool afterSending) {
    // The stream is cut first: a pass of the worker that waits for the
    // client's bytes (the rest of a record, a lagging client) then ends within
    // a readiness slice instead of keeping the caller waiting for its lock.
    {
        // This block ends before updateMutex is requested. A pass that holds updateMutex and calls
        // isConnected needs socketMutex, so keeping it here would leave both threads waiting for
        // each other.
        MutexLocker lock(socketMutex, CODE_AT_LINE);
        if (socket != nullptr && afterSending) {
            socket->disconnectSocketAfterSending(closeLingerMillis);
        } else if (socket != nullptr) {
            socket->disconnectSocket();
        }
    }
    // Never while a pass of another thread reads the socket.
    MutexLocker updateLock(updateMutex, CODE_AT_LINE);
    // A connection that never finished its handshake (a scanner, a client
    // that failed or gave up) is named in the host's log once it is gone.
    const bool handshakeUnfinished = !gotIntro && connectedTime > 0;
    // Taken now because gotIntro and connectedTime are reset just below and the socket that knows
    // the address is deleted later.
    const std::string address = handshakeUnfinished ? getIpAddress(true) : std::string();
    // Everything that belongs to this one connection is reset here, so the next client in the slot
    // does not inherit its handshake, rejoin or start barrier state.
    gotIntro = false;
    greeted = false;
    lagCheckExempt = false;
    joiningRunningMatch = false;
    readyToResume = false;
    joinReadySent = false;
    rejoinedSlot = false;
    ready = false;
    startBarrierReady = false;
    startBarrierUnexpectedType = nmtInvalid;
    connectedTime = 0;
    // A connection that goes before its handshake settled who it is leaves
    // the slot to the player who left it.
    restoreAbsentPlayer();
    if (slotThread != nullptr) {
        slotThread->completeAllEvents();
    }
    bool hadSocket = false;
    {
        // Not while another thread's broadcast sends on it.
        MutexLocker sendLock(sendMutex, CODE_AT_LINE);
        // Lock order is updateMutex, sendMutex, socketChangeMutex, socketMutex. Code that needs
        // more than one of them must keep this order or risk a deadlock.
        MutexLocker changeLock(socketChangeMutex, CODE_AT_LINE);
        MutexLocker lock(socketMutex, CODE_AT_LINE);
        hadSocket = socket != nullptr;
        delete socket;
        socket = nullptr;
    }
    // A repeated close, such as the destructor's on a slot already closed, finds no socket and
    // skips the server calls. They run after the socket locks are released, though updateMutex is
    // still held.
    if (hadSocket && serverInterface != nullptr) {
        serverInterface->registerClientAddress(getPlayerIndex(), 0, 0);
        serverInterface->updateListenerBacklog();
    }
    // Only now, with the slot free again: whoever reads the log may take the
    // line as the slot's being open.
    if (hadSocket && handshakeUnfinished) {
        logSlotLine("Slot " + std::to_string(getPlayerIndex()) + ": the connection from [" + address +
                    "] closed before its handshake");
    }
}

// ---- Small operations ----

std::string ConnectionSlot::getName() const {
    // The text getters return a copy made under the lock, so the caller's string stays intact if
    // the slot's text is replaced afterwards.
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return name;
}
std::string ConnectionSlot::getLanguage() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return language;
}
std::string ConnectionSlot::getPlayerUUID() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return playerUUID;
}
std::string ConnectionSlot::getPlatform() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return platform;
}
std::string ConnectionSlot::getVersionString() const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return versionString;
}
void ConnectionSlot::copyPeerTextsTo(PeerTexts &texts) const {
    // One lock spans all four copies, so they belong to the same moment; four separate getter
    // calls could mix old and new values.
    MutexLocker lock(textMutex, CODE_AT_LINE);
    texts.language = language;
    texts.playerUUID = playerUUID;
    texts.platform = platform;
    texts.versionString = versionString;
}



Shared::Platform::PLATFORM_SOCKET ConnectionSlot::getSocketHandle() {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    return socket != nullptr ? socket->getSocketId() : Shared::Platform::INVALID_PLATFORM_SOCKET;
}

bool ConnectionSlot::hasDataToRead() {
    // Only fetching the handle needs socketMutex. The readiness query runs without it, so other
    // users of the socket are not held up.
    const Shared::Platform::PLATFORM_SOCKET handle = getSocketHandle();
    return handle != Shared::Platform::INVALID_PLATFORM_SOCKET && Socket::hasDataToRead(handle);
}

void ConnectionSlot::setSocketBlocking(bool value) {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    if (socket != nullptr) {
        socket->setBlocking(value);
    }
}

bool ConnectionSlot::hasValidSocketHandle() {
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    return socket != nullptr && socket->isHandleValid();
}



std::vector<std::string> ConnectionSlot::copyThreadErrorList() {
    MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
    return threadErrors;
}

void ConnectionSlot::queueSlotEvent(const SlotEvent *event) {
    if (slotThread != nullptr) {
        slotThread->queueEvent(event);
    }
}

bool ConnectionSlot::hasOpenSlotEvent() {
    // An event counts as open only while the worker is running and not quitting, since otherwise a
    // waiter could wait for work that will not be done.
    return slotThread != nullptr && !slotThread->getQuitStatus() && slotThread->getRunningStatus() &&
           slotThread->hasOpenEvent();
}

bool ConnectionSlot::isSlotEventDone(int64_t eventId) {
    if (slotThread == nullptr) {
        return true;
    }
    // Ids of 0 or below are never looked up, so for them only the worker's state decides. Event 7,
    // still pending, gives false while the worker runs, but true once it is quitting or has
    // stopped, so a polling caller does not wait forever.
    if (eventId > 0 && slotThread->isEventCompleted(eventId)) {
        return true;
    }
    if (slotThread->getQuitStatus()) {
        return true;
    }
    return !slotThread->getRunningStatus();
}

void ConnectionSlot::setSocketReadMode(bool value) {
    if (slotThread != nullptr) {
        slotThread->setSocketReadMode(value);
    }
}

void ConnectionSlot::setPlayerIndex(int value) {
    playerIndex = value;
    if (slotThread != nullptr) {
        // The worker was given its own index at construction, so both must change together when a
        // slot moves, say from 2 to 5.
        slotThread->setSlotIndex(value);
    }
}

void ConnectionSlot::setSocket(Socket *newSocket) {
    // From here the slot owns the socket, and closeConnection deletes it. A socket already held is
    // not deleted by this call, so close the slot before setting a new one.
    MutexLocker lock(socketMutex, CODE_AT_LINE);
    socket = newSocket;
}

}}  // namespace Zorvan::Game
