/*
 * Searches the local network for one server by waiting up to five seconds for a UDP announcement.
 * The thread body, execute(), calls listen(), which binds the broadcast port and passes each
 * datagram through serverFromDatagram() to serverFromAnnouncement(). The first datagram that
 * yields a usable "address:port" ends the search. The resulting list, which is empty after a
 * timeout or a failed socket or bind, goes to the callback unless the thread was told to quit. The
 * quit status is polled between receives, so a stop request does not have to wait out the full
 * search.
 */
#include "platform/posix/broadcast_client_socket_thread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <exception>

#include "platform/posix/network_log.h"
#include "platform/posix/socket.h"
#include "util/conversion.h"
#include "util/text_search.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::ThreadRunningGuard;

namespace {

// Compared only at the top of the receive loop, so the search can overrun by one poll slice: a
// pass begun at 4990 ms may end near 5090 ms.
const int64_t listenLimitMillis = 5000;
const int pollSliceMillis = 100;

// Uses the steady clock, so setting the system time neither shortens nor prolongs a search.
int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The callback is kept as a plain pointer and not deleted here, so it must stay valid while the
// thread runs. With null the search still runs and its result is dropped.
BroadCastClientSocketThread::BroadCastClientSocketThread(DiscoveredServersInterface *discoveredServersCB)
    : discoveredServersCB(discoveredServersCB) {
    setThreadName("BroadCastClientSocketThread");
}

// Called from this destructor because the running body uses members of this class, which are gone
// by the time a base destructor runs.
BroadCastClientSocketThread::~BroadCastClientSocketThread() { endBodyBeforeDestruction(); }

// Takes the host from the sender's address and only the port from the text, ignoring any addresses
// listed there. For sender S, "host:a:61000:b:61000" splits into five pieces, the third is 61000,
// and the result is "S:61000". An empty result means the port was out of range.
std::string BroadCastClientSocketThread::serverFromAnnouncement(const std::string &senderAddress,
                                                                const std::string &text) {
    int port = Socket::broadcastPort;
    std::vector<std::string> pieces;
    Shared::Util::tokenizeText(text, pieces, ":");
    // A text with fewer than three pieces, or an empty third one, keeps the default port.
    if (pieces.size() >= 3 && !pieces[2].empty()) {
        port = Shared::Util::parseInt(pieces[2]);
    }
    if (port < 1 || port > 65535) {
        NETWORK_LOG("In [%s::%s Line: %d] ignoring announcement of port %d from [%s]", __FILE_NAME__, __FUNCTION__,
                    __LINE__, port, senderAddress.c_str());
        return "";
    }
    return senderAddress + ":" + std::to_string(port);
}

// Turns anything thrown while parsing into an empty result, so a malformed datagram cannot unwind
// listen() past the close of its handle.
std::string BroadCastClientSocketThread::serverFromDatagram(const char *senderAddress, const char *text) const {
    try {
        return serverFromAnnouncement(senderAddress, text);
    } catch (const std::exception &ex) {
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, ex.what());
        NETWORK_LOG("In [%s::%s Line: %d] Error [%s]", __FILE_NAME__, __FUNCTION__, __LINE__, ex.what());
    } catch (...) {
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, "UNKNOWN Error");
        NETWORK_LOG("In [%s::%s Line: %d] UNKNOWN Error", __FILE_NAME__, __FUNCTION__, __LINE__);
    }
    return "";
}

void BroadCastClientSocketThread::execute() {
    setRunningStatus(true);
    ThreadRunningGuard runningGuard(this);
    NETWORK_LOG("Broadcast Client thread is running");
    const std::vector<std::string> found = listen();
    if (!getQuitStatus() && discoveredServersCB != nullptr) {
        discoveredServersCB->DiscoveredServers(found);
    }
    NETWORK_LOG("Broadcast Client thread is exiting");
}

std::vector<std::string> BroadCastClientSocketThread::listen() {
    std::vector<std::string> found;
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        NETWORK_LOG("socket failed: %s", Socket::getLastSocketErrorText().c_str());
        return found;
    }
    int reuse = 1;
    // Has to be set before bind to have effect there; its result is reported only if the bind
    // fails.
    const int optResult = ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<uint16_t>(Socket::broadcastPort));
    if (::bind(handle, reinterpret_cast<const sockaddr *>(&local), sizeof(local)) < 0) {
        NETWORK_LOG("bind failed: %s opt_result = %d", Socket::getLastSocketErrorText().c_str(), optResult);
        ::close(handle);
        return found;
    }
    const int flags = ::fcntl(handle, F_GETFL, 0);
    // Non-blocking mode makes recvfrom return at once when nothing is queued, which lets the loop
    // check time and quit status. The handle is closed before the throw because nothing else owns
    // it.
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(handle);
        Socket::throwSocketError("Error setting I/O mode for socket");
    }
    // One byte more than is read, for the terminating zero.
    std::vector<char> storage(receiveBufferSize + 1);
    char *buffer = storage.data();
    const int64_t start = nowMillis();
    while (found.empty() && nowMillis() - start <= listenLimitMillis && !getQuitStatus()) {
        sockaddr_in sender{};
        // Reset on each pass, since recvfrom overwrites it with the length of the address it
        // stored.
        socklen_t senderLength = sizeof(sender);
        const ssize_t length = ::recvfrom(handle, buffer, receiveBufferSize, 0,
                                          reinterpret_cast<sockaddr *>(&sender), &senderLength);
        if (length > 0) {
            // length is at most receiveBufferSize, so the zero lands at worst on the extra last
            // byte.
            buffer[length] = '\0';
            char senderText[16];
            ipNumberToText(ntohl(sender.sin_addr.s_addr), senderText);
            NETWORK_LOG("broadcast message received: [%s] from: [%s]", buffer, senderText);
            NETWORK_LOG("Client got broadcast from server: [%s] data [%s]", senderText, buffer);
            // A datagram announcing no usable port, or one that is no number,
            // is passed over: any host on the network can send one, and the
            // search goes on for the rest of its time.
            const std::string server = serverFromDatagram(senderText, buffer);
            if (!server.empty()) {
                found.push_back(server);
            }
            continue;
        }
        NETWORK_LOG("recvfrom failed: %s", Socket::getLastSocketErrorText().c_str());
        // Sleeps until a datagram arrives or the slice ends, which keeps the loop from spinning
        // and bounds the delay in noticing a quit request.
        pollfd entry{handle, POLLIN, 0};
        ::poll(&entry, 1, pollSliceMillis);
    }
    ::close(handle);
    return found;
}

}}  // namespace Shared::Platform
