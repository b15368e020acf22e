/*
 * Reads a peer's records, reports network errors and guards the lists, ping and check values that
 * threads share. A read goes through getNextMessageType, which starts the time bound and remembers
 * the type byte, and then receiveMessage, which takes the body under the same bound. When the body
 * fails on time, noteReceived keeps the remembered type for getCutRecordType. Chat, cells and ping
 * sit behind inboxMutex, the faction check values behind factionCRCMutex, and no method here holds
 * both. Sockets come from the derived class through getSocket.
 */
#include "network/network_interface.h"

#include <algorithm>

#include "global/config.h"
#include "network/network_message.h"
#include "platform/common/chrono.h"
#include "platform/posix/socket.h"
#include "platform/sdl/mutex.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

// One callback serves the whole process. While it is null, DisplayErrorMessage throws instead of
// returning.
NetworkInterface::DisplayMessageFunction NetworkInterface::errorDisplayCallback = nullptr;

namespace {

// The bounds of the record time-out setting, in seconds: below one second a
// busy link would drop honest players, above the lag limits' default a peer
// that stalls in a record would outlast them.
const int minRecordTimeoutSeconds = 1;
const int maxRecordTimeoutSeconds = 20;

// Every endpoint of the game reads its peers' records within this bound, the
// host's slots and the client alike.
void applyRecordTimeoutSetting() {
    // Without a configuration the socket limit keeps the value it already has.
    const Config *config = Config::findInstance();
    if (config == nullptr) {
        return;
    }
    // The inner min caps the setting and the outer max lifts it: 60 becomes 20, 0 or a negative
    // number becomes 1, and 5 stays 5.
    const int seconds = std::max(minRecordTimeoutSeconds,
                                 std::min(maxRecordTimeoutSeconds, config->getInt("IncompleteRecordTimeoutSeconds", "5")));
    // The limit is a static member in milliseconds, so it is not tied to one connection: a setting
    // of 5 stores 5000 for the sockets of the whole process.
    Socket::receiveLimitMillis = seconds * 1000;
}

bool networkLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled; }

// A copy of the list, emptied in the same hold when asked.
template <typename Entry>
std::vector<Entry> takeList(Mutex *mutex, std::vector<Entry> &list, bool clearList) {
    // The lock lasts until return, covering both copy and clear. Were it released between them, an
    // entry added in the gap would be cleared without having been copied.
    MutexLocker lock(mutex, CODE_AT_LINE);
    std::vector<Entry> copy = list;
    if (clearList && !list.empty()) {
        list.clear();
    }
    return copy;
}

}  // namespace

NetworkMarkedCell makeNetworkMarkedCell(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                        const std::string &note, int playerIndex) {
    NetworkMarkedCell cell;
    cell.targetPos = targetPos;
    cell.factionIndex = factionIndex;
    cell.note = note;
    cell.playerIndex = playerIndex;
    return cell;
}

NetworkInterface::NetworkInterface()
    : inboxMutex(new Mutex(CODE_AT_LINE)), factionCRCMutex(new Mutex(CODE_AT_LINE)) {
    // Runs for each interface constructed, so a changed setting takes hold when the next one is
    // created.
    applyRecordTimeoutSetting();
}

// The derived part is already gone here, so close() and getSocket() can no longer be reached; a
// derived class has to release its socket itself.
NetworkInterface::~NetworkInterface() {
    delete inboxMutex;
    delete factionCRCMutex;
}

void NetworkInterface::sendMessage(NetworkMessage *networkMessage) { networkMessage->send(getSocket(false)); }

bool NetworkInterface::isConnected() {
    Socket *socket = getSocket(true);
    return socket != nullptr && socket->isConnected();
}

NetworkMessageType NetworkInterface::getNextMessageType(int waitMicroseconds) {
    Socket *socket = getSocket(false);
    if (socket == nullptr) {
        return nmtInvalid;
    }
    // A wait of zero or less polls once and returns at once.
    const bool readable = waitMicroseconds > 0 ? socket->hasDataToReadWithWait(waitMicroseconds)
                                               : socket->hasDataToRead();
    if (!readable) {
        return nmtInvalid;
    }
    unsigned char typeByte = 0;
    // The type byte and the body after it are read within one bound.
    socket->beginRecord();
    // A socket can count as readable with no bytes waiting, for instance after the peer has closed
    // its end. The read is then skipped and typeByte stays 0.
    if (socket->getDataToRead() > 0) {
        socket->receive(&typeByte, 1, true);
    }
    // Tested after the read because the read itself can end with the handle closed; typeByte then
    // names no record, and lastRecordType keeps its earlier value.
    if (!socket->isHandleValid()) {
        return nmtInvalid;
    }
    const int8_t type = static_cast<int8_t>(typeByte);
    // Stored before the body is read, so that a body that times out can still be reported by its
    // type.
    lastRecordType = typeByte;
    // The comparison is unsigned on purpose. Byte 255 is -1 as int8_t and would slip under a
    // signed upper bound; as 255 it is refused, though the error text shows it as -1.
    if (typeByte < static_cast<unsigned char>(maxNetworkMessageType)) {
        return static_cast<NetworkMessageType>(type);
    }
    if (isHandshakeComplete()) {
        throw talvor_runtime_error("Invalid message type: " + std::to_string(type));
    }
    if (networkLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork,
                                 "Invalid message type = %d (no packet handshake yet so ignored)\n", type);
    }
    return static_cast<NetworkMessageType>(type);
}

bool NetworkInterface::receiveMessage(NetworkMessage *networkMessage) {
    Socket *socket = getSocket(false);
    // The same socket pointer serves the read and the time-out test, so the result is judged on
    // the connection it came from.
    return noteReceived(socket, networkMessage->receive(socket));
}

bool NetworkInterface::receiveMessage(NetworkMessage *networkMessage, NetworkMessageType type) {
    Socket *socket = getSocket(false);
    return noteReceived(socket, networkMessage->receive(socket, type));
}

int NetworkInterface::getCutRecordType() {
    if (cutRecordType >= 0) {
        return cutRecordType;
    }
    Socket *socket = getSocket(false);
    // Covers the moment when the socket has timed out and closed but the failing receive has not
    // yet reached noteReceived. Since this looks at the socket, clearCutRecord alone does not
    // silence it while that closed socket is still returned.
    return socket != nullptr && !socket->isHandleValid() && socket->recordTimedOut() ? lastRecordType.load() : -1;
}

bool NetworkInterface::noteReceived(Socket *socket, bool received) {
    // A failure for another reason leaves cutRecordType untouched, and the result passes through
    // unchanged.
    if (!received && socket != nullptr && socket->recordTimedOut()) {
        cutRecordType = lastRecordType.load();
    }
    return received;
}

void NetworkInterface::DisplayErrorMessage(const std::string &text, bool closeSocket) {
    if (networkLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "Network error: %s\n", text.c_str());
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "Network error: %s\n", text.c_str());
    }
    // Closing comes before the report because the report may throw, which would otherwise leave
    // the connection open.
    if (closeSocket && getSocket(true) != nullptr) {
        close();
    }
    if (errorDisplayCallback != nullptr) {
        errorDisplayCallback(text.c_str(), false);
        return;
    }
    throw talvor_runtime_error(text);
}

// ---- Inboxes ----

void NetworkInterface::addChatInfo(const NetworkChatEntry &entry) {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    chatTextList.push_back(entry);
}

std::vector<NetworkChatEntry> NetworkInterface::getChatTextList(bool clearList) {
    // With clearList false the entries stay, so the next call returns them again.
    return takeList(inboxMutex, chatTextList, clearList);
}

void NetworkInterface::clearChatInfo() {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    chatTextList.clear();
}

void NetworkInterface::addMarkedCell(const NetworkMarkedCell &cell) {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    markedCellList.push_back(cell);
}

std::vector<NetworkMarkedCell> NetworkInterface::getMarkedCellList(bool clearList) {
    return takeList(inboxMutex, markedCellList, clearList);
}

void NetworkInterface::clearMarkedCellList() {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    markedCellList.clear();
}

void NetworkInterface::addUnMarkedCell(const NetworkUnMarkedCell &cell) {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    unmarkedCellList.push_back(cell);
}

std::vector<NetworkUnMarkedCell> NetworkInterface::getUnMarkedCellList(bool clearList) {
    return takeList(inboxMutex, unmarkedCellList, clearList);
}

void NetworkInterface::clearUnMarkedCellList() {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    unmarkedCellList.clear();
}

void NetworkInterface::addHighlightedCell(const NetworkMarkedCell &cell) {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    // At most one entry per faction exists, so erasing the first match is enough. With highlights
    // of factions 2 and 5, a new one for 2 leaves 5, then 2. Search, erase and append share one
    // hold, which keeps that rule across threads.
    const auto earlier = std::find_if(highlightedCellList.begin(), highlightedCellList.end(),
                                      [&](const NetworkMarkedCell &entry) { return entry.factionIndex == cell.factionIndex; });
    if (earlier != highlightedCellList.end()) {
        highlightedCellList.erase(earlier);
    }
    highlightedCellList.push_back(cell);
}

std::vector<NetworkMarkedCell> NetworkInterface::getHighlightedCellList(bool clearList) {
    return takeList(inboxMutex, highlightedCellList, clearList);
}

void NetworkInterface::clearHighlightedCellList() {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    highlightedCellList.clear();
}

// ---- Ping ----

void NetworkInterface::setLastPing(const NetworkMessagePing &ping) {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    // Replaces the whole ping, its receive time included, so setLastPingReceivedNow has to come
    // after this call or its stamp is lost.
    lastPing = ping;
}

void NetworkInterface::setLastPingReceivedNow() {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    lastPing.setPingReceivedTime(Shared::PlatformCommon::currentTime());
}

NetworkMessagePing NetworkInterface::getLastPing() {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    return lastPing;
}

double NetworkInterface::getLastPingLag() {
    MutexLocker lock(inboxMutex, CODE_AT_LINE);
    return static_cast<double>(Shared::PlatformCommon::currentTime() - lastPing.getPingReceivedTime());
}

// ---- Per-faction check values ----

void NetworkInterface::checkFactionIndex(int index) {
    // Both callers run this before taking the lock, and it keeps the index inside
    // localFactionCRCs: -1 and maxPlayers itself are refused.
    if (index < 0 || index >= GameConstants::maxPlayers) {
        throw talvor_runtime_error("Faction check value index out of range: " + std::to_string(index));
    }
}

void NetworkInterface::setLocalFactionCRC(int index, uint32_t value) {
    checkFactionIndex(index);
    MutexLocker lock(factionCRCMutex, CODE_AT_LINE);
    localFactionCRCs[index] = value;
}

uint32_t NetworkInterface::getLocalFactionCRC(int index) {
    checkFactionIndex(index);
    MutexLocker lock(factionCRCMutex, CODE_AT_LINE);
    // Reads 0 for a faction whose value was never set, as the array starts zeroed.
    return localFactionCRCs[index];
}

}}  // namespace Zorvan::Game
