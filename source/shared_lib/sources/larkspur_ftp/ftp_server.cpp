/*
 * Serves FTP control connections from one polling call, ftpExecute, which the owner repeats. After
 * ftpServerStart has opened the listener, each pass moves running transfers on, closes idle
 * sessions, then polls the listener and the control sockets. Received bytes gather in the
 * session's buffer, are cut into lines at CR LF and go to execFtpCmd, whose negative result closes
 * the session. The state is one object reached through core(): a fixed table of sessions, whose
 * index is the session id, and a table of accounts behind a mutex. ftpSetCallbacks must come
 * before clients do, as without a trusted-client hook each peer is dropped.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ftp_core_state.h"

namespace Shared { namespace Platform {

namespace LarkspurInternal {

// The core outlives every static object: the file server may be ended by a
// destructor that runs at the process's exit (the network of a match left
// running), after a core that was a plain static would already be gone.
FtpCore &core() {
    // The pointer is set up once, on the first call, even if several threads make that call
    // together.
    static FtpCore *const instance = new FtpCore();
    return *instance;
}

void trace(const char *format, ...) {
    if (!core().verbose) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    // Flushed each time, so that the trace shows up at once even when stdout is a pipe or a file.
    std::fflush(stdout);
}

// The steady clock is used so that a change of the system's time neither ends a session early nor
// keeps it alive. Only the difference between two of these values has a meaning.
int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string dottedAddress(uint32_t ip) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (ip >> 24) & 0xff, (ip >> 16) & 0xff, (ip >> 8) & 0xff, ip & 0xff);
    return text;
}

// Copies the session's account out under the lock, so that the caller can use it without holding
// the mutex. Account ids count from 1, so id 1 is slot 0. The name is compared as well, because
// the slot may have been emptied or given to another account since the login; the session then no
// longer counts as logged in. On false, account is left untouched.
bool loggedInAccount(int sessionId, FtpAccount &account) {
    const FtpSession &session = core().sessions[sessionId];
    if (!session.loggedIn || session.accountId < 1 || session.accountId > FTP_MAX_ACCOUNTS) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(core().accountMutex);
    const FtpAccount &slot = core().accounts[session.accountId - 1];
    if (slot.name.empty() || slot.name != session.accountName) {
        return false;
    }
    account = slot;
    return true;
}

// Bounds one blocking send or receive, so that a stalled client cannot hold up the other sessions
// for good. The limit is split into whole seconds and microseconds: 1500 ms becomes 1 s and 500000
// us.
void ftpSetSocketTimeouts(int socket) {
    const int millis = core().dataTimeoutMillis;
    struct timeval limit;
    limit.tv_sec = millis / 1000;
    limit.tv_usec = (millis % 1000) * 1000;
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}

// Writes -1 back to the caller's variable, so that closing the same variable twice does nothing
// the second time. Values of 0 and below count as no socket.
void ftpCloseSocket(int &socket) {
    if (socket > 0) {
        trace("\nClosing socket: %d\n", socket);
        shutdown(socket, SHUT_RDWR);
        close(socket);
    }
    socket = -1;
}

namespace {

// Sends all bytes; false on a send error (printed).
bool sendAll(int sessionId, const char *data, std::size_t length) {
    const int socket = core().sessions[sessionId].ctrlSocket;
    std::size_t sent = 0;
    // One send may take only part of the data, so the rest is offered again until all is gone.
    // MSG_NOSIGNAL turns a vanished peer into an error here instead of a SIGPIPE, which would by
    // default end the process.
    while (sent < length) {
        const ssize_t count = send(socket, data + sent, length - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            const int error = errno;
            trace("\nERROR #2 ftpExecute ERROR ON SEND for socket = %d, data len = %zu, currLen = %zu, error = %d [%s]\n",
                  socket, length, sent, error, std::strerror(error));
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

// Sends the code, the text and the line end: 220 with "Hi" goes out as "220 Hi" and CR LF. With
// quoted set, the text alone is put in double quotes. A failed send is not reported to the caller.
void ftpSendReply(int sessionId, int code, const std::string &text, bool quoted) {
    char codePart[8];
    std::snprintf(codePart, sizeof(codePart), "%03d ", code);
    const std::string body = quoted ? "\"" + text + "\"" : text;
    trace("%02d <-- %s%s\n", sessionId, codePart, body.c_str());
    // Each part goes on its own, as a failed one does not stop the next.
    sendAll(sessionId, codePart, std::strlen(codePart));
    sendAll(sessionId, body.data(), body.size());
    sendAll(sessionId, "\r\n", 2);
}

// Also works on a slot that is not in use, which ftpServerShutdown relies on. The sockets are
// closed before the slot is overwritten, since the overwriting loses their numbers.
void ftpCloseSession(int sessionId) {
    FtpSession &session = core().sessions[sessionId];
    if (session.inUse) {
        trace("In ftpCloseSession sessionId = %d, remote IP = %u, port = %d, ctrlSocket = %d\n", sessionId,
              session.remoteIp, session.remotePort, session.ctrlSocket);
    }
    ftpCloseSocket(session.ctrlSocket);
    ftpCloseTransmission(sessionId);
    ftpCloseSocket(session.passiveDataSocket);
    // Remembered here because the next step wipes the flag.
    const bool wasInUse = session.inUse;
    session = FtpSession();
    if (wasInUse) {
        trace("Session %d closed\n", sessionId);
    }
}

namespace {

// Gives the listening socket, or a negative value that tells which step failed: -1 for socket, -2
// for bind, -3 for listen. On the last two the socket is closed before the return, so nothing is
// left for the caller to free.
int ftpCreateServerSocket(int port) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) {
        return -1;
    }
    const int on = 1;
    // Lets a restarted server bind the port while connections of the previous run still linger in
    // TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    struct sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    // Listens on all local interfaces; who may connect is decided after the accept, by the
    // trusted-client hook.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        trace("\nERROR In ftpCreateServerSocket bind FAILED about to close listener socket = %d opt_result = %d\n",
              listener, -1);
        close(listener);
        return -2;
    }
    if (listen(listener, 100) != 0) {
        trace("\nERROR In ftpCreateServerSocket listen FAILED about to close listener socket = %d opt_result = %d\n",
              listener, -1);
        close(listener);
        return -3;
    }
    return listener;
}

// Takes the first free slot, and its index becomes the session id. On -1, when all slots are
// taken, the socket still belongs to the caller, who has to close it.
int ftpOpenSession(int ctrlSocket, uint32_t remoteIp, uint16_t remotePort) {
    for (int id = 0; id < FTP_MAX_SESSIONS; ++id) {
        FtpSession &session = core().sessions[id];
        if (session.inUse) {
            continue;
        }
        session = FtpSession();
        session.inUse = true;
        session.remoteIp = remoteIp;
        session.remotePort = remotePort;
        // The idle time counts from the connection, so a client that never sends anything is timed
        // out too.
        session.lastActivity = nowSeconds();
        session.ctrlSocket = ctrlSocket;
        trace("ftpOpenSession started for ctrlSocket: %d\n", ctrlSocket);
        return id;
    }
    return -1;
}

// A trusted peer's control socket, or -1.
int ftpAcceptServerConnection(uint32_t &remoteIp, uint16_t &remotePort) {
    FtpCore &c = core();
    struct sockaddr_in peer;
    socklen_t peerLength = sizeof(peer);
    const int accepted = accept(c.serverSocket, reinterpret_cast<sockaddr *>(&peer), &peerLength);
    if (accepted < 0) {
        return -1;
    }
    remoteIp = ntohl(peer.sin_addr.s_addr);
    remotePort = ntohs(peer.sin_port);
    // Learnt from the local end of an accepted connection, because the listener itself is bound to
    // no particular address. Zero means not known yet, so later connections leave a known address
    // alone.
    if (c.ownAddress == 0) {
        struct sockaddr_in local;
        socklen_t localLength = sizeof(local);
        if (getsockname(accepted, reinterpret_cast<sockaddr *>(&local), &localLength) == 0) {
            c.ownAddress = ntohl(local.sin_addr.s_addr);
        } else {
            trace("getsockname error\n");
        }
    }
    const std::string peerText = dottedAddress(remoteIp);
    trace("Connection with %s on Port %d accepted.\n", peerText.c_str(), remotePort);
    // Nobody is served unless the owner vouches for the peer.
    if (c.trustedClient == nullptr || !c.trustedClient(remoteIp)) {
        trace("Connection with %s on Port %d is NOT a valid trusted client, dropping connection closing socket = %d.\n",
              peerText.c_str(), remotePort, accepted);
        // A copy that can be changed, as ftpCloseSocket writes -1 into the variable it is given.
        int doomed = accepted;
        ftpCloseSocket(doomed);
        return -1;
    }
    // Set before the socket gets a session, so that the greeting is already sent under the time
    // limit.
    ftpSetSocketTimeouts(accepted);
    return accepted;
}

// The peer is checked before a slot is looked for, so one that is refused never takes up a
// session. When the table is full the socket is closed without a reply, because ftpSendReply needs
// a session to send through.
void acceptNewConnection() {
    uint32_t remoteIp = 0;
    uint16_t remotePort = 0;
    int ctrlSocket = ftpAcceptServerConnection(remoteIp, remotePort);
    if (ctrlSocket < 0) {
        return;
    }
    const int sessionId = ftpOpenSession(ctrlSocket, remoteIp, remotePort);
    if (sessionId < 0) {
        trace("ERROR: Connection refused; Session limit reached, about to close socket = %d\n", ctrlSocket);
        ftpCloseSocket(ctrlSocket);
        return;
    }
    ftpSendReply(sessionId, 220, "Hi");
}

// Runs every complete line gathered so far, in order: a client may send
// several commands at once.
void ftpHandleInput(int sessionId) {
    FtpSession &session = core().sessions[sessionId];
    int lineStart = 0;
    // Looks at pairs of bytes, so a CR that is the last byte received waits for its LF. With "USER
    // a", CR LF, "PWD", CR LF and "LI" in the buffer, 15 bytes, two commands run and lineStart
    // ends at 13; the two bytes of "LI" then move to the front for the next receive.
    for (int i = 0; i + 1 < session.rxLength; ++i) {
        if (session.rxBuffer[i] != '\r' || session.rxBuffer[i + 1] != '\n') {
            continue;
        }
        // A NUL inside a line would cut a path after it has been checked.
        std::string line(session.rxBuffer + lineStart, static_cast<std::size_t>(i - lineStart));
        line = line.substr(0, line.find('\0'));
        lineStart = i + 2;
        // Steps onto the LF, so that the loop goes on at the first byte of the next line.
        ++i;
        const std::size_t wordEnd = line.find_first_of(" \t");
        // Only the command word is put in upper case, as what follows may be a path whose case
        // matters: "retr Map.txt" becomes "RETR Map.txt". A line without a blank is converted
        // whole. The unsigned char keeps toupper defined for bytes above 127.
        std::transform(line.begin(), line.begin() + static_cast<long>(std::min(wordEnd, line.size())), line.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        trace("%02d --> %s for socket: %d\n", sessionId, line.c_str(), session.ctrlSocket);
        if (execFtpCmd(sessionId, line) < 0) {
            trace("In execFtpCmd command triggered close for socket: %d!\n", session.ctrlSocket);
            ftpCloseSession(sessionId);
            return;
        }
        // The command may have closed the session itself. The slot is then reset, and the
        // positions held here no longer fit its buffer.
        if (!session.inUse) {
            return;
        }
    }
    if (lineStart > 0) {
        // Source and target can overlap, which memmove allows and memcpy does not.
        std::memmove(session.rxBuffer, session.rxBuffer + lineStart, static_cast<std::size_t>(session.rxLength - lineStart));
        session.rxLength -= lineStart;
    }
    // A full buffer without a line end has to be emptied here: the next recv would otherwise be
    // asked for zero bytes, and its result of 0 would be taken for a closed connection.
    if (session.rxLength >= FTP_RX_BUFFER_SIZE) {
        session.rxLength = 0;
        ftpSendReply(sessionId, 500, "Line too long.");
        trace("ERROR: Receive buffer overflow. Received data discarded.\n");
    }
}

void receiveFromClient(int sessionId) {
    FtpSession &session = core().sessions[sessionId];
    trace("ftpExecute signaled socket = %d, session = %d\n", session.ctrlSocket, sessionId);
    const ssize_t count = recv(session.ctrlSocket, session.rxBuffer + session.rxLength,
                               static_cast<std::size_t>(FTP_RX_BUFFER_SIZE - session.rxLength), 0);
    // Zero means that the peer has closed its side, a negative count that the receive failed or
    // timed out. Both end the session; if it stayed open, poll would report a closed peer as ready
    // on each pass.
    if (count <= 0) {
        const int error = errno;
        trace("In ftpExecute ERROR ON RECEIVE session = %d for socket = %d, data len = %d index = %d, len = %zd, error = "
              "%d [%s]\n",
              sessionId, session.ctrlSocket, FTP_RX_BUFFER_SIZE - session.rxLength, session.rxLength, count, error,
              std::strerror(error));
        ftpCloseSession(sessionId);
        return;
    }
    session.rxLength += static_cast<int>(count);
    ftpHandleInput(sessionId);
}

// Every session is checked on every pass, so that an idle one is closed even
// while no other client is active.
void closeIdleSessions() {
    const int64_t now = nowSeconds();
    for (int id = 0; id < FTP_MAX_SESSIONS; ++id) {
        FtpSession &session = core().sessions[id];
        // The limit itself is still allowed: with a timeout of 60, a session idle for 60 seconds
        // stays and one idle for 61 is closed.
        if (session.inUse && now - session.lastActivity > core().sessionTimeoutSeconds) {
            trace("\nIn ftpExecute ERROR: SESSION TIMED OUT for socket = %d\n", session.ctrlSocket);
            // Sent first, while the session still has its socket.
            ftpSendReply(id, 421, "Timeout.");
            ftpCloseSession(id);
        }
    }
}

}  // namespace
}  // namespace LarkspurInternal

using namespace LarkspurInternal;

// Adds an account or replaces the one of the same name, so a name is held by one slot at most. The
// lock spans removal and insertion, so that no other thread finds the account missing in between;
// ftpRemoveAccount locks again, which is why the mutex is recursive. Gives -1 when no slot is
// free.
int ftpAddAccount(const char *name, const char *password, const char *ftpRoot, int rights) {
    const std::string cutName = std::string(name ? name : "").substr(0, FTP_ACCOUNT_NAME_LENGTH);
    std::lock_guard<std::recursive_mutex> lock(core().accountMutex);
    if (!cutName.empty()) {
        ftpRemoveAccount(cutName.c_str());
    }
    for (FtpAccount &account : core().accounts) {
        // An empty name marks a free slot.
        if (account.name.empty()) {
            account.name = cutName;
            account.password = std::string(password ? password : "").substr(0, FTP_ACCOUNT_NAME_LENGTH);
            account.ftpRoot = std::string(ftpRoot ? ftpRoot : "").substr(0, FTP_ACCOUNT_ROOT_LENGTH);
            account.rights = rights;
            return 0;
        }
    }
    return -1;
}

int ftpRemoveAccount(const char *name) {
    // Cut just as ftpAddAccount cuts it, so that an overlong name still finds its account.
    const std::string cutName = std::string(name ? name : "").substr(0, FTP_ACCOUNT_NAME_LENGTH);
    // An empty name would match the first free slot and report a removal that never took place.
    if (cutName.empty()) {
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(core().accountMutex);
    for (FtpAccount &account : core().accounts) {
        if (account.name == cutName) {
            // Sessions logged in to this account stay connected, but loggedInAccount refuses them
            // from now on.
            account = FtpAccount();
            return 0;
        }
    }
    return -1;
}

void ftpSetCallbacks(FtpServerAddressForClientHook serverAddressForClient, FtpPortForwardHook addPortForward,
                     FtpPortForwardHook removePortForward, FtpTrustedClientHook trustedClient,
                     FtpFileAllowedHook fileAllowed) {
    FtpCore &c = core();
    c.serverAddressForClient = serverAddressForClient;
    c.addPortForward = addPortForward;
    c.removePortForward = removePortForward;
    c.trustedClient = trustedClient;
    c.fileAllowed = fileAllowed;
}

int ftpServerStart(int port) {
    FtpCore &c = core();
    c.serverPort = port;
    // Passive data ports start right above the control port: 2122 for a server on 2121.
    c.passivePortBase = port + 1;
    // Stays -1 if the socket cannot be made, so that ftpExecute has no listener to poll.
    c.serverSocket = -1;
    c.ownAddress = 0;
    trace("Larkspur FTP-Server\n");
    trace("Creating server socket\n");
    const int listener = ftpCreateServerSocket(port);
    if (listener < 0) {
        trace("\t\terror\n");
        return -1;
    }
    c.serverSocket = listener;
    trace("\t\tok\n");
    trace("Server successfully started\n");
    return 0;
}

// Gives 1 when a transfer was run or a socket was ready, otherwise 0.
int ftpExecute() {
    FtpCore &c = core();
    bool transferRan = false;
    for (int id = 0; id < FTP_MAX_SESSIONS; ++id) {
        if (c.sessions[id].transfer.op != 0) {
            ftpExecTransmission(id);
            transferRan = true;
        }
    }
    // Done before the poll list is built, so that no socket closed here gets into it.
    closeIdleSessions();

    std::vector<pollfd> tracked;
    // Runs parallel to tracked: the entry at the same index is the session id, or -1 for the
    // listener.
    std::vector<int> trackedSession;
    if (c.serverSocket > 0) {
        tracked.push_back({c.serverSocket, POLLIN, 0});
        trackedSession.push_back(-1);
    }
    for (int id = 0; id < FTP_MAX_SESSIONS; ++id) {
        if (c.sessions[id].inUse && c.sessions[id].ctrlSocket > 0) {
            tracked.push_back({c.sessions[id].ctrlSocket, POLLIN, 0});
            trackedSession.push_back(id);
        }
    }
    if (tracked.empty()) {
        if (!transferRan) {
            // Nothing to wait on: the wait a caller's loop relies on is here.
            poll(nullptr, 0, 1);
        }
        return transferRan ? 1 : 0;
    }
    // With transfers open the poll returns at once, so that they are not slowed down; otherwise it
    // waits up to 1 ms, which keeps an idle caller's loop from spinning.
    const int ready = poll(tracked.data(), tracked.size(), c.openTransfers > 0 ? 0 : 1);
    if (ready <= 0) {
        return transferRan ? 1 : 0;
    }
    trace("ftpExecute socksRdy = %d\n", ready);
    for (std::size_t i = 0; i < tracked.size(); ++i) {
        // Hang-ups and errors count as readable: the recv that follows then fails or gives 0, and
        // that closes the session.
        if ((tracked[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        // The session's state and socket are compared again before the read, since calls made
        // earlier in this loop can change the session table.
        const int id = trackedSession[i];
        if (id < 0) {
            acceptNewConnection();
        } else if (c.sessions[id].inUse && c.sessions[id].ctrlSocket == tracked[i].fd) {
            receiveFromClient(id);
        }
    }
    return 1;
}

// The listener goes first, so that no new client gets in while the sessions are closed. Accounts
// and hooks are kept.
int ftpServerShutdown() {
    FtpCore &c = core();
    trace("About to Shutdown Larkspur FTP-Server server [%d]\n", c.serverSocket);
    ftpCloseSocket(c.serverSocket);
    trace("About to Shutdown clients\n");
    for (int id = 0; id < FTP_MAX_SESSIONS; ++id) {
        ftpCloseSession(id);
    }
    trace("About to Shutdown stack\n");
    c.openTransfers = 0;
    return 0;
}

// Hands out a copy, which does not follow later changes of the session. An id out of range gives a
// default session.
FtpSession ftpGetSession(int sessionId) {
    if (sessionId < 0 || sessionId >= FTP_MAX_SESSIONS) {
        return FtpSession();
    }
    return core().sessions[sessionId];
}

void ftpSetVerbose(bool verbose) { core().verbose = verbose; }
bool ftpIsVerbose() { return core().verbose; }
void ftpSetSessionTimeout(int seconds) { core().sessionTimeoutSeconds = std::max(1, seconds); }
// At least 1 ms, because the socket options take a limit of zero as no limit at all.
void ftpSetDataTimeout(int milliseconds) { core().dataTimeoutMillis = std::max(1, milliseconds); }

}}  // namespace Shared::Platform
