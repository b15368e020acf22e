/*
 * Carries one IRC connection between the chat library and the server through a loopback socket, so
 * that what the server sends passes the line filter before the library reads it. open starts the
 * server connection and returns the loopback port, and expectLibrarySocket must name the library's
 * socket before pump can accept it. The caller's loop collects the sockets with addDescriptors,
 * polls them and hands the results to pump, which does the accepting, reading and writing without
 * blocking. toLibrary and toServer hold the bytes still under way in each direction.
 */
#include "platform/posix/irc_server_relay.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/network_log.h"

namespace Shared { namespace Platform {

namespace {

const std::size_t readChunk = 4096;
// The server is read no further while this much waits for the library.
const std::size_t maxWaitingForLibrary = 64 * 1024;

// The connect does not block, but the name lookup before it waits for its answer. EINPROGRESS
// counts as success here, and finishConnecting learns the real outcome later. The first IPv4
// address found is the one tried.
int connectWithoutWaiting(const std::string &host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

// The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname then
// reads back which it was.
int listenOnLoopback(int &port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The search begins at the relay's own entries, because the caller's list opens with the library's
// descriptors. A descriptor that was not polled gives 0, no events.
short eventsOf(const std::vector<pollfd> &watched, std::size_t first, int fd) {
    for (std::size_t i = first; i < watched.size(); ++i) {
        if (watched[i].fd == fd) return watched[i].revents;
    }
    return 0;
}

}  // namespace

IrcServerRelay::~IrcServerRelay() { close(); }

// The -1 left behind marks the socket as absent for the checks on it and makes a second call do
// nothing.
void IrcServerRelay::closeDescriptor(int &fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void IrcServerRelay::close() {
    if (lines.droppedLines() > 0 || lines.cutLines() > 0) {
        NETWORK_LOG("IRC: %lu lines from the server dropped, %lu cut", lines.droppedLines(), lines.cutLines());
    }
    closeDescriptor(listener);
    closeDescriptor(server);
    closeDescriptor(library);
}

// Returns 0 on failure, a value no listening port has. The server connection may still be under
// way when the port is returned.
int IrcServerRelay::open(const std::string &host, int port) {
    close();
    server = connectWithoutWaiting(host, port);
    if (server < 0) return 0;
    serverConnecting = true;
    int relayPort = 0;
    listener = listenOnLoopback(relayPort);
    if (listener < 0) {
        close();
        return 0;
    }
    return relayPort;
}

// The library's end of the loopback connection is known by its local address and port, which
// acceptLibrary compares with those of the peer.
void IrcServerRelay::expectLibrarySocket(int fd) {
    socklen_t length = sizeof(libraryAddress);
    libraryAddressKnown = ::getsockname(fd, reinterpret_cast<sockaddr *>(&libraryAddress), &length) == 0;
}

// Reading from the server pauses while 64 KiB or more wait for the library. POLLOUT is asked for
// only during the connect or with bytes to send, since an idle socket is nearly always writable
// and would wake each poll at once.
void IrcServerRelay::addDescriptors(std::vector<pollfd> &watched) const {
    if (listener >= 0) watched.push_back(pollfd{listener, POLLIN, 0});
    if (server >= 0) {
        short events = 0;
        if (!serverConnecting && toLibrary.size() < maxWaitingForLibrary) events |= POLLIN;
        if (serverConnecting || !toServer.empty()) events |= POLLOUT;
        watched.push_back(pollfd{server, events, 0});
    }
    if (library >= 0) {
        watched.push_back(pollfd{library, static_cast<short>(POLLIN | (toLibrary.empty() ? 0 : POLLOUT)), 0});
    }
}

void IrcServerRelay::pump(const std::vector<pollfd> &watched, std::size_t first) {
    // The events are looked up before anything is accepted or closed, so a library socket accepted
    // in this call counts as having none and is first read after the next poll.
    const short listenerEvents = listener >= 0 ? eventsOf(watched, first, listener) : 0;
    const short serverEvents = server >= 0 ? eventsOf(watched, first, server) : 0;
    const short libraryEvents = library >= 0 ? eventsOf(watched, first, library) : 0;
    if (listenerEvents != 0) acceptLibrary();
    if (serverConnecting && serverEvents != 0) finishConnecting();
    if (server >= 0 && !serverConnecting && (serverEvents & (POLLIN | POLLHUP | POLLERR)) != 0) readServer();
    if (library >= 0 && (libraryEvents & (POLLIN | POLLHUP | POLLERR)) != 0) readLibrary();
    // Sending is tried without waiting for POLLOUT, as the reads above may just have filled the
    // strings; what a socket does not take stays for a later call.
    if (server >= 0 && !serverConnecting && !flush(server, toServer)) endServer();
    if (library >= 0 && !flush(library, toLibrary)) endLibrary();
    // An ended side closes the other once what it sent has been passed on.
    if (serverEnded && library >= 0 && toLibrary.empty()) closeDescriptor(library);
    if (serverEnded && library < 0) closeDescriptor(listener);
    if (libraryEnded && server >= 0 && toServer.empty()) closeDescriptor(server);
}

void IrcServerRelay::acceptLibrary() {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const int fd = ::accept4(listener, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const bool isLibrary = libraryAddressKnown && peer.sin_addr.s_addr == libraryAddress.sin_addr.s_addr &&
                           peer.sin_port == libraryAddress.sin_port;
    // After a refused connection the listener stays open, so the library can still get in. Once
    // the library is accepted the listener is closed, as one connection is all the relay serves.
    if (!isLibrary || library >= 0) {
        NETWORK_LOG("IRC: a connection to the chat's relay from another program was closed");
        ::close(fd);
        return;
    }
    library = fd;
    closeDescriptor(listener);
}

// For a connect that did not block, SO_ERROR holds the result once poll reports the socket.
void IrcServerRelay::finishConnecting() {
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(server, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        printNetworkVerbose("===> IRC Could not connect to the server: %s\n", std::strerror(error));
        endServer();
        return;
    }
    serverConnecting = false;
}

void IrcServerRelay::readServer() {
    char buffer[readChunk];
    const ssize_t count = ::recv(server, buffer, sizeof(buffer), 0);
    if (count > 0) {
        lines.feed(buffer, static_cast<std::size_t>(count), toLibrary);
    } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        endServer();
    }
}

void IrcServerRelay::readLibrary() {
    char buffer[readChunk];
    const ssize_t count = ::recv(library, buffer, sizeof(buffer), 0);
    if (count > 0) {
        toServer.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        endLibrary();
    }
}

// Returns false only for a broken connection; a full socket gives true and leaves the rest in
// pending. MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE, which by default ends
// the process.
bool IrcServerRelay::flush(int fd, std::string &pending) {
    while (!pending.empty()) {
        const ssize_t sent = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            pending.erase(0, static_cast<std::size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

// Bytes for the server have no reader any more and are dropped, but toLibrary is kept, so that
// pump can still pass on the server's last lines.
void IrcServerRelay::endServer() {
    serverEnded = true;
    serverConnecting = false;
    toServer.clear();
    closeDescriptor(server);
}

// The mirror of endServer: toServer is kept, so that the library's last output, such as a QUIT,
// still reaches the server.
void IrcServerRelay::endLibrary() {
    libraryEnded = true;
    toLibrary.clear();
    closeDescriptor(library);
}

}}  // namespace Shared::Platform
