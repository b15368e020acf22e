/*
 * Carries out the data side of the FTP commands: it sets up data connections and moves listings,
 * downloads and uploads over them. PORT and PASV only record in the session how the next
 * connection is to be made; a transfer or listing command then opens it. Listings are sent whole
 * within their command, while a download or upload is stored in the session's transfer and
 * advanced one block per call of ftpExecTransmission until that closes it. Client errors are
 * answered here with a reply code, so the command handlers return 0 either way. Session state is
 * changed without a lock, so this code relies on running on one thread.
 */
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ftp_core_state.h"

namespace Shared { namespace Platform { namespace LarkspurInternal {

namespace {

// Indexed by month minus one, so month 3 picks entry 2, "Mar". Fixed English text keeps the long
// listing independent of the process locale, which clients that parse the line depend on.
const char *const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The values are compared for equality and not combined as bits. listingLine treats whatever is
// neither LIST_NAMES nor LIST_MACHINE as the long format.
enum ListingFormat { LIST_LONG = 1, LIST_NAMES = 2, LIST_MACHINE = 8 };

// Returns a negative handle on failure, which callers test before use. The result of setsockopt is
// not checked: without the option the socket still works, but a bind to a recently used port may
// be refused.
int makeStreamSocket() {
    const int handle = socket(AF_INET, SOCK_STREAM, 0);
    if (handle >= 0) {
        const int on = 1;
        // Lets a session's fixed port be bound again while old connections on it still linger in
        // TIME_WAIT.
        setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    }
    return handle;
}

// Binds on all local interfaces. Port 0 asks the system for any free port, and a failed bind
// leaves the socket unbound, so callers may try again on the same handle with port 0.
bool bindTo(int handle, uint16_t port) {
    struct sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
}

// The address the session's client reached this host on: where it can reach
// the passive listener too. A host seen on several networks (a LAN player and
// one through the router, or loopback and a LAN) must not tell one client the
// address another one used.
uint32_t addressClientReached(const FtpSession &session, uint32_t fallback) {
    struct sockaddr_in local;
    socklen_t localLength = sizeof(local);
    // The control connection's own local end shows which of the host's addresses this client used.
    // The fallback serves when there is no control socket, the query fails or the address is
    // unspecified.
    if (session.ctrlSocket >= 0 &&
        getsockname(session.ctrlSocket, reinterpret_cast<sockaddr *>(&local), &localLength) == 0 &&
        local.sin_family == AF_INET && local.sin_addr.s_addr != htonl(INADDR_ANY)) {
        // Addresses are kept in host byte order in the session and the core; they are converted
        // only at the socket calls.
        return ntohl(local.sin_addr.s_addr);
    }
    return fallback;
}

// Creates the session's listener and returns it, or -1 with the handle already closed. ip and port
// are written only on success, and the caller then owns the listener.
int ftpEstablishPassive(int sessionId, uint32_t &ip, uint16_t &port) {
    FtpCore &c = core();
    int handle = makeStreamSocket();
    if (handle < 0) {
        trace("PASSIVE CONNECTION In ftpEstablishDataConnection setsockopt failed about to Close socket = %d, for "
              "sessionId = %d\n",
              handle, sessionId);
        return -1;
    }
    // Each session has a port of its own, so listeners of different sessions do not compete: with
    // a base of 5000, session 3 asks for 5003.
    const int wanted = c.passivePortBase + sessionId;
    // The session's own port is the one a host forwards through its router;
    // when another program holds it, any free port still serves a peer that
    // reaches this host directly, which beats refusing the transfer.
    if (!bindTo(handle, static_cast<uint16_t>(wanted)) && !bindTo(handle, 0)) {
        trace("\nERROR In ftpEstablishDataConnection passive bind failed for sessionId = %d using port #: %d about to "
              "close socket = %d\n",
              sessionId, wanted, handle);
        ftpCloseSocket(handle);
        return -1;
    }
    // The port is read back from the socket, because after the fallback to port 0 only the system
    // knows which one was chosen. Announcing the wanted port would then send the client to the
    // wrong place.
    struct sockaddr_in bound;
    socklen_t boundLength = sizeof(bound);
    if (getsockname(handle, reinterpret_cast<sockaddr *>(&bound), &boundLength) != 0) {
        trace("\nERROR In ftpEstablishDataConnection passive getsockname failed for sessionId = %d using port #: %d "
              "about to close socket = %d\n",
              sessionId, wanted, handle);
        ftpCloseSocket(handle);
        return -1;
    }
    if (listen(handle, 100) != 0) {
        trace("\nERROR In ftpEstablishDataConnection passive listen failed for sessionId = %d using port #: %d about "
              "to close socket = %d\n",
              sessionId, wanted, handle);
        ftpCloseSocket(handle);
        return -1;
    }
    // Both values come from the live sockets, the address from the control connection and the port
    // from the listener, and go into the PASV reply.
    ip = addressClientReached(c.sessions[sessionId], c.ownAddress);
    port = ntohs(bound.sin_port);
    return handle;
}

// Connects out to the client at the port its last PORT command gave. Returns the connected socket,
// or -1 after closing what was opened; the 425 reply is left to openDataConnection.
int ftpEstablishActive(int sessionId) {
    const FtpSession &session = core().sessions[sessionId];
    int handle = makeStreamSocket();
    if (handle < 0) {
        trace("In ftpEstablishDataConnection #1 about to Close socket = %d, for sessionId = %d\n", handle, sessionId);
        return -1;
    }
    // Port 20 is the custom source of active data, but it may be taken or need
    // privileges: any local port serves the client as well.
    if (!bindTo(handle, 20) && !bindTo(handle, 0)) {
        trace("In ftpEstablishDataConnection #2 about to Close socket = %d, for sessionId = %d\n", handle, sessionId);
        ftpCloseSocket(handle);
        return -1;
    }
    // Set before connect, because on Linux a send time-out also bounds connect. An unreachable
    // client would otherwise hold up the caller for the system's much longer limit.
    ftpSetSocketTimeouts(handle);
    struct sockaddr_in peer;
    std::memset(&peer, 0, sizeof(peer));
    peer.sin_family = AF_INET;
    // The target is the session's remoteIp. The address part of the PORT arguments is skipped by
    // ftpCmdPort and plays no role here.
    peer.sin_addr.s_addr = htonl(session.remoteIp);
    peer.sin_port = htons(session.activeDataPort);
    // Port 0 means that no usable PORT command was received; the test comes first so that no
    // connection is tried.
    if (session.activeDataPort == 0 || connect(handle, reinterpret_cast<sockaddr *>(&peer), sizeof(peer)) != 0) {
        trace("In ftpEstablishDataConnection #3 about to Close socket = %d, for sessionId = %d\n", handle, sessionId);
        ftpCloseSocket(handle);
        return -1;
    }
    return handle;
}

// Whether the peer has already closed the connection without sending anything.
bool closedByPeer(int socket) {
    // With a zero time-out poll only looks and does not wait, and MSG_PEEK leaves a waiting byte
    // for the real reader. A recv result of 0 is an orderly close; pending data gives 1 and an
    // error -1, and both count as not closed.
    pollfd waiting = {socket, POLLIN, 0};
    char probe;
    return poll(&waiting, 1, 0) > 0 && recv(socket, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// A trusted peer's data connection, or -1. When the client only reads from it
// (downloads and listings), connections it has already closed are passed over:
// a client opens one before every command that may need it, and closes it again
// when the command is refused, so such a connection waits in the queue of the
// listening socket and would swallow the next transfer.
int ftpAcceptDataConnection(int listener, bool skipClosed) {
    FtpCore &c = core();
    // One deadline covers the whole wait, however many closed connections are passed over. With
    // 10000 ms and 3000 ms already spent, the next poll gets 7000 ms, not a fresh 10000.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.dataTimeoutMillis.load());
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd waiting = {listener, POLLIN, 0};
        // The check of left must come before poll, which takes a negative time-out as waiting
        // without limit.
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0) {
            trace("ERROR In ftpAcceptDataConnection accept failed, dataSocket = %d, listner = %d\n", -1, listener);
            return -1;
        }
        struct sockaddr_in peer;
        socklen_t peerLength = sizeof(peer);
        int accepted = accept(listener, reinterpret_cast<sockaddr *>(&peer), &peerLength);
        if (accepted < 0) {
            trace("ERROR In ftpAcceptDataConnection accept failed, dataSocket = %d, listner = %d\n", accepted, listener);
            return -1;
        }
        trace("In ftpAcceptDataConnection accept new socket = %d, listner =%d\n", accepted, listener);
        const uint32_t peerIp = ntohl(peer.sin_addr.s_addr);
        // Without a hook no peer counts as trusted. A refused peer ends the wait with -1; the loop
        // goes on only for connections skipped as closed.
        if (c.trustedClient == nullptr || !c.trustedClient(peerIp)) {
            trace("ERROR: Connection with %s is NOT a valid trusted client, dropping connection closing socket = %d.\n",
                  dottedAddress(peerIp).c_str(), accepted);
            ftpCloseSocket(accepted);
            return -1;
        }
        // Uploads pass false for skipClosed: a client that connects and closes without sending a
        // byte is then storing an empty file, which is a valid transfer.
        if (skipClosed && closedByPeer(accepted)) {
            ftpCloseSocket(accepted);
            continue;
        }
        ftpSetSocketTimeouts(accepted);
        return accepted;
    }
}

// The data connection of a command, or -1 after the 425 reply.
int openDataConnection(int sessionId, bool clientReads) {
    // Follows the mode set by the last PORT or PASV. In passive mode the listener stays open after
    // the accept, so the session can use it for later transfers.
    FtpSession &session = core().sessions[sessionId];
    if (session.passiveMode) {
        const int data =
            session.passiveDataSocket > 0 ? ftpAcceptDataConnection(session.passiveDataSocket, clientReads) : -1;
        if (data < 0) {
            ftpSendReply(sessionId, 425, "Could not establish passive data connection.");
        }
        return data;
    }
    const int data = ftpEstablishActive(sessionId);
    if (data < 0) {
        ftpSendReply(sessionId, 425, "Could not establish data connection.");
    }
    return data;
}

// send may take only part of the data, so the loop goes on from the first unsent byte. A time-out
// or a lost connection gives false, and a length of 0 succeeds at once.
bool sendData(int socket, const char *data, std::size_t length) {
    std::size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a connection closed by the client into an error result; without it
        // SIGPIPE would by default end the whole process.
        const ssize_t count = send(socket, data + sent, length - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// From here on the session's transfer owns the file and the data socket, and ftpCloseTransmission
// releases both. op is 1 for a download and 2 for an upload; size matters only for downloads. The
// increment of openTransfers is matched by the decrement there.
void ftpStartTransfer(int sessionId, int op, int file, int dataSocket, uint32_t size) {
    FtpTransfer &transfer = core().sessions[sessionId].transfer;
    transfer.op = op;
    transfer.fsHandle = file;
    transfer.activeDataSocket = dataSocket;
    transfer.remainingBytes = size;
    ++core().openTransfers;
}

// Builds one finished line ending in CR LF. The name is the directory entry's, while info may
// describe the target of a link, since sendListing resolves the path first.
std::string listingLine(int format, const FtpPathInfo &info, const char *name, int currentYear) {
    char line[FTP_BLOCK_SIZE];
    if (format == LIST_NAMES) {
        std::snprintf(line, sizeof(line), "%s\r\n", name);
    } else if (format == LIST_MACHINE) {
        const char *type = info.type == 1 ? "Type=file" : (info.type == 2 ? "Type=dir" : "Type=OS.unix=slink");
        // The time fields are zero-padded and run together, so month 3, day 5 becomes 0305. The
        // space after the last semicolon separates the facts from the name and must stay.
        std::snprintf(line, sizeof(line), "%s;Size=%u;Modify=%04d%02d%02d%02d%02d%02d;Perm=r; %s\r\n", type, info.size,
                      info.year, info.month, info.day, info.hour, info.minute, info.second, name);
    } else {
        // Only this letter depends on the entry: the rwx letters and both "ftp" owner names are
        // fixed text and say nothing about the real file mode.
        const char kind = info.type == 2 ? 'd' : (info.type == 1 ? '-' : 'l');
        const char *month = monthNames[(info.month - 1) % 12];
        // As in ls, entries of the current year show the time and others the year. Both take five
        // characters, "14:07" or the year padded by %5d, so the names stay in one column.
        if (info.year == currentYear) {
            std::snprintf(line, sizeof(line), "%crwxrwxrwx %4u %-8s %-8s %8u %s %02d %02d:%02d %s\r\n", kind,
                          info.links, "ftp", "ftp", info.size, month, info.day, info.hour, info.minute, name);
        } else {
            std::snprintf(line, sizeof(line), "%crwxrwxrwx %4u %-8s %-8s %8u %s %02d %5d %s\r\n", kind, info.links,
                          "ftp", "ftp", info.size, month, info.day, info.year, name);
        }
    }
    return line;
}

// tm_year counts from 1900, so 124 stands for 2024. On failure the result is 0, which matches no
// ordinary year, and the listing then shows years instead of times.
int currentLocalYear() {
    const time_t now = time(nullptr);
    struct tm local;
    return localtime_r(&now, &local) ? local.tm_year + 1900 : 0;
}

// Sends the replies and the lines but leaves dataSocket open; listWorkingDir closes it on each
// path.
void sendListing(int dataSocket, int sessionId, const std::string &realDir, int format) {
    DIR *dir = opendir(realDir.c_str());
    if (dir == nullptr) {
        trace("ERROR opendir [%s] returned errno: %#x for sessionId = %d, dataSocket = %d\n", realDir.c_str(), errno,
              sessionId, dataSocket);
        ftpSendReply(sessionId, 451, "Could not open directory.");
        return;
    }
    // Sent only once the directory is open, so a directory that cannot be opened is answered with
    // 451 and no opening reply.
    ftpSendReply(sessionId, 150, "Here comes the listing");
    trace("In sendListing about to read dir contents [%s] for sessionId = %d, dataSocket = %d\n", realDir.c_str(),
          sessionId, dataSocket);
    const int currentYear = currentLocalYear();
    const std::string &workingDir = core().sessions[sessionId].workingDir;
    bool failed = false;
    int linesSent = 0;
    while (struct dirent *entry = readdir(dir)) {
        // Drops "." and ".." and with them all other names that start with a dot.
        if (entry->d_name[0] == '.') {
            continue;
        }
        // The entry is resolved again through the session's client path rather than appended to
        // realDir, so that links are followed and checked against the account's root.
        const std::string realPath = ftpGetRealPath(sessionId, workingDir + "/" + entry->d_name);
        if (realPath.empty()) {
            continue;  // a link out of the root: not shown
        }
        FtpPathInfo info;
        const bool known = ftpStatPath(realPath, info);
        trace("ftpGetRealPath() returned [%s] stat() = %d\n", realPath.c_str(), known ? 0 : -1);
        if (!known) {
            failed = true;
            continue;
        }
        const std::string line = listingLine(format, info, entry->d_name, currentYear);
        sendData(dataSocket, line.data(), line.size());
        ++linesSent;
    }
    closedir(dir);
    // One unreadable entry does not spoil the listing: with three lines sent and one failed, the
    // reply is 226. Only when entries failed and no line was sent is it 451. An empty directory
    // has no failure and ends with 226.
    if (failed && linesSent == 0) {
        trace("ERROR in sendListing err = %d, path = [%s] for sessionId = %d, dataSocket = %d\n", -1, realDir.c_str(),
              sessionId, dataSocket);
        ftpSendReply(sessionId, 451, "Could not read directory.");
        return;
    }
    ftpSendReply(sessionId, 226, "Directory send OK");
}

int listWorkingDir(int sessionId, int format, const char *command) {
    // An empty result is not tested here: opendir then fails in sendListing and the client gets
    // 451.
    const std::string realDir = ftpGetRealPath(sessionId, core().sessions[sessionId].workingDir);
    int data = openDataConnection(sessionId, true);
    if (data < 0) {
        return 0;
    }
    sendListing(data, sessionId, realDir, format);
    trace("In ftpCmd%s about to Close socket = %d for sessionId = %d\n", command, data, sessionId);
    ftpCloseSocket(data);
    return 0;
}

}  // namespace

// May be called with no transfer running, as ABOR does. An op of 0 then keeps the file handle and
// the count of open transfers untouched.
void ftpCloseTransmission(int sessionId) {
    FtpTransfer &transfer = core().sessions[sessionId].transfer;
    ftpCloseSocket(transfer.activeDataSocket);
    if (transfer.op != 0) {
        if (transfer.fsHandle >= 0) {
            close(transfer.fsHandle);
        }
        if (core().openTransfers > 0) {
            --core().openTransfers;
        }
    }
    // Resetting op to 0 marks the transfer as ended, so a second call cannot close the same
    // descriptor number again after it was given to another file.
    transfer = FtpTransfer();
}

// Moves at most one block and returns 0 while the transfer goes on, 1 once it has ended, and -1
// when none is running. Each return of 1 follows a final reply and ftpCloseTransmission, so the
// caller has nothing left to release.
int ftpExecTransmission(int sessionId) {
    FtpSession &session = core().sessions[sessionId];
    FtpTransfer &transfer = session.transfer;
    // Each step counts as activity, so a long transfer does not look idle although no command
    // arrives.
    session.lastActivity = nowSeconds();
    char block[FTP_BLOCK_SIZE];
    if (transfer.op == 1) {
        // An empty file must end before the read, whose result of 0 would be taken for a file
        // error.
        if (transfer.remainingBytes == 0) {
            ftpSendReply(sessionId, 226, "File send OK");
            ftpCloseTransmission(sessionId);
            return 1;
        }
        const ssize_t count = read(transfer.fsHandle, block, sizeof(block));
        // End of file while bytes are still owed means the file shrank after its size was taken.
        // The client was told the larger size, so this is an error and not a normal end.
        if (count <= 0) {
            trace("ERROR in ftpExecTransmission ftpReadFile returned = %zd for sessionId = %d\n", count, sessionId);
            ftpSendReply(sessionId, 451, "File error");
            ftpCloseTransmission(sessionId);
            return 1;
        }
        // A file that grew since its size was taken sends only that size.
        const uint32_t used = std::min<uint32_t>(static_cast<uint32_t>(count), transfer.remainingBytes);
        transfer.remainingBytes -= used;
        if (!sendData(transfer.activeDataSocket, block, used)) {
            ftpSendReply(sessionId, 426, "Data connection error");
            ftpCloseTransmission(sessionId);
            return 1;
        }
        // Ending in the same step as the last block sends the reply and closes the data connection
        // without waiting for another call.
        if (transfer.remainingBytes == 0) {
            ftpSendReply(sessionId, 226, "File send OK");
            ftpCloseTransmission(sessionId);
            return 1;
        }
        return 0;
    }
    if (transfer.op == 2) {
        std::size_t gathered = 0;
        bool closedByClient = false;
        bool receiveFailed = false;
        // Gathers a full block before writing, since recv may return small pieces. The end of an
        // upload is marked only by the client closing the connection: a file of exactly one block
        // returns 0 here first, and the next call receives 0 bytes and replies 226.
        while (gathered < sizeof(block)) {
            const ssize_t count = recv(transfer.activeDataSocket, block + gathered, sizeof(block) - gathered, 0);
            if (count == 0) {
                closedByClient = true;
                break;
            }
            if (count < 0) {
                const int error = errno;
                trace("ftpExecTransmission ERROR ON RECEIVE for socket = %d, data len = %zu, error = %d [%s]\n",
                      transfer.activeDataSocket, gathered, error, std::strerror(error));
                receiveFailed = true;
                break;
            }
            gathered += static_cast<std::size_t>(count);
        }
        // The write comes before the two checks below, so bytes that arrived ahead of a close or
        // an error still reach the file. A short write counts as a failure.
        if (gathered > 0 && write(transfer.fsHandle, block, gathered) != static_cast<ssize_t>(gathered)) {
            trace("ERROR in ftpExecTransmission ftpWriteFile returned = %d for sessionId = %d\n", -1, sessionId);
            ftpSendReply(sessionId, 451, "File error");
            ftpCloseTransmission(sessionId);
            return 1;
        }
        if (receiveFailed) {
            ftpSendReply(sessionId, 426, "Data connection error");
            ftpCloseTransmission(sessionId);
            return 1;
        }
        if (closedByClient) {
            ftpSendReply(sessionId, 226, "File received OK");
            ftpCloseTransmission(sessionId);
            return 1;
        }
        return 0;
    }
    return -1;
}

int ftpCmdPort(int sessionId, const std::string &args) {
    FtpSession &session = core().sessions[sessionId];
    int commas = 0;
    std::size_t position = 0;
    // Skips the four address numbers and stops just behind the fourth comma, where the port
    // begins.
    while (commas < 4 && (position = args.find(',', position)) != std::string::npos) {
        ++commas;
        ++position;
    }
    uint16_t port = 0;
    if (commas == 4) {
        const char *cursor = args.c_str() + position;
        char *end = nullptr;
        const long high = std::strtol(cursor, &end, 0);
        long low = 0;
        if (end != nullptr && *end == ',') {
            low = std::strtol(end + 1, nullptr, 0);
        }
        // The port comes as two bytes, high one first: "19,137" gives 19 * 256 + 137 = 5001. With
        // fewer than four commas it stays 0, and ftpEstablishActive refuses to connect.
        port = static_cast<uint16_t>(((high & 0xff) << 8) | (low & 0xff));
    }
    // Active mode has no use for the listener, so it is closed, and a later PASV sets up a new
    // one.
    if (session.passiveDataSocket > 0) {
        trace("In ftpCmdPort about to Close socket = %d for sessionId = %d\n", session.passiveDataSocket, sessionId);
        ftpCloseSocket(session.passiveDataSocket);
    }
    session.activeDataPort = port;
    session.passiveMode = false;
    ftpSendReply(sessionId, 200, "PORT command successful. Consider using PASV.");
    return 0;
}

int ftpCmdPasv(int sessionId, const std::string &) {
    FtpCore &c = core();
    FtpSession &session = c.sessions[sessionId];
    // A listener from an earlier PASV is used again with its stored address and port; handles of 0
    // or below count as none.
    if (session.passiveDataSocket <= 0) {
        uint32_t ip = 0;
        uint16_t port = 0;
        const int listener = ftpEstablishPassive(sessionId, ip, port);
        if (listener < 0) {
            ftpSendReply(sessionId, 425, "Could not establish passive data connection.");
            return 0;
        }
        session.passiveDataSocket = listener;
        session.passiveIp = ip;
        session.passivePort = port;
    }
    uint32_t announced = session.passiveIp;
    if (c.addPortForward != nullptr && c.serverAddressForClient != nullptr) {
        // Asked anew for each PASV and not stored, so passiveIp keeps the address found on the
        // socket. A result of 0 keeps that address.
        const uint32_t known = c.serverAddressForClient(session.remoteIp);
        if (known != 0) {
            announced = known;
        }
    }
    char text[96];
    // The reply carries the address as four bytes and the port as two, the reverse of what
    // ftpCmdPort reads: port 5001 is sent as 19,137.
    std::snprintf(text, sizeof(text), "%s (%d,%d,%d,%u,%d,%d)", "Entering passive mode", (announced >> 24) & 0xff,
                  (announced >> 16) & 0xff, (announced >> 8) & 0xff, announced & 0xff, session.passivePort >> 8,
                  session.passivePort & 0xff);
    ftpSendReply(sessionId, 227, text);
    session.passiveMode = true;
    return 0;
}

int ftpCmdRetr(int sessionId, const std::string &args) {
    FtpCore &c = core();
    FtpSession &session = c.sessions[sessionId];
    const std::string realPath = ftpGetRealPath(sessionId, args);
    trace("In ftpCmdRetr args [%s] realPath [%s]\n", args.c_str(), realPath.c_str());
    FtpPathInfo info;
    const bool known = ftpStatPath(realPath, info);
    trace("stat() = %d fileInfo.type = %d\n", known ? 0 : -1, info.type);
    // Only regular files can be fetched. The reply is the same as for a disallowed file below, so
    // the client cannot tell the two cases apart.
    if (!known || info.type != 1) {
        trace("ERROR In ftpCmdRetr [file not available] args [%s] realPath [%s]\n", args.c_str(), realPath.c_str());
        ftpSendReply(sessionId, 550, "Invalid path");
        return 0;
    }
    // No file leaves unless the owner allows it.
    if (c.fileAllowed == nullptr || !c.fileAllowed(session.remoteIp, session.accountName.c_str(), session.loginPassword.c_str(),
                                                realPath.c_str())) {
        trace("ERROR In ftpCmdRetr FILE DISALLOWED By QVserver [file not available] args [%s] realPath [%s]\n",
              args.c_str(), realPath.c_str());
        ftpSendReply(sessionId, 550, "Invalid path");
        return 0;
    }
    if (session.passiveMode) {
        trace("In ftpCmdRetr about accept passive data connection, args [%s] realPath [%s]\n", args.c_str(),
              realPath.c_str());
    }
    int data = openDataConnection(sessionId, true);
    if (data < 0) {
        trace("ERROR In ftpCmdRetr failed to accept data connection, args [%s] realPath [%s]\n", args.c_str(),
              realPath.c_str());
        return 0;
    }
    // The size in the opening reply lets the client show how far it is.
    ftpSendReply(sessionId, 150, "Sending file (" + std::to_string(info.size) + " bytes)");
    const int file = open(realPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        trace("ERROR in ftpCmdRetr could not open realPath [%s] for sessionId = %d for socket = %d\n", realPath.c_str(),
              sessionId, data);
        ftpSendReply(sessionId, 451, "Could not open file.");
        // The transfer has not taken over the data socket yet, so it must be closed here or it
        // would leak.
        ftpCloseSocket(data);
        return 0;
    }
    trace("In ftpCmdRetr opened realPath [%s] [%d] for sessionId = %d for socket = %d\n", realPath.c_str(), file,
          sessionId, data);
    // Uses the size announced in the 150 reply, so the client gets that many bytes even if the
    // file has grown since.
    ftpStartTransfer(sessionId, 1, file, data, info.size);
    // Sends the first block at once; a small or empty file is finished within the command. The
    // result can be dropped because the session's transfer records whether more is to come.
    ftpExecTransmission(sessionId);
    return 0;
}

int ftpCmdStor(int sessionId, const std::string &args) {
    const std::string realPath = ftpGetRealPath(sessionId, args);
    // Opened before the file, because O_TRUNC empties an existing one: when no data connection
    // comes about, the old content is kept.
    int data = openDataConnection(sessionId, false);
    if (data < 0) {
        return 0;
    }
    ftpSendReply(sessionId, 150, "Receiving file...");
    // realPath already has its links resolved, so O_NOFOLLOW refuses a link that took the place of
    // the last component since then. The mode 0644 applies to new files only and is reduced by the
    // umask.
    const int file = realPath.empty() ? -1 : open(realPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file < 0) {
        trace("ERROR in ftpCmdStor could not open realPath [%s]\n", realPath.c_str());
        ftpSendReply(sessionId, 451, "Could not open file.");
        ftpCloseSocket(data);
        return 0;
    }
    ftpStartTransfer(sessionId, 2, file, data, 0);
    ftpExecTransmission(sessionId);
    return 0;
}

// Replies 226 whether or not a transfer was running. What an upload has written so far stays on
// disk.
int ftpCmdAbor(int sessionId, const std::string &) {
    ftpCloseTransmission(sessionId);
    ftpSendReply(sessionId, 226, "Aborted.");
    return 0;
}

// These three ignore their argument and list the session's working directory; they differ only in
// the line format and the name shown in the trace.
int ftpCmdList(int sessionId, const std::string &) { return listWorkingDir(sessionId, LIST_LONG, "List"); }
int ftpCmdNlst(int sessionId, const std::string &) { return listWorkingDir(sessionId, LIST_NAMES, "Nlst"); }
int ftpCmdMlsd(int sessionId, const std::string &) { return listWorkingDir(sessionId, LIST_MACHINE, "Mlsd"); }

}}}  // namespace Shared::Platform::LarkspurInternal
