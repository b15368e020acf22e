/*
 * Implements the listening side of a game host: binding, listening, accepting clients, announcing
 * the host by broadcast and forwarding ports through a UPnP gateway. Listening with a positive
 * queue size binds if needed and, outside basic mode, starts or resumes the broadcast; a size of
 * zero or less closes the socket and pauses it. The gateway search runs on one static thread
 * shared by all sockets, which works with the socket that started it. That thread therefore has to
 * be joined before the socket goes away or another search begins.
 */
#include "platform/posix/server_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/common/base_thread.h"
#include "platform/common/chrono.h"
#include "platform/posix/broadcast_socket_thread.h"
#include "platform/posix/network_log.h"
#include "platform/posix/socket_error_codes.h"
#include "platform/posix/upnp_tools.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::sleepMillis;

int ServerSocket::externalPort = 61357;
int ServerSocket::ftpServerPort = 61358;
// While this is negative or zero, mappingList adds no per-player ports.
int ServerSocket::maxPlayerCount = -1;
std::thread ServerSocket::upnpdiscoverThread;

namespace {

// Guards upnpdiscoverThread: starting, joining and detaching it all happen under this lock. It is
// not recursive, so a holder must not call waitForDiscoveryThread.
std::mutex &upnpThreadLock() {
    static std::mutex lock;
    return lock;
}

// Set by the search's thread as its last step.
std::atomic<bool> discoveryFinished{false};
// Beyond the search's own time: its HTTP questions to a found gateway.
const int exitWaitMarginMillis = 3000;

}  // namespace

// A program may end with the hosting socket never ended (a path that skips the
// network's end): the search is ended here, before the static thread object is
// destroyed, which would end the program while it is still joinable. Bounded:
// a search that does not end in time is let go, the process ends with it.
void ServerSocket::endDiscoveryAtExit() {
    std::lock_guard<std::mutex> lock(upnpThreadLock());
    if (!upnpdiscoverThread.joinable()) {
        return;
    }
    UPNP_Tools::cancelDiscovery = true;
    // A negative search time counts as zero. With a search time of 2000 the limit is 5000 ms,
    // checked in steps of 10.
    const int limitMillis = std::max(0, UPNP_Tools::searchTimeMillis) + exitWaitMarginMillis;
    for (int waited = 0; !discoveryFinished && waited < limitMillis; waited += 10) {
        sleepMillis(10);
    }
    // The flag is the thread's last step, so this join returns almost at once. Joining without it
    // could hold up the exit without limit.
    if (discoveryFinished) {
        upnpdiscoverThread.join();
    } else {
        upnpdiscoverThread.detach();
    }
}

ServerSocket::ServerSocket(bool basicMode) : basicMode(basicMode) {
    if (!basicMode) {
        // A new hosting socket starts without a known gateway, so that a result from an earlier
        // search is not taken for its own. Basic sockets leave this shared flag alone.
        UPNP_Tools::gatewayReady = false;
    }
}

ServerSocket::~ServerSocket() {
    stopBroadCastThread();
    if (!basicMode) {
        endUPnPWork();
    }
}

void ServerSocket::endUPnPWork() {
    // Comes first because the search thread holds a pointer to this socket and may still be adding
    // to forwardedPorts.
    waitForDiscoveryThread();
    std::vector<int> ports;
    {
        MutexLocker locker(&forwardedPortsMutex, CODE_AT_LINE);
        // The list is moved out under the lock, so the gateway calls below run without holding it,
        // and a second call finds nothing left to remove.
        ports.swap(forwardedPorts);
    }
    // Every port this socket had forwarded is given back, not only the game
    // port: a gateway would otherwise keep forwarding the file-server ports to
    // this machine after the game.
    if (UPNP_Tools::gatewayReady) {
        for (int port : ports) {
            UPNP_Tools::NETremRedirects(port);
        }
    }
    if (!ports.empty()) {
        UPNP_Tools::freeRouterData();
    }
}

void ServerSocket::waitForDiscoveryThread() {
    std::lock_guard<std::mutex> lock(upnpThreadLock());
    if (upnpdiscoverThread.joinable()) {
        // Asks the search to stop early, so that the join is shorter. The flag is shared and must
        // be lowered again afterwards, or the next search would start out cancelled.
        UPNP_Tools::cancelDiscovery = true;
        upnpdiscoverThread.join();
        UPNP_Tools::cancelDiscovery = false;
    }
}

void ServerSocket::disconnectSocket() {
    Socket::disconnectSocket();
    // Forgets the binding but keeps boundPort, so a later listen can open a new handle and bind it
    // to the same port.
    portBound = false;
}

void ServerSocket::bind(int port) {
    // Remembered before anything can fail, as listen, the broadcast thread and the port mapping
    // all read it.
    boundPort = port;
    if (!isHandleValid()) {
        sock = createStreamHandle();
        setBlocking(false);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Without a bind address the socket accepts on every local interface.
    address.sin_addr.s_addr = bindAddress.empty() ? htonl(INADDR_ANY) : ::inet_addr(bindAddress.c_str());
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Has to be set before the bind to take effect. It lets a restarted host take its port again
    // while old connections linger in TIME_WAIT. A failure here is not fatal and only shows in the
    // log if the bind fails.
    int reuse = 1;
    const int optResult = ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    const int result = ::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    if (result < 0) {
        const int error = getLastSocketError();
        const std::string errorText = getLastSocketErrorText(&error);
        NETWORK_LOG("In [%s::%s] Error binding socket sock = %" PRIu64 ", address [%s] port = %d err = %d, error = %s "
                    "opt_result = %d",
                    __FILE_NAME__, __FUNCTION__, static_cast<uint64_t>(sock), bindAddress.c_str(), port, result,
                    errorText.c_str(), optResult);
        char message[8096];
        std::snprintf(message, sizeof(message),
                      "Error binding socket sock = %" PRIu64 ", address [%s] port = %d err = %d, error = %s\n",
                      static_cast<uint64_t>(sock), bindAddress.c_str(), port, result, errorText.c_str());
        throw talvor_runtime_error(message);
    }
    portBound = true;
}

void ServerSocket::listen(int connectionQueueSize) {
    // A size of zero or less means stop listening: the handle is closed, and further down the
    // broadcast is paused, not ended.
    if (connectionQueueSize <= 0) {
        disconnectSocket();
    } else {
        if (!isHandleValid()) {
            sock = createStreamHandle();
            setBlocking(false);
        }
        // Covers a fresh handle as well as one reopened after disconnectSocket, which cleared
        // portBound.
        if (!portBound) {
            bind(boundPort);
        }
        const int result = ::listen(sock, connectionQueueSize);
        if (result < 0) {
            char message[8096];
            std::snprintf(message, sizeof(message),
                          "In [%s::%s] Error listening socket sock = %" PRIu64 ", err = %d, error = %s\n",
                          __FILE_NAME__, __FUNCTION__, static_cast<uint64_t>(sock), result,
                          getLastSocketErrorText().c_str());
            throwSocketError(message);
        }
    }
    if (basicMode) {
        return;
    }
    if (connectionQueueSize > 0) {
        if (broadCastThread == nullptr || !broadCastThread->getRunningStatus()) {
            startBroadCastThread();
        } else {
            broadCastThread->setPauseBroadcast(false);
        }
    } else if (broadCastThread != nullptr) {
        broadCastThread->setPauseBroadcast(true);
    }
}

// Returns a new Socket that the caller owns, or null. A blocked client gives null even with
// throwOnError set, while an empty queue on a non-blocking socket counts as an error and throws.
Socket *ServerSocket::accept(bool throwOnError) {
    if (!isHandleValid()) {
        if (throwOnError) {
            throwSocketError("socket is invalid!");
        }
        return nullptr;
    }
    sockaddr_in peer{};
    socklen_t peerLength = sizeof(peer);
    PLATFORM_SOCKET newSock;
    int error = 0;
    {
        MutexLocker locker(getReadMutex(), CODE_AT_LINE);
        // An accepted handle keeps the listening handle's blocking mode, as the
        // callers expect on every platform.
        const int flags = SOCK_CLOEXEC | (getBlocking() ? 0 : SOCK_NONBLOCK);
        newSock = ::accept4(sock, reinterpret_cast<sockaddr *>(&peer), &peerLength, flags);
        // Read right after the call, before logging or other system calls can overwrite it.
        error = newSock < 0 ? getLastSocketError() : 0;
    }
    if (isHandleValid(&newSock)) {
        char peerText[16] = "0.0.0.0";
        if (peer.sin_family == AF_INET) {
            ipNumberToText(ntohl(peer.sin_addr.s_addr), peerText);
        }
        NETWORK_LOG("got connection, newSock = %d client_host [%s]", newSock, peerText);
        if (isIPAddressBlocked(peerText)) {
            NETWORK_LOG("BLOCKING connection, newSock = %d client_host [%s]", newSock, peerText);
            ::close(newSock);
            return nullptr;
        }
        Socket *result = new Socket(newSock);
        result->setIpAddress(peerText);
        return result;
    }
    char message[8096];
    std::snprintf(message, sizeof(message),
                  "In [%s::%s Line: %d] Error accepting socket connection sock = %" PRIu64 ", err = %" PRIu64
                  ", error = %s",
                  __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<uint64_t>(sock), static_cast<uint64_t>(newSock),
                  getLastSocketErrorText(&error).c_str());
    NETWORK_LOG("%s", message);
    // Nobody is waiting to connect; the thread gives up its turn so that a polling caller does not
    // crowd out others.
    if (error == socketErrorWouldBlock) {
        sleepMillis(0);
    }
    if (throwOnError) {
        throwSocketError(message);
    }
    return nullptr;
}

void ServerSocket::addIPAddressToBlockedList(const std::string &ipAddress) {
    MutexLocker locker(&blockedListMutex, CODE_AT_LINE);
    // An address is stored once, so repeated blocking neither grows the list nor logs again.
    if (std::find(blockedIPList.begin(), blockedIPList.end(), ipAddress) == blockedIPList.end()) {
        blockedIPList.push_back(ipAddress);
        NETWORK_ERROR_LOG("In [%s::%s Line: %d] Blocked IP Address [%s].", __FILE_NAME__, __FUNCTION__, __LINE__,
                          ipAddress.c_str());
    }
}

bool ServerSocket::isIPAddressBlocked(const std::string &ipAddress) const {
    MutexLocker locker(&blockedListMutex, CODE_AT_LINE);
    return std::find(blockedIPList.begin(), blockedIPList.end(), ipAddress) != blockedIPList.end();
}

void ServerSocket::removeBlockedIPAddress(const std::string &ipAddress) {
    MutexLocker locker(&blockedListMutex, CODE_AT_LINE);
    blockedIPList.erase(std::remove(blockedIPList.begin(), blockedIPList.end(), ipAddress), blockedIPList.end());
}

bool ServerSocket::hasBlockedIPAddresses() const {
    MutexLocker locker(&blockedListMutex, CODE_AT_LINE);
    return !blockedIPList.empty();
}

void ServerSocket::clearBlockedIPAddressList() {
    MutexLocker locker(&blockedListMutex, CODE_AT_LINE);
    blockedIPList.clear();
}

void ServerSocket::startBroadCastThread() {
    // Ends the previous thread first, so that a socket has at most one broadcast thread and the
    // old pointer is not lost.
    stopBroadCastThread();
    broadCastThread = new BroadCastSocketThread(boundPort);
    broadCastThread->setThreadName(std::string(__FILE_NAME__) + "_" + std::to_string(__LINE__));
    broadCastThread->start();
}

void ServerSocket::stopBroadCastThread() {
    if (broadCastThread == nullptr) {
        return;
    }
    if (broadCastThread->canShutdown(false)) {
        sleepMillis(0);
    }
    // Waits for the thread before handing it over for deletion. Clearing the pointer afterwards
    // makes a second call harmless.
    broadCastThread->shutdownAndWait();
    // One that has not ended in time is deleted by the collector once it has.
    Thread::deleteWhenFinished(broadCastThread);
    broadCastThread = nullptr;
}

bool ServerSocket::isBroadCastThreadRunning() {
    return broadCastThread != nullptr && broadCastThread->getRunningStatus();
}

void ServerSocket::NETdiscoverUPnPDevices() {
    NETWORK_LOG("UPNP - Start");
    // Ends an earlier search first: assigning to a std::thread that is still joinable would
    // terminate the program. The call releases the lock on return, so it can be taken again below.
    waitForDiscoveryThread();
    // The search's data exist before the exit's end is registered, so that
    // they outlive it.
    UPNP_Tools::getForwardedPorts();
    // The static makes the registration happen once per process, however many searches are
    // started. Exit handlers run in reverse order, so data built before this point are still there
    // when the handler runs.
    static const bool exitEndRegistered = std::atexit(endDiscoveryAtExit) == 0;
    (void)exitEndRegistered;
    std::lock_guard<std::mutex> lock(upnpThreadLock());
    // Lowered before the thread starts; doing it afterwards could wipe out the mark of a search
    // that had already finished.
    discoveryFinished = false;
    upnpdiscoverThread = std::thread([this]() {
        pthread_setname_np(pthread_self(), "upnpdiscoverTh");
        // An exception leaving a thread's function would terminate the program, so it is logged
        // here and the finished flag is still set.
        try {
            UPNP_Tools::upnp_init(this);
        } catch (const std::exception &ex) {
            NETWORK_ERROR_LOG("In [%s::%s Line: %d] Error [%s]", __FILE_NAME__, __FUNCTION__, __LINE__, ex.what());
        }
        discoveryFinished = true;
    });
}

// Lists pairs of external and internal port. With maxPlayerCount 2, ftpServerPort 61358 and both
// game ports 61357, the result is 61357, 61358, 61359 and 61360, each paired with itself.
std::vector<std::pair<int, int>> ServerSocket::mappingList() const {
    std::vector<std::pair<int, int>> pairs;
    pairs.emplace_back(externalPort, boundPort);
    pairs.emplace_back(ftpServerPort, ftpServerPort);
    for (int i = 1; i <= maxPlayerCount; ++i) {
        pairs.emplace_back(ftpServerPort + i, ftpServerPort + i);
    }
    return pairs;
}

// Flattens the pairs into one list in which external and internal ports alternate, the order
// NETaddRedirects is given. A failed search leaves everything as it was.
void ServerSocket::UPNPInitStatus(bool result) {
    if (!result) {
        return;
    }
    std::vector<int> ports;
    for (const auto &pair : mappingList()) {
        ports.push_back(pair.first);
        ports.push_back(pair.second);
    }
    const std::vector<int> added = UPNP_Tools::NETaddRedirects(ports, false);
    // Locked only after the gateway has been asked, so that slow network calls do not hold the
    // mutex. Just the ports reported as added are kept, and endUPnPWork later gives back exactly
    // those.
    MutexLocker locker(&forwardedPortsMutex, CODE_AT_LINE);
    forwardedPorts.insert(forwardedPorts.end(), added.begin(), added.end());
}

}}  // namespace Shared::Platform
