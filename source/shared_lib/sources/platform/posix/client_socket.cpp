/*
 * Opens outgoing TCP-style connections with a bounded wait and manages the one background listener
 * that discovers servers. connect() starts the connection on the inherited socket, polls for
 * completion if it is still in progress, and records the target in connectedAddress. Discovery
 * runs through a static thread pointer shared by all ClientSocket objects, and the code here
 * touches it only under listenerLock(). Starting a search first stops the previous one, and so
 * does creating or destroying a ClientSocket.
 */
#include "platform/posix/client_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/posix/broadcast_client_socket_thread.h"
#include "platform/posix/network_log.h"
#include "platform/posix/socket_error_codes.h"

namespace Shared { namespace Platform {

using Shared::Util::SystemFlags;

// Null means no listener. Otherwise it owns the thread until stopBroadCastClientThread() hands it
// to the collector.
BroadCastClientSocketThread *ClientSocket::broadCastClientThread = nullptr;

namespace {

const int connectWaitMillis = 10000;

// Recursive because startBroadCastClientThread() calls stopBroadCastClientThread() while already
// holding it; a plain mutex would deadlock there. As a function-local static it is built on first
// use, so it is ready even for a ClientSocket created during static initialization.
std::recursive_mutex &listenerLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

// Logged at the network type and, in verbose mode, printed as well.
#define CONNECT_TRACE(...)                            \
    do {                                              \
        NETWORK_LOG(__VA_ARGS__);                     \
        if (SystemFlags::VERBOSE_MODE_ENABLED) {      \
            std::printf(__VA_ARGS__);                 \
            std::printf("\n");                        \
        }                                             \
    } while (0)

// Ends any search in progress, including one started through another ClientSocket or the static
// functions.
ClientSocket::ClientSocket() { stopBroadCastClientThread(); }

ClientSocket::~ClientSocket() { stopBroadCastClientThread(); }

// Reports nothing through a return value: callers learn the outcome from the state of the socket.
// An immediate failure other than would-block or in-progress skips the wait and disconnects at the
// end.
void ClientSocket::connect(const IpAddress &ip, int port) {
    const std::string target = ip.getString();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::inet_addr(target.c_str());
    address.sin_port = htons(static_cast<uint16_t>(port));
    CONNECT_TRACE("Connecting to host [%s] on port = %d", target.c_str(), port);
    // Cleared before the attempt, so an address from an earlier connection does not survive a
    // failed one.
    connectedAddress.clear();

    int result = ::connect(sock, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    // Saved straight away, because the logging that follows may change errno. The later messages
    // pass this copy on instead of reading errno again.
    int error = result < 0 ? getLastSocketError() : 0;
    if (result == 0) {
        CONNECT_TRACE("Connected to host [%s] on port = %d sock = %d err = %d", target.c_str(), port, sock, error);
        connectedAddress = target;
        return;
    }
    CONNECT_TRACE("#2 Error connecting socket for IP: %s for Port: %d err = %d error = %s", target.c_str(), port,
                  result, getLastSocketErrorText(&error).c_str());
    // On a non-blocking socket these codes mean the handshake is still under way, not that it
    // failed.
    if (error == socketErrorWouldBlock || error == socketErrorInProgress) {
        CONNECT_TRACE("PLATFORM_SOCKET_INPROGRESS in connect() - selecting");
        int ready;
        {
            // Held for the whole wait, so other users of the read mutex can be blocked for up to
            // ten seconds or more. The enclosing block releases it before any disconnectSocket()
            // call.
            MutexLocker locker(getReadMutex(), CODE_AT_LINE);
            pollfd entry{sock, POLLOUT, 0};
            do {
                // A signal can interrupt the poll; it is then repeated with the full 10000 ms
                // rather than the time left.
                ready = ::poll(&entry, 1, connectWaitMillis);
            } while (ready < 0 && errno == EINTR);
            // Read inside the block, before releasing the mutex can disturb errno.
            error = ready < 0 ? getLastSocketError() : 0;
        }
        if (ready < 0 && error != socketErrorWouldBlock) {
            CONNECT_TRACE("Error connecting %s", getLastSocketErrorText(&error).c_str());
        } else if (ready <= 0) {
            CONNECT_TRACE("Timeout in select() - Cancelling!");
            disconnectSocket();
            if (ready == 0) {
                CONNECT_TRACE("Valid recovery for connection sock = %d, err = %d, error = %s", sock, error,
                              getLastSocketErrorText(&error).c_str());
                connectedAddress = target;
                return;
            }
        } else {
            // A handle also becomes ready when the connection attempt has failed, so readiness
            // alone does not prove success. SO_ERROR tells the two apart, and here it selects the
            // message that is logged.
            int pending = 0;
            socklen_t length = sizeof(pending);
            if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &pending, &length) < 0) {
                CONNECT_TRACE("Error in getsockopt() %s", getLastSocketErrorText().c_str());
            } else if (pending != 0) {
                CONNECT_TRACE("Error in delayed connection() %d - [%s]", pending, std::strerror(pending));
            } else {
                CONNECT_TRACE("Apparent recovery for connection sock = %d, err = %d", sock, error);
            }
            // A pending error stays on the handle: the caller's isConnected reads
            // it and closes the socket.
            CONNECT_TRACE("Valid recovery for connection sock = %d, err = %d, error = %s", sock, error,
                          getLastSocketErrorText(&error).c_str());
            connectedAddress = target;
            return;
        }
    }
    CONNECT_TRACE("Before END sock = %d, err = %d, error = %s", sock, error, getLastSocketErrorText(&error).c_str());
    disconnectSocket();
}

void ClientSocket::discoverServers(DiscoveredServersInterface *cb) { startBroadCastClientThread(cb); }

// The lock covers stopping, creating and starting, so two simultaneous calls cannot each leave a
// listener behind. The new one may fail to bind its port if the old one still holds it, hence the
// stop first.
void ClientSocket::startBroadCastClientThread(DiscoveredServersInterface *cb) {
    std::lock_guard<std::recursive_mutex> lock(listenerLock());
    stopBroadCastClientThread();
    broadCastClientThread = new BroadCastClientSocketThread(cb);
    // Replaces the name given by the thread's constructor, and does so before start() so that the
    // body runs under the new name.
    broadCastClientThread->setThreadName(std::string(__FILE_NAME__) + "_" + std::to_string(__LINE__));
    broadCastClientThread->start();
}

// Does nothing without a listener, so repeated calls are harmless. The lock is kept during
// shutdownAndWait(), which means other callers of these functions wait for the shutdown as well.
void ClientSocket::stopBroadCastClientThread() {
    std::lock_guard<std::recursive_mutex> lock(listenerLock());
    if (broadCastClientThread == nullptr) {
        return;
    }
    broadCastClientThread->shutdownAndWait();
    // A listener that has not ended yet is deleted by the collector once it has.
    Thread::deleteWhenFinished(broadCastClientThread);
    // Cleared after the handover because the collector may delete the object at any time from then
    // on.
    broadCastClientThread = nullptr;
}

// The lock keeps the thread object from being handed over for deletion between the null check and
// the status call.
bool ClientSocket::isBroadCastClientThreadRunning() {
    std::lock_guard<std::recursive_mutex> lock(listenerLock());
    return broadCastClientThread != nullptr && broadCastClientThread->getRunningStatus();
}

}}  // namespace Shared::Platform
