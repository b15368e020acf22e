#include "platform/posix/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/common/chrono.h"
#include "platform/posix/network_log.h"
#include "platform/posix/socket_error_codes.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::sleepMillis;
using Shared::Util::SystemFlags;

int Socket::broadcastPort = 61357;
bool Socket::disableNagle = false;
int Socket::defaultSendBufferSize = -1;
int Socket::defaultReceiveBufferSize = -1;
std::atomic<int> Socket::receiveLimitMillis{3000};

namespace {

const int64_t retryLimitMillis = 3000;
const int64_t dataToReadLimitMillis = 1000;
const int64_t destructorWaitMillis = 2000;
// The longest one readiness wait of a retry loop lasts before the loop looks
// again whether the socket was closed meanwhile.
const int readinessSliceMillis = 50;
const std::size_t maxWatchedHandles = 64;
// A stream send never raises SIGPIPE and never blocks: every wait of a send is a
// bounded readiness wait of its own.
const int sendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int lastError() { return socketErrorNumberFromErrno(errno); }

bool isWouldBlock(int error) { return error == socketErrorWouldBlock; }

// poll on one handle, retried when a signal interrupts it.
int pollOne(PLATFORM_SOCKET handle, short events, int timeoutMillis, short &revents) {
    pollfd entry{handle, events, 0};
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMillis);
    } while (result < 0 && errno == EINTR);
    revents = entry.revents;
    if (result > 0 && (entry.revents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
    }
    return result;
}

// A closed or failed stream counts as readable: reading it tells what happened.
const short readableEvents = POLLIN | POLLHUP | POLLERR;

void printSelectError(const char *function, int line, int result) {
    std::printf("In [%s::%s] Line: %d, ERROR SELECTING SOCKET DATA retval = %d error = %s\n", __FILE_NAME__,
                function, line, result, Socket::getLastSocketErrorText().c_str());
}

bool skippedAddress(const std::string &text) {
    return text.empty() || text.compare(0, 4, "127.") == 0 || text.compare(0, 2, "0.") == 0;
}

std::string dottedText(uint32_t hostOrder) {
    char buffer[16];
    ipNumberToText(hostOrder, buffer);
    return buffer;
}

}  // namespace

int ipNumberToText(uint32_t address, char *buffer) {
    return std::snprintf(buffer, 16, "%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xff),
                         static_cast<int>((address >> 16) & 0xff), static_cast<int>((address >> 8) & 0xff),
                         static_cast<int>(address & 0xff));
}

Socket::Socket()
    : readMutex(new Mutex(CODE_AT_LINE)), writeMutex(new Mutex(CODE_AT_LINE)), destructorMutex(new Mutex(CODE_AT_LINE)) {
    sock = createStreamHandle();
    isBlocking = true;
    applyProcessOptions();
}

Socket::Socket(PLATFORM_SOCKET handle)
    : sock(handle),
      readMutex(new Mutex(CODE_AT_LINE)),
      writeMutex(new Mutex(CODE_AT_LINE)),
      destructorMutex(new Mutex(CODE_AT_LINE)) {}

PLATFORM_SOCKET Socket::createStreamHandle() {
    const PLATFORM_SOCKET handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (!isHandleValid(&handle)) {
        throwSocketError("Error creating socket");
    }
    return handle;
}

void Socket::applyProcessOptions() {
    if (disableNagle) {
        int flag = 1;
        if (::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof(flag)) < 0) {
            std::printf("Couldn't setsockopt(TCP_NODELAY)\n");
        }
    }
    if (defaultSendBufferSize >= 0) {
        int current = 0;
        socklen_t length = sizeof(current);
        const int readResult = ::getsockopt(sock, SOL_SOCKET, SO_SNDBUF, &current, &length);
        std::printf("Original setsockopt(SO_SNDBUF) = [%d] new will be [%d] ret = %d\n", current,
                    defaultSendBufferSize, readResult);
        if (::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &defaultSendBufferSize, sizeof(int)) < 0) {
            std::printf("Couldn't setsockopt(SO_SNDBUF) [%d]\n", defaultSendBufferSize);
        }
    }
    if (defaultReceiveBufferSize >= 0) {
        int current = 0;
        socklen_t length = sizeof(current);
        const int readResult = ::getsockopt(sock, SOL_SOCKET, SO_RCVBUF, &current, &length);
        std::printf("Original setsockopt(SO_RCVBUF) = [%d] new will be [%d] ret = %d\n", current,
                    defaultReceiveBufferSize, readResult);
        if (::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &defaultReceiveBufferSize, sizeof(int)) < 0) {
            std::printf("Couldn't setsockopt(SO_RCVBUF) [%d]\n", defaultReceiveBufferSize);
        }
    }
}

Socket::~Socket() {
    destructorMutex->lock();
    if (inSocketDestructor) {
        NETWORK_ERROR_LOG("In [%s::%s Line: %d] this->inSocketDestructor == true", __FILE_NAME__, __FUNCTION__,
                          __LINE__);
        destructorMutex->unlock();
        return;
    }
    inSocketDestructor = true;
    disconnectSocketHandle();
    // Another thread may still be inside a read or a write; give it up to two
    // seconds to leave, sleeping between looks.
    const int64_t start = nowMillis();
    bool busy = readMutex->getRefCount() > 0 || writeMutex->getRefCount() > 0;
    while (busy && nowMillis() - start <= destructorWaitMillis) {
        std::printf("Waiting in socket destructor\n");
        sleepMillis(5);
        busy = readMutex->getRefCount() > 0 || writeMutex->getRefCount() > 0;
    }
    destructorMutex->unlock();
    delete destructorMutex;
    if (busy) {
        // Freeing a lock its holder will still release would corrupt memory; the
        // two locks are left to the straggler instead.
        NETWORK_ERROR_LOG("In [%s::%s Line: %d] socket locks still held after %d ms; left allocated",
                          __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<int>(destructorWaitMillis));
        return;
    }
    delete readMutex;
    delete writeMutex;
}

void Socket::disconnectSocket() { disconnectSocketHandle(); }

void Socket::disconnectSocketAfterSending(int lingerMillis) {
    if (!isHandleValid()) {
        return;
    }
    PLATFORM_SOCKET handle = INVALID_PLATFORM_SOCKET;
    {
        MutexLocker writeLock(writeMutex, CODE_AT_LINE);
        MutexLocker readLock(readMutex, CODE_AT_LINE);
        std::swap(handle, sock);
    }
    if (handle == INVALID_PLATFORM_SOCKET) {
        return;
    }
    // A full close while the peer still sends would answer its bytes with a
    // reset, which throws away what is queued for it.
    ::shutdown(handle, SHUT_WR);
    std::thread([handle, lingerMillis]() {
        const int64_t until = nowMillis() + lingerMillis;
        char unread[4096];
        for (int64_t now = nowMillis(); now < until; now = nowMillis()) {
            pollfd entry{handle, POLLIN, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(std::min<int64_t>(100, until - now)));
            if (ready < 0 && errno != EINTR) {
                break;
            }
            if (ready > 0 && ::recv(handle, unread, sizeof unread, MSG_DONTWAIT) <= 0) {
                break;
            }
        }
        ::close(handle);
    }).detach();
}

void Socket::disconnectSocketHandle() {
    if (!isHandleValid()) {
        return;
    }
    MutexLocker writeLock(writeMutex, CODE_AT_LINE);
    MutexLocker readLock(readMutex, CODE_AT_LINE);
    if (sock == INVALID_PLATFORM_SOCKET) {
        return;
    }
    NETWORK_LOG("In [%s::%s Line: %d] calling shutdown and close for socket = %d", __FILE_NAME__, __FUNCTION__,
                __LINE__, sock);
    // Bytes of the peer's left unread would make the close a reset, which
    // throws away what this end still has queued for the peer (the host's
    // last word to a player it drops): they are read off first, without
    // waiting and only as many as a slow peer can have sent.
    char unread[4096];
    for (int pass = 0; pass < 64 && ::recv(sock, unread, sizeof unread, MSG_DONTWAIT) > 0; ++pass) {
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    sock = INVALID_PLATFORM_SOCKET;
}

uint32_t Socket::getIpAddressAsNumber(const std::string &text) const {
    const std::string &address = text.empty() ? connectedAddress : text;
    const in_addr_t parsed = ::inet_addr(address.c_str());
    if (parsed == INADDR_NONE) {
        return 0xffffffffu;
    }
    return ntohl(parsed);
}

void Socket::setBlocking(bool block) {
    if (isHandleValid()) {
        const int flags = ::fcntl(sock, F_GETFL, 0);
        const int wanted = block ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
        if (flags < 0 || ::fcntl(sock, F_SETFL, wanted) < 0) {
            isBlocking = block;
            throwSocketError("Error setting I/O mode for socket");
        }
    }
    isBlocking = block;
}

bool Socket::isHandleValid() const { return isHandleValid(&sock); }

// Descriptor 0 is a socket like any other where standard input was closed.
bool Socket::isHandleValid(const PLATFORM_SOCKET *handle) {
    return handle != nullptr && *handle != INVALID_PLATFORM_SOCKET && *handle >= 0;
}

int Socket::send(const void *data, int dataSize) {
    int result = 0;
    if (isHandleValid()) {
        result = sendWithRetries(static_cast<const char *>(data), dataSize);
        if (result == dataSize && result > 0) {
            return result;
        }
    }
    NETWORK_LOG("In [%s::%s Line: %d] send of %d bytes failed on socket %d, result %d", __FILE_NAME__, __FUNCTION__,
                __LINE__, dataSize, sock, result);
    disconnectSocket();
    return result > 0 ? -1 : result;
}

int Socket::sendWithRetries(const char *data, int dataSize) {
    int sent;
    int error;
    {
        MutexLocker locker(writeMutex, CODE_AT_LINE);
        sent = static_cast<int>(::send(sock, data, dataSize, sendFlags));
        error = sent < 0 ? lastError() : 0;
    }
    const SocketTimeout oneSecond{1, 0};
    if (sent < 0 && isWouldBlock(error)) {
        if (!isConnected()) {
            return sent;
        }
        const int64_t start = nowMillis();
        while (isWouldBlock(error) && nowMillis() - start <= retryLimitMillis) {
            MutexLocker locker(writeMutex, CODE_AT_LINE);
            if (!isConnected()) {
                return -1;
            }
            isWritable(&oneSecond, false);
            sent = static_cast<int>(::send(sock, data, dataSize, sendFlags));
            error = sent < 0 ? lastError() : 0;
        }
    }
    if (sent <= 0 || !isConnected()) {
        return sent;
    }
    int total = sent;
    const int64_t start = nowMillis();
    while (total < dataSize && nowMillis() - start <= retryLimitMillis) {
        MutexLocker locker(writeMutex, CODE_AT_LINE);
        if (!isConnected()) {
            return -1;
        }
        isWritable(&oneSecond, false);
        const int last = static_cast<int>(::send(sock, data + total, dataSize - total, sendFlags));
        if (last > 0) {
            total += last;
        } else if (last == 0 || !isWouldBlock(lastError())) {
            return -1;
        }
    }
    if (total < dataSize) {
        NETWORK_ERROR_LOG("In [%s::%s Line: %d] only %d of %d bytes left on socket %d within the time-out",
                          __FILE_NAME__, __FUNCTION__, __LINE__, total, dataSize, sock);
        return -1;
    }
    return isConnected() ? total : -1;
}

bool Socket::waitReadable(int64_t deadlineMillis) {
    const int64_t remaining = deadlineMillis - nowMillis();
    if (remaining <= 0) {
        return false;
    }
    PLATFORM_SOCKET handle;
    {
        MutexLocker locker(readMutex, CODE_AT_LINE);
        handle = sock;
    }
    if (!isHandleValid(&handle)) {
        return false;
    }
    // Waited on without the lock: a reader that waits for a stalled peer's
    // bytes must not keep the other threads from the socket. Were the handle
    // closed meanwhile, the wait ends at once (or, reused, within the slice)
    // and the caller finds the socket closed.
    short revents = 0;
    return pollOne(handle, POLLIN, static_cast<int>(std::min<int64_t>(remaining, readinessSliceMillis)), revents) >
               0 &&
           (revents & readableEvents) != 0;
}

std::string Socket::peerAddress() const { return ipAddress.empty() ? connectedAddress : ipAddress; }

void Socket::beginRecord() { recordDeadlineMillis = nowMillis() + receiveLimitMillis.load(); }

int Socket::receive(void *data, int dataSize, bool tryReceiveUntilDataSizeMet) {
    char *buffer = static_cast<char *>(data);
    int total = 0;
    int last = 0;
    bool timedOut = false;
    const int64_t recordDeadline = recordDeadlineMillis.load();
    const int64_t deadline = recordDeadline > 0 ? recordDeadline : nowMillis() + receiveLimitMillis.load();
    // One loop with one deadline: partial chunks of an until-size-met receive and
    // "would block" answers wait here rather than in nested calls. The read
    // itself never waits, whatever the socket's blocking mode: a blocking
    // read would hold readMutex for as long as the peer stays silent.
    while (isHandleValid()) {
        int error;
        {
            MutexLocker locker(readMutex, CODE_AT_LINE);
            if (!isHandleValid()) {
                break;
            }
            last = static_cast<int>(::recv(sock, buffer + total, dataSize - total, MSG_DONTWAIT));
            error = last < 0 ? lastError() : 0;
        }
        if (last > 0) {
            total += last;
            if (!tryReceiveUntilDataSizeMet || total >= dataSize) {
                return total;
            }
            if (SystemFlags::VERBOSE_MODE_ENABLED) {
                std::printf("WARNING, attempting to receive MORE data, bytesReceived = %d, dataSize = %d, "
                            "newBufferSize = %d\n",
                            total, dataSize, dataSize - total);
            }
        } else if (last == 0 || !isWouldBlock(error)) {
            break;
        }
        if (nowMillis() > deadline) {
            timedOut = true;
            break;
        }
        waitReadable(deadline);
    }
    recordTimeout = timedOut;
    if (total > 0) {
        NETWORK_ERROR_LOG("In [%s::%s Line: %d] %d of %d bytes of a record from [%s], the rest missing; closed",
                          __FILE_NAME__, __FUNCTION__, __LINE__, total, dataSize, peerAddress().c_str());
        disconnectSocket();
        return total;
    }
    if (timedOut) {
        NETWORK_ERROR_LOG("In [%s::%s Line: %d] none of %d bytes of a record from [%s] in time; closed",
                          __FILE_NAME__, __FUNCTION__, __LINE__, dataSize, peerAddress().c_str());
    }
    disconnectSocket();
    return last > 0 ? 0 : last;
}

int Socket::peekOnce(void *data, int dataSize, int &error) {
    MutexLocker locker(readMutex, CODE_AT_LINE);
    // A zero-size peek asks nothing of the stream; POSIX would still answer
    // "would block" on an idle one.
    if (!isHandleValid() || dataSize == 0) {
        error = 0;
        return 0;
    }
    const int length = static_cast<int>(::recv(sock, data, dataSize, MSG_PEEK | MSG_DONTWAIT));
    error = length < 0 ? lastError() : 0;
    return length;
}

int Socket::peek(void *data, int dataSize, bool mustGetData, int *lastSocketError) {
    int length = 0;
    int error = 0;
    if (isHandleValid()) {
        length = peekOnce(data, dataSize, error);
        if (lastSocketError != nullptr) {
            *lastSocketError = error;
        }
        if (length > 0) {
            return length;
        }
        if (length < 0 && isWouldBlock(error)) {
            if (!mustGetData) {
                return length;
            }
            const int64_t deadline = nowMillis() + retryLimitMillis;
            while (isWouldBlock(error) && isHandleValid() && nowMillis() <= deadline) {
                waitReadable(deadline);
                length = peekOnce(data, dataSize, error);
                if (lastSocketError != nullptr) {
                    *lastSocketError = error;
                }
                if (length >= 0) {
                    break;
                }
            }
            if (length > 0) {
                return length;
            }
        } else if (length < 0) {
            disconnectSocket();
        }
    }
    if (length == 0 && dataSize == 0 && (error == 0 || isWouldBlock(error))) {
        return 0;
    }
    if (!mustGetData && isWouldBlock(error)) {
        return length;
    }
    std::printf("** #2 Socket peek error for sock = %d err = %d lastSocketError = %d mustGetData = %d\n", sock,
                length, error, mustGetData);
    if (length != 0) {
        std::printf("** Disconnecting sock = %d\n", sock);
        disconnectSocket();
    } else {
        std::printf("** LAST CHANCE for disconnection check for sock = %d\n", sock);
        int lastChanceError = 0;
        if (peekOnce(data, dataSize, lastChanceError) <= 0) {
            std::printf("** Disconnecting sock = %d\n", sock);
            disconnectSocket();
        }
    }
    return length;
}

int Socket::getDataToRead(bool wantImmediateReply) {
    int count = 0;
    if (!isHandleValid()) {
        return 0;
    }
    const int64_t start = nowMillis();
    while (nowMillis() - start < dataToReadLimitMillis) {
        const int result = ::ioctl(sock, FIONREAD, &count);
        const int error = result < 0 ? lastError() : 0;
        if ((result < 0 && !isWouldBlock(error)) || (result == 0 && !isConnected())) {
            NETWORK_LOG("ERROR PEEKING SOCKET DATA, err = %d %s", result, getLastSocketErrorText(&error).c_str());
            return result < 0 ? 0 : count;
        }
        if (count > 0) {
            return count;
        }
        bool waiting;
        {
            MutexLocker locker(readMutex, CODE_AT_LINE);
            waiting = hasDataToRead(sock);
        }
        if (!waiting || wantImmediateReply) {
            return count;
        }
        sleepMillis(1);
    }
    return count;
}

bool Socket::hasDataToRead() {
    MutexLocker locker(readMutex, CODE_AT_LINE);
    return hasDataToRead(sock);
}

bool Socket::hasDataToReadWithWait(int waitMicroseconds) {
    PLATFORM_SOCKET handle;
    {
        MutexLocker locker(readMutex, CODE_AT_LINE);
        handle = sock;
    }
    // Waited on without the lock, as in waitReadable.
    return hasDataToReadWithWait(handle, waitMicroseconds);
}

bool Socket::isReadable(bool lockMutex) {
    MutexLocker locker(lockMutex ? readMutex : nullptr, CODE_AT_LINE);
    return hasDataToRead(sock);
}

bool Socket::isWritable(const SocketTimeout *timeout, bool lockMutex) {
    MutexLocker locker(lockMutex ? writeMutex : nullptr, CODE_AT_LINE);
    if (!isHandleValid()) {
        return false;
    }
    const int timeoutMillis = timeout == nullptr
                                  ? 0
                                  : static_cast<int>(timeout->seconds * 1000 + (timeout->microseconds + 999) / 1000);
    short revents = 0;
    const int result = pollOne(sock, POLLOUT, timeoutMillis, revents);
    if (result < 0) {
        const int error = getLastSocketError();
        NETWORK_LOG("In [%s::%s Line: %d] error while selecting socket data, err = %d, error = %s", __FILE_NAME__,
                    __FUNCTION__, __LINE__, result, getLastSocketErrorText(&error).c_str());
        NETWORK_ERROR_LOG("SOCKET DISCONNECTED In [%s::%s Line: %d] error while selecting socket data, err = %d, "
                          "error = %s",
                          __FILE_NAME__, __FUNCTION__, __LINE__, result, getLastSocketErrorText(&error).c_str());
        return false;
    }
    if (result == 0) {
        logWriteTimeout();
    }
    return true;
}

void Socket::logWriteTimeout() {
    const time_t now = std::time(nullptr);
    if (now - lastWriteTimeoutLogTime > 1) {
        lastWriteTimeoutLogTime = now;
        NETWORK_ERROR_LOG("SOCKET WRITE TIMEOUT In [%s::%s Line: %d] i = %d sock = %d [%s]", __FILE_NAME__,
                          __FUNCTION__, __LINE__, 0, sock, peerAddress().c_str());
    }
}

bool Socket::isConnected() {
    if (!isHandleValid()) {
        return false;
    }
    if (!isWritable(nullptr, true)) {
        NETWORK_LOG("ERROR isWritable failed.");
        return false;
    }
    if (!isReadable(true)) {
        return true;
    }
    char probe = 0;
    int error = 0;
    const int length = peek(&probe, 1, false, &error);
    if (length > 0 || (length < 0 && isWouldBlock(error))) {
        return isHandleValid();
    }
    if (length == 0) {
        std::printf("IsConnected socket has disconnected sock = %d err = %d lastSocketError = %d\n", sock, length,
                    error);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        NETWORK_ERROR_LOG("SOCKET DISCONNECTED In [%s::%s Line: %d] ERROR Peek failed, err = %d for socket: %d, "
                          "error = %s, lastSocketError = %d",
                          __FILE_NAME__, __FUNCTION__, __LINE__, length, sock,
                          getLastSocketErrorText(&error).c_str(), error);
    }
    return false;
}

bool Socket::hasDataToRead(PLATFORM_SOCKET handle) {
    if (!isHandleValid(&handle)) {
        return false;
    }
    short revents = 0;
    const int result = pollOne(handle, POLLIN, 0, revents);
    if (result < 0) {
        NETWORK_LOG("In [%s::%s Line: %d] ERROR SELECTING SOCKET DATA retval = %d error = %s", __FILE_NAME__,
                    __FUNCTION__, __LINE__, result, getLastSocketErrorText().c_str());
        printSelectError(__FUNCTION__, __LINE__, result);
        return false;
    }
    return result > 0 && (revents & readableEvents) != 0;
}

bool Socket::hasDataToRead(std::map<PLATFORM_SOCKET, bool> &socketTriggeredList) {
    std::vector<pollfd> watched;
    std::string handleText;
    for (const auto &entry : socketTriggeredList) {
        if (watched.size() >= maxWatchedHandles) {
            break;
        }
        if (entry.first == 0 || !isHandleValid(&entry.first)) {
            continue;
        }
        watched.push_back(pollfd{entry.first, POLLIN, 0});
        handleText += (handleText.empty() ? "" : ",") + std::to_string(entry.first);
    }
    if (watched.empty()) {
        return false;
    }
    int result;
    do {
        result = ::poll(watched.data(), watched.size(), 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        NETWORK_LOG("In [%s::%s Line: %d] ERROR SELECTING SOCKET DATA retval = %d error = %s socketDebugList [%s]",
                    __FILE_NAME__, __FUNCTION__, __LINE__, result, getLastSocketErrorText().c_str(),
                    handleText.c_str());
        printSelectError(__FUNCTION__, __LINE__, result);
        return false;
    }
    if (result == 0) {
        return false;
    }
    for (auto &entry : socketTriggeredList) {
        entry.second = false;
    }
    for (const pollfd &handle : watched) {
        if ((handle.revents & (readableEvents | POLLNVAL)) != 0) {
            socketTriggeredList[handle.fd] = true;
        }
    }
    return true;
}

bool Socket::hasDataToReadWithWait(PLATFORM_SOCKET handle, int waitMicroseconds) {
    if (!isHandleValid(&handle)) {
        return false;
    }
    short revents = 0;
    const int result = pollOne(handle, POLLIN, std::max(0, (waitMicroseconds + 999) / 1000), revents);
    if (result < 0) {
        const int error = errno;
        NETWORK_LOG("In [%s::%s Line: %d] ERROR SELECTING SOCKET DATA retval = %d error = %s", __FILE_NAME__,
                    __FUNCTION__, __LINE__, result, getLastSocketErrorText().c_str());
        // The handle waited on without its socket's lock was closed by its
        // owner meanwhile: nothing is left to read, and nothing went wrong.
        if (error == EBADF) {
            return false;
        }
        printSelectError(__FUNCTION__, __LINE__, result);
        return true;
    }
    return result > 0 && (revents & readableEvents) != 0;
}

std::string Socket::getHostName() {
    static std::mutex cacheMutex;
    static std::string cachedName;
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (cachedName.empty()) {
        char buffer[257] = {};
        if (::gethostname(buffer, sizeof(buffer) - 1) == 0) {
            cachedName = buffer;
        } else {
            NETWORK_LOG("result = %d, error = %s", -1, describeSocketError("").c_str());
        }
    }
    return cachedName;
}

std::vector<std::string> Socket::getLocalIPAddressList() {
    std::vector<std::string> addresses;
    char hostName[100] = {};
    if (::gethostname(hostName, sizeof(hostName) - 1) == 0) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (::getaddrinfo(hostName, nullptr, &hints, &found) == 0) {
            for (const addrinfo *entry = found; entry != nullptr; entry = entry->ai_next) {
                const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
                const std::string text = dottedText(ntohl(address->sin_addr.s_addr));
                if (!skippedAddress(text)) {
                    addresses.push_back(text);
                }
            }
            ::freeaddrinfo(found);
        }
    }
    getLocalIPAddressListForPlatform(addresses);
    return addresses;
}

void Socket::getLocalIPAddressListForPlatform(std::vector<std::string> &addresses) {
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        return;
    }
    for (const ifaddrs *entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0 ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        const std::string text = dottedText(ntohl(address->sin_addr.s_addr));
        if (!skippedAddress(text) && std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
            addresses.push_back(text);
        }
    }
    ::freeifaddrs(interfaces);
}

std::string Socket::getBroadcastAddressForInterface(const std::string &ipText) {
    std::string result;
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        return result;
    }
    for (const ifaddrs *entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || entry->ifa_netmask == nullptr) {
            continue;
        }
        const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr);
        const uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_netmask)->sin_addr.s_addr);
        uint32_t broadcast = address & mask;
        if ((entry->ifa_flags & IFF_BROADCAST) != 0) {
            broadcast |= ~mask;
        }
        if (dottedText(address) == ipText) {
            result = dottedText(broadcast);
        }
    }
    ::freeifaddrs(interfaces);
    return result;
}

int Socket::getLastSocketError() { return lastError(); }

std::string Socket::describeSocketError(const std::string &prefix, int errorNumber) {
    return describeErrorNumber(prefix, errorNumber == 0 ? getLastSocketError() : errorNumber);
}

std::string Socket::describeErrorNumber(const std::string &prefix, int number) {
    std::string text = prefix + ": " + socketErrorMessage(number) + " (" + std::to_string(number) + ")";
    if (text.size() > 8095) {
        text.resize(8095);
    }
    return text;
}

std::string Socket::getLastSocketErrorText(const int *errorNumber) {
    const int number = errorNumber != nullptr ? *errorNumber : getLastSocketError();
    return "(Error: " + std::to_string(number) + " - [" + describeErrorNumber("", number) + "])";
}

void Socket::throwSocketError(const std::string &message) {
    throw talvor_runtime_error(message + " " + getLastSocketErrorText());
}

}}  // namespace Shared::Platform
