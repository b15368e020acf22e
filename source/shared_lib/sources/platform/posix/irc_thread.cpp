/*
 * Runs an IRC chat on a thread of its own: it connects a libircclient session through the loopback
 * relay and turns the library's events into a nick list and callbacks. Each pass of runSession
 * gathers the descriptors of library and relay, polls them together, pumps the relay and then lets
 * the library process its input, during which the event handlers run. Other threads send, join,
 * leave or quit under sessionMutex, which is recursive because the handlers run with it held and
 * lock it again. The published nick, the nick lists, the callback and the flag for a finished
 * names reply have mutexes of their own.
 */
#include "platform/posix/irc_thread.h"

#include <fcntl.h>
#include <libircclient.h>
#include <libirc_rfcnumeric.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/common/cache_manager.h"
#include "platform/common/chrono.h"
#include "platform/posix/irc_server_relay.h"
#include "platform/posix/network_log.h"
#include "util/system_flags.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::CacheManager;
using Shared::PlatformCommon::currentTime;
using Shared::PlatformCommon::sleepMillis;
using Shared::Util::SystemFlags;

// Read at each connect, so a change takes effect with the next connection.
int IRCThread::serverPort = 6667;
std::string IRCThread::globalCacheContainerName;

namespace {

const int maxSessionRuns = 7;
// The longest wait of one poll, and so about how late the loop notices a quit or a line that
// another thread has queued.
const int sessionWaitMillis = 250;
const int quitFlushMillis = 1000;
const time_t nickListRefreshSeconds = 7;
const int64_t namesWaitMillis = 5000;
const std::size_t maxNickLength = 127;
const std::size_t maxLoggedParameterLength = 511;
const char *const quitText = "QV Bot is closing!";

// Works once runChat has set the session's context, which it does before it connects, so no event
// can come earlier.
IRCThread *threadOf(irc_session_t *session) { return static_cast<IRCThread *>(irc_get_ctx(session)); }

void handleConnect(irc_session_t *s, const char *e, const char *o, const char **p, unsigned int c) {
    threadOf(s)->onConnect(e, o, p, c);
}
void handleJoin(irc_session_t *s, const char *e, const char *o, const char **p, unsigned int c) {
    threadOf(s)->onJoin(e, o, p, c);
}
void handlePart(irc_session_t *s, const char *e, const char *o, const char **p, unsigned int c) {
    threadOf(s)->onPart(e, o, p, c);
}
void handleChannel(irc_session_t *s, const char *, const char *o, const char **p, unsigned int c) {
    threadOf(s)->onChannel(o, p, c);
}
void handlePrivateMessage(irc_session_t *s, const char *e, const char *o, const char **p, unsigned int c) {
    threadOf(s)->onPrivateMessage(e, o, p, c);
}
void handleNotice(irc_session_t *s, const char *e, const char *o, const char **p, unsigned int c) {
    threadOf(s)->onNotice(e, o, p, c);
}
void handleCommon(irc_session_t *s, const char *e, const char *o, const char **p, unsigned int c) {
    threadOf(s)->commonHandling(e, o, p, c);
}
void handleNumeric(irc_session_t *s, unsigned int e, const char *o, const char **p, unsigned int c) {
    threadOf(s)->onNumeric(e, o, p, c);
}
// DCC asks for a direct connection between two users. Requests for chats and for files are logged
// and declined, so none is opened.
void handleDccChat(irc_session_t *s, const char *nick, const char *addr, irc_dcc_t id) {
    printNetworkVerbose("DCC chat [%u] requested from '%s' (%s)\n", id, nick, addr);
    irc_dcc_decline(s, id);
}
void handleDccSend(irc_session_t *s, const char *nick, const char *addr, const char *filename, unsigned long size,
                   irc_dcc_t id) {
    printNetworkVerbose("DCC send [%u] requested from '%s' (%s): %s (%lu bytes)\n", id, nick, addr, filename, size);
    irc_dcc_decline(s, id);
}

irc_callbacks_t eventHandlers() {
    irc_callbacks_t callbacks;
    // Zeroing leaves a null pointer for an event that is not set below, which tells the library
    // that nobody handles it.
    std::memset(&callbacks, 0, sizeof(callbacks));
    callbacks.event_connect = handleConnect;
    callbacks.event_join = handleJoin;
    callbacks.event_part = handlePart;
    callbacks.event_channel = handleChannel;
    callbacks.event_privmsg = handlePrivateMessage;
    callbacks.event_notice = handleNotice;
    callbacks.event_numeric = handleNumeric;
    // A new nick, a quit or a kick does not change the nick list by itself. These events only pass
    // through commonHandling, and the next complete names reply brings the list up to date.
    callbacks.event_nick = handleCommon;
    callbacks.event_quit = handleCommon;
    callbacks.event_mode = handleCommon;
    callbacks.event_umode = handleCommon;
    callbacks.event_topic = handleCommon;
    callbacks.event_kick = handleCommon;
    callbacks.event_invite = handleCommon;
    callbacks.event_ctcp_rep = handleCommon;
    callbacks.event_ctcp_action = handleCommon;
    callbacks.event_unknown = handleCommon;
    callbacks.event_dcc_chat_req = handleDccChat;
    callbacks.event_dcc_send_req = handleDccSend;
    return callbacks;
}

// The library takes its descriptors in fd_sets, which hold descriptors below
// FD_SETSIZE only. Its socket takes the lowest free descriptor, so a session is
// not started when that one is already out of reach.
bool lowestFreeDescriptorFitsSelectSets() {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        return false;
    }
    ::close(probe);
    // The margin covers descriptors opened between this probe and the library's socket, among them
    // the relay's two. With an FD_SETSIZE of 1024 a probe of 1015 passes and 1016 does not; if the
    // numbers after 1015 are free, the relay takes 1015 and 1016 and the library 1017.
    return probe < FD_SETSIZE - 8;
}

// Only the space separates, and runs of spaces give no empty tokens: "ann  bob " gives "ann" and
// "bob".
std::vector<std::string> splitAtBlanks(const char *text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == ' ') {
            if (!current.empty()) {
                tokens.push_back(current);
            }
            current.clear();
        } else {
            current.push_back(*c);
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

}  // namespace

// Nothing connects yet. execute needs exactly five entries in argv, the first four being server,
// nick, channel and user name in that order. The callback object is not owned: it must stay alive
// until setCallbackInterface replaces it or the thread has dropped it.
IRCThread::IRCThread(const std::vector<std::string> &argv, IRCCallbackInterface *callbackObj)
    : argv(argv), callbackObj(callbackObj), lastNickListUpdate(std::time(nullptr)) {
    setThreadName("IRCThread");
}

IRCThread::~IRCThread() {
    // Has to come first, because a body still running would go on using the session that is
    // destroyed below.
    endBodyBeforeDestruction();
    printNetworkVerbose("In ~IRCThread() ...\n");
    if (!globalCacheContainerName.empty()) {
        IRCThread *&cached = CacheManager::manageCachedItem<IRCThread *>(globalCacheContainerName);
        // The entry is cleared only while it still points at this object, so another thread stored
        // under the same name since then keeps its place.
        if (cached == this) {
            IRCThread *none = nullptr;
            CacheManager::manageCachedItem<IRCThread *>(globalCacheContainerName, &none,
                                                        CacheManager::cacheItemSet);
        }
    }
    std::lock_guard<std::recursive_mutex> lock(sessionMutex);
    if (ircSession != nullptr) {
        irc_destroy_session(ircSession);
        ircSession = nullptr;
    }
}

void IRCThread::normalizeNick(std::string &nick) {
    for (char &c : nick) {
        const bool allowed = c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= '{') || c == '}';
        if (!allowed) {
            c = '-';
        }
    }
}

// An IRC command ends at its line break, so a break inside a target or a message would make the
// server read the rest as another command. The breaks are dropped without a substitute: two lines
// "a" and "b" become "ab".
std::string IRCThread::withoutLineBreaks(const std::string &text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            result.push_back(c);
        }
    }
    return result;
}

// An origin has the form nick!user@host, and a names reply puts "@" before a channel operator's
// nick. Both "@ann" and "ann!a@host" give "ann"; a null origin gives an empty nick, and a longer
// one is cut to 127 bytes.
std::string IRCThread::nickOfOrigin(const char *origin) {
    if (origin == nullptr) {
        return "";
    }
    std::string nick = origin;
    const std::string::size_type bang = nick.find('!');
    if (bang != std::string::npos) {
        nick.resize(bang);
    }
    if (!nick.empty() && nick[0] == '@') {
        nick.erase(0, 1);
    }
    if (nick.size() > maxNickLength) {
        nick.resize(maxNickLength);
    }
    return nick;
}

// Gives the nick to try after so many refusals, or an empty string when no form is left. For the
// eleven letters and digits of "Alexander77", attempt 1 gives "Alexander", attempts 2 to 5 give
// "Alexa_" with three digits, and attempt 6 gives nothing. A nick of nine characters or fewer has
// no cut form, so its numbered forms are attempts 1 to 4.
std::string IRCThread::alternativeNick(const std::string &nick, int attempt, unsigned int number) {
    const std::size_t commonLimit = 9;
    const int numberedForms = 4;
    if (attempt <= 0) {
        return nick;
    }
    if (attempt == 1 && nick.size() > commonLimit) {
        return nick.substr(0, commonLimit);
    }
    const int numbered = attempt - (nick.size() > commonLimit ? 1 : 0);
    if (numbered > numberedForms) {
        return "";
    }
    // Three digits that differ from one form to the next.
    const std::string digits = std::to_string(100 + (number + static_cast<unsigned int>(numbered) * 337u) % 900u);
    // The sum above stays within 100 to 999, so five characters of the nick, the underscore and
    // three digits fill the limit of nine. With number 0 the four forms end in 437, 774, 211 and
    // 548.
    return nick.substr(0, commonLimit - digits.size() - 1) + "_" + digits;
}

void IRCThread::tryAnotherNick() {
    ++refusedNicks;
    // The forms are built from wantedNick, not from the last one tried, so they do not pile up on
    // each other. Time and the object's address are mixed in, which makes it unlikely that two
    // players wanting the same nick go through the same digits.
    const std::string next =
        alternativeNick(wantedNick, refusedNicks, static_cast<unsigned int>(std::time(nullptr)) ^
                                                      static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)));
    if (next.empty()) {
        printNetworkVerbose("===> IRC: every nick was refused\n");
        NETWORK_LOG("IRC: the server refused the nick [%s] and every other form of it", wantedNick.c_str());
        callCallback(nickRefused, nullptr, nullptr, 0);
        // The session ends as a quit does, and the thread tells its end: the
        // callback stays for that.
        irc_cmd_quit(ircSession, quitText);
        BaseThread::signalQuit();
        return;
    }
    NETWORK_LOG("IRC: nick [%s] refused, trying [%s]", nick.c_str(), next.c_str());
    nick = next;
    {
        std::lock_guard<std::mutex> lock(nickListMutex);
        publishedNick = nick;
    }
    irc_cmd_nick(ircSession, nick.c_str());
}

// callCallback holds this mutex while the handler runs, so a call from another thread waits for an
// event being delivered, and after it the old object gets no more. The mutex is recursive, so a
// handler may also call this itself.
void IRCThread::setCallbackInterface(IRCCallbackInterface *cb) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    callbackObj = cb;
}

void IRCThread::callCallback(IRCEventKind kind, const char *origin, const char **params, unsigned int count) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    if (callbackObj != nullptr) {
        callbackObj->handleIRCEvent(kind, origin, params, count);
    }
}

bool IRCThread::getEventDataDone() {
    std::lock_guard<std::mutex> lock(eventDataMutex);
    return eventDataDone;
}

// Cleared when names are asked for or the channel is joined anew, and set when the end of the
// names arrives; a waiting GetIRCConnectedNickList watches it.
void IRCThread::setEventDataDone(bool value) {
    std::lock_guard<std::mutex> lock(eventDataMutex);
    eventDataDone = value;
}

// The caller gets a copy, which it can walk while events go on changing the list.
std::vector<std::string> IRCThread::getNickList() {
    std::lock_guard<std::mutex> lock(nickListMutex);
    return nickList;
}

// The session's thread uses nick without this lock, so other threads are given the published copy
// instead.
std::string IRCThread::getNick() {
    std::lock_guard<std::mutex> lock(nickListMutex);
    return publishedNick;
}

// The library's one socket: the only descriptor it lists before its first
// processing step.
int IRCThread::libraryDescriptor() {
    // Gives -1 when the library lists nothing; the relay then learns no address and refuses every
    // connection.
    fd_set readSet;
    fd_set writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    int maxfd = 0;
    irc_add_select_descriptors(ircSession, &readSet, &writeSet, &maxfd);
    for (int fd = 0; fd <= maxfd && fd < FD_SETSIZE; ++fd) {
        if (FD_ISSET(fd, &readSet) || FD_ISSET(fd, &writeSet)) {
            return fd;
        }
    }
    return -1;
}

std::string IRCThread::realName() const { return "Talvor " + versionString; }

// The caller holds sessionMutex and has made the session. The relay must be opened before the
// library connects, because the port it returns is the one the library is sent to.
bool IRCThread::connectSession() {
    if (!lowestFreeDescriptorFitsSelectSets()) {
        std::printf("===> IRC Could not connect: no descriptor below %d is free\n", FD_SETSIZE);
        return false;
    }
    // "#" asks the library for a secure connection, which it cannot make here.
    if (argv[0].empty() || argv[0][0] == '#') {
        printNetworkVerbose("===> IRC Could not connect: no secure connection to [%s]\n", argv[0].c_str());
        return false;
    }
    // Each new connection registers from the beginning, so the count of refused nicks starts again
    // with it.
    registered = false;
    refusedNicks = 0;
    // The library reads the server's lines through the relay, which keeps
    // from it the lines it cannot take.
    if (relay == nullptr) {
        relay.reset(new IrcServerRelay());
    }
    const int relayPort = relay->open(argv[0], serverPort);
    if (relayPort == 0) {
        printNetworkVerbose("===> IRC Could not connect to [%s]\n", argv[0].c_str());
        return false;
    }
    // The null is the place of a server password. A result of 0 does not mean that the server was
    // reached: the library talks to the relay, whose own connection may still fail later.
    if (irc_connect(ircSession, "127.0.0.1", static_cast<unsigned short>(relayPort), nullptr, nick.c_str(),
                    username.c_str(), realName().c_str()) != 0) {
        printNetworkVerbose("===> IRC Could not connect: %s\n", irc_strerror(irc_errno(ircSession)));
        relay->close();
        return false;
    }
    // Possible only now that the library has its socket, and needed before the first pump, since
    // the relay closes a connection whose address it was not told.
    relay->expectLibrarySocket(libraryDescriptor());
    return true;
}

void IRCThread::execute() {
    setRunningStatus(true);
    Shared::PlatformCommon::ThreadRunningGuard runningGuard(this);
    NETWORK_LOG("In [%s::%s Line: %d] argv.size() = %d", __FILE_NAME__, __FUNCTION__, __LINE__,
                static_cast<int>(argv.size()));
    if (argv.size() != 5) {
        // A thread its own code made wrongly: it is left to its maker.
        printNetworkVerbose("===> IRC Usage: <server> <nick> <channel> : got params [%ld]\n", static_cast<long>(argv.size()));
        return;
    }
    runChat();
    printNetworkVerbose("===> IRC exiting IRC CLient!\n");
    NETWORK_LOG("In [%s::%s Line: %d] IRC thread is exiting", __FILE_NAME__, __FUNCTION__, __LINE__);
    // However the chat ended (a server that could not be reached, one lost,
    // a quit), the thread goes by itself: its owner handed it to the cache
    // and never deletes it. Its end is told, so that no screen takes over a
    // thread that is gone; a quit has dropped the callback already.
    callCallback(threadEnding, nullptr, nullptr, 0);
    setDeleteAfterExecute(true);
}

// A quit can come from another thread at any time, so it is checked again before the session is
// made, before it connects and before each run. The session stays in ircSession after the return,
// and the destructor destroys it.
void IRCThread::runChat() {
    if (getQuitStatus()) {
        return;
    }
    NETWORK_LOG("IRC thread is running");
    irc_callbacks_t callbacks = eventHandlers();
    irc_session_t *session = irc_create_session(&callbacks);
    if (session == nullptr) {
        printNetworkVerbose("===> IRC Could not create session\n");
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(sessionMutex);
        // Other threads take a session that is not null as ready for use, so the names and the
        // context are set before the lock is released.
        ircSession = session;
        // Line breaks in a name would end the registration line early and send
        // the rest as a command of its own.
        nick = withoutLineBreaks(argv[1]);
        wantedNick = nick;
        channel = withoutLineBreaks(argv[2]);
        username = withoutLineBreaks(argv[3]);
        irc_set_ctx(session, this);
        std::lock_guard<std::mutex> nickLock(nickListMutex);
        publishedNick = nick;
    }
    if (getQuitStatus()) {
        return;
    }
    {
        // The lock is held during the server's name lookup too; a thread that wants to send
        // meanwhile waits for it.
        std::lock_guard<std::recursive_mutex> lock(sessionMutex);
        if (!connectSession()) {
            return;
        }
    }
    // A run that ended with a failed poll or processing step can be followed by another on the
    // same session. The loop does not connect again itself, so while the session is not connected
    // each remaining run returns 1 at once.
    for (int run = 0; run < maxSessionRuns && !getQuitStatus(); ++run) {
        const int result = runSession();
        if (result != 0 && !getQuitStatus()) {
            std::printf("===> IRC Could not run the session: %s run_result = %d\n",
                        irc_strerror(irc_errno(session)), result);
        }
    }
    std::lock_guard<std::recursive_mutex> lock(sessionMutex);
    // The relay exists here, because connectSession made it and a failed connect has already
    // returned.
    relay->close();
}

// Returns 0 when the connection has ended or the time for a quit is over, 1 when there was no
// connection to run, 2 when poll failed and 3 when the library could not process its input.
int IRCThread::runSession() {
    if (!isConnected(false)) {
        return 1;
    }
    // The zero time point stands for no quit seen; the first pass that sees one stores the time,
    // and later passes measure from it.
    std::chrono::steady_clock::time_point quitSeen{};
    while (true) {
        // A QUIT waits in the library's output until the next processing
        // step: a quitting session still runs until the server has closed it
        // or a second has passed.
        if (getQuitStatus()) {
            if (quitSeen == std::chrono::steady_clock::time_point{}) {
                quitSeen = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - quitSeen > std::chrono::milliseconds(quitFlushMillis)) {
                return 0;
            }
        }
        fd_set readSet;
        fd_set writeSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        int maxfd = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(sessionMutex);
            // Asked anew in each pass, since the library wants to write only while it has output
            // waiting.
            irc_add_select_descriptors(ircSession, &readSet, &writeSet, &maxfd);
        }
        // The wait itself is a poll, which takes descriptors of any number.
        std::vector<pollfd> watched;
        for (int fd = 0; fd <= maxfd && fd < FD_SETSIZE; ++fd) {
            const short events = static_cast<short>((FD_ISSET(fd, &readSet) ? POLLIN : 0) |
                                                    (FD_ISSET(fd, &writeSet) ? POLLOUT : 0));
            if (events != 0) {
                watched.push_back(pollfd{fd, events, 0});
            }
        }
        // The library's entries come first and the relay's are appended after them. This count
        // tells pump where its part begins and lets the resize below drop that part again.
        const std::size_t libraryWatched = watched.size();
        {
            std::lock_guard<std::recursive_mutex> lock(sessionMutex);
            relay->addDescriptors(watched);
        }
        // No lock is held during the wait, so other threads can queue lines meanwhile. Such a line
        // is sent after a later pass has built its sets, which the timeout brings about even when
        // no socket stirs.
        int ready = ::poll(watched.data(), watched.size(), sessionWaitMillis);
        if (ready < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return 2;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(sessionMutex);
            // The library's events below are from the poll already done, so lines that the relay
            // passes on here may be read only in the next pass.
            relay->pump(watched, libraryWatched);
        }
        watched.resize(libraryWatched);
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        // The results go back into fd_sets, the form the library takes. A hang-up or an error is
        // shown as readable or writable where the library had asked for that, so that its own read
        // or write meets the failure.
        for (const pollfd &entry : watched) {
            if ((entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && (entry.events & POLLIN) != 0) {
                FD_SET(entry.fd, &readSet);
            }
            if ((entry.revents & (POLLOUT | POLLHUP | POLLERR)) != 0 && (entry.events & POLLOUT) != 0) {
                FD_SET(entry.fd, &writeSet);
            }
        }
        {
            std::lock_guard<std::recursive_mutex> lock(sessionMutex);
            // The event handlers run inside this call, on this thread and with sessionMutex held.
            // A handler that waited for a reply from the server would stop the very loop that
            // reads it.
            if (irc_process_select_descriptors(ircSession, &readSet, &writeSet) != 0) {
                return 3;
            }
            if (irc_is_connected(ircSession) == 0) {
                return 0;
            }
        }
    }
}

// With mutexLockRequired it does not wait for a busy session: if another thread holds the lock the
// answer is true, without a look at the connection. With false the session is read without
// locking, as runSession does on its own thread. After a quit signal the answer is false either
// way.
bool IRCThread::isConnected(bool mutexLockRequired) {
    if (getQuitStatus()) {
        return false;
    }
    if (mutexLockRequired) {
        std::unique_lock<std::recursive_mutex> lock(sessionMutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            return true;
        }
        return ircSession != nullptr && irc_is_connected(ircSession) != 0;
    }
    return ircSession != nullptr && irc_is_connected(ircSession) != 0;
}

// Asks the server for the channel's names if the channel is joined, and returns the list as it
// then stands. With waitForCompletion it looks every 50 ms for the end of the names, for five
// seconds at most; after a timeout or a quit the result may be the earlier list. Event handlers
// must pass false, since they run on the thread that reads the reply.
std::vector<std::string> IRCThread::GetIRCConnectedNickList(const std::string &target, bool waitForCompletion) {
    // Cleared before the request goes out; cleared afterwards, it could wipe out the mark of a
    // reply that came quickly.
    setEventDataDone(false);
    std::unique_lock<std::recursive_mutex> lock(sessionMutex);
    if (ircSession != nullptr && joinedChannel) {
        const std::string cleanTarget = withoutLineBreaks(target);
        NETWORK_LOG("In [%s::%s Line: %d] sending IRC nick list command to [%s]", __FILE_NAME__, __FUNCTION__,
                    __LINE__, cleanTarget.c_str());
        const int result = irc_cmd_names(ircSession, cleanTarget.c_str());
        NETWORK_LOG("In [%s::%s Line: %d] sending IRC nick list command to [%s] ret = %d", __FILE_NAME__,
                    __FUNCTION__, __LINE__, cleanTarget.c_str(), result);
        // Released before the wait, because the session's thread needs this lock to read the
        // reply.
        lock.unlock();
        if (waitForCompletion) {
            const auto start = std::chrono::steady_clock::now();
            while (!getEventDataDone() && !getQuitStatus() &&
                   std::chrono::steady_clock::now() - start <= std::chrono::milliseconds(namesWaitMillis)) {
                sleepMillis(50);
            }
        }
    }
    return getNickList();
}

// Without a session, or before the channel is joined, the message is dropped. Otherwise the
// library only queues the line and runSession sends it, so a result of 0 does not mean it was
// delivered.
void IRCThread::SendIRCCmdMessage(const std::string &target, const std::string &msg) {
    std::lock_guard<std::recursive_mutex> lock(sessionMutex);
    if (ircSession == nullptr || !joinedChannel) {
        return;
    }
    const std::string cleanTarget = withoutLineBreaks(target);
    const std::string cleanMessage = withoutLineBreaks(msg);
    NETWORK_LOG("In [%s::%s Line: %d] sending IRC command to [%s] cmd [%s]", __FILE_NAME__, __FUNCTION__, __LINE__,
                cleanTarget.c_str(), cleanMessage.c_str());
    const int result = irc_cmd_msg(ircSession, cleanTarget.c_str(), cleanMessage.c_str());
    NETWORK_LOG("In [%s::%s Line: %d] sending IRC command to [%s] cmd [%s] ret = %d", __FILE_NAME__, __FUNCTION__,
                __LINE__, cleanTarget.c_str(), cleanMessage.c_str(), result);
}

void IRCThread::joinChannel() {
    leaveRequested = false;
    {
        // A session that has lost its connection is connected again first. On a new connection
        // onConnect sends a JOIN of its own once the server has welcomed it.
        std::lock_guard<std::recursive_mutex> lock(sessionMutex);
        if (ircSession != nullptr && irc_is_connected(ircSession) == 0) {
            connectSession();
        }
    }
    std::lock_guard<std::recursive_mutex> lock(sessionMutex);
    if (ircSession != nullptr && irc_get_ctx(ircSession) == this) {
        {
            // Names from an earlier stay are removed, those of a half-received reply too, and the
            // version rises because the visible list has changed.
            std::lock_guard<std::mutex> nickLock(nickListMutex);
            nickList.clear();
            pendingNickList.clear();
            ++nickListVersion;
        }
        setEventDataDone(false);
        // Makes onJoin take the next JOIN as the thread's own. Until then messages and names
        // requests are held back.
        joinedChannel = false;
        lastNickListUpdate = std::time(nullptr);
        irc_cmd_join(ircSession, channel.c_str(), nullptr);
    }
}

void IRCThread::leaveChannel() {
    // Set even when there is no session yet: if a join is still on its way, onJoin sees the flag
    // and leaves the channel again.
    leaveRequested = true;
    std::lock_guard<std::recursive_mutex> lock(sessionMutex);
    if (ircSession != nullptr && irc_get_ctx(ircSession) == this) {
        irc_cmd_part(ircSession, channel.c_str());
    }
}

void IRCThread::signalQuit() {
    // sessionMutex is taken before the callback's mutex, the same order as when an event is
    // delivered from the library's processing step. The opposite order could leave two threads
    // waiting for each other.
    std::unique_lock<std::recursive_mutex> lock(sessionMutex);
    printNetworkVerbose("===> IRC: signalQuit [%p]\n", static_cast<void *>(ircSession));
    // Dropped with or without a session: a thread told to quit before its
    // session exists would otherwise still tell its end to whoever listens
    // now, such as the screen of the thread that replaced it.
    setCallbackInterface(nullptr);
    if (ircSession != nullptr) {
        printNetworkVerbose("===> IRC: Quitting Channel\n");
        // Queued before the quit is signalled, so the line is already in the library's output when
        // runSession begins to count the session's last second.
        irc_cmd_quit(ircSession, quitText);
        joinedChannel = false;
    }
    lock.unlock();
    BaseThread::signalQuit();
}

bool IRCThread::shutdownAndWait() {
    printNetworkVerbose("===> IRC: shutdownAndWait [%p]\n", static_cast<void *>(ircSession));
    // The class's own signalQuit runs first, so that the callback is dropped and the QUIT queued
    // before the base class begins its shutdown.
    signalQuit();
    return BaseThread::shutdownAndWait();
}

// Closes the connection without sending a QUIT, unlike signalQuit; the relay notices it as the end
// of the library's side. Without a session it does nothing.
void IRCThread::disconnect() {
    std::unique_lock<std::recursive_mutex> lock(sessionMutex);
    if (ircSession != nullptr) {
        setCallbackInterface(nullptr);
        printNetworkVerbose("===> IRC: Quitting Channel\n");
        irc_disconnect(ircSession);
        lock.unlock();
        BaseThread::signalQuit();
        joinedChannel = false;
    }
}

// Logs the event in verbose mode and also drives the refresh of the nick list. There is no timer:
// an event that arrives seven seconds or more after the last refresh asks for the names. With the
// last one at second 10, an event at 16 asks for nothing and one at 17 does.
void IRCThread::commonHandling(const char *event, const char *origin, const char **params, unsigned int count) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::string joined;
        for (unsigned int i = 0; i < count; ++i) {
            std::string param = params[i] != nullptr ? params[i] : "";
            if (param.size() > maxLoggedParameterLength) {
                param.resize(maxLoggedParameterLength);
            }
            joined += (i > 0 ? "|" : "") + param;
        }
        std::printf("Event \"%s\", origin: \"%s\", params: %u [%s]\n", event, origin != nullptr ? origin : "NULL",
                    count, joined.c_str());
    }
    if (getQuitStatus()) {
        return;
    }
    const time_t now = std::time(nullptr);
    if (now - lastNickListUpdate >= nickListRefreshSeconds) {
        lastNickListUpdate = now;
        GetIRCConnectedNickList(channel, false);
    }
}

void IRCThread::onConnect(const char *event, const char *origin, const char **params, unsigned int count) {
    commonHandling(event, origin, params, count);
    // From here on a refused nick no longer leads to tryAnotherNick, which would quit the session
    // once its forms ran out.
    registered = true;
    refusedNicks = 0;
    // The welcome names the nick as the server took it, which a server may
    // have cut to its limit.
    if (count > 0 && params[0] != nullptr && params[0][0] != '\0') {
        nick = withoutLineBreaks(params[0]);
        std::lock_guard<std::mutex> lock(nickListMutex);
        publishedNick = nick;
    }
    // The channel is joined from here because a server accepts a JOIN only after registration,
    // which its welcome confirms.
    irc_cmd_join(ircSession, channel.c_str(), nullptr);
}

// While joinedChannel is false, the first JOIN with an origin is taken as the thread's own,
// without comparing nicks. Later ones are other users, added only if the list lacks them, since a
// names reply may have brought them already.
void IRCThread::onJoin(const char *event, const char *origin, const char **params, unsigned int count) {
    commonHandling(event, origin, params, count);
    if (origin == nullptr) {
        return;
    }
    const std::string realNick = nickOfOrigin(origin);
    if (joinedChannel) {
        printNetworkVerbose("===> IRC: user joined channel realNick [%s] origin [%s]\n", realNick.c_str(), origin);
        std::lock_guard<std::mutex> lock(nickListMutex);
        if (std::find(nickList.begin(), nickList.end(), realNick) == nickList.end()) {
            nickList.push_back(realNick);
            ++nickListVersion;
        }
    } else {
        // Mode +i makes the user invisible, which hides the nick from general queries by users who
        // share no channel with it.
        irc_cmd_user_mode(ircSession, "+i");
        joinedChannel = true;
        GetIRCConnectedNickList(channel, false);
    }
    if (leaveRequested) {
        leaveChannel();
    }
}

void IRCThread::onPart(const char *event, const char *origin, const char **params, unsigned int count) {
    if (origin != nullptr) {
        const std::string realNick = nickOfOrigin(origin);
        printNetworkVerbose("===> IRC: user left channel [%s]\n", origin);
        printNetworkVerbose("===> IRC: user left channel realNick [%s] origin [%s]\n", realNick.c_str(), origin);
        if (realNick == nick) {
            // The thread's own leaving: its next JOIN is its own again.
            joinedChannel = false;
        }
        // The version rises only if a name was really removed; a nick that is not in the list
        // leaves both unchanged.
        std::lock_guard<std::mutex> lock(nickListMutex);
        const auto found = std::find(nickList.begin(), nickList.end(), realNick);
        if (found != nickList.end()) {
            nickList.erase(found);
            ++nickListVersion;
        }
    }
    commonHandling(event, origin, params, count);
}

// A message needs exactly a target and a text, and a sender, to reach the callback. The receiver
// gets the bare nick, whose text lives only until the call returns, so it has to copy what it
// keeps. Channel talk does not pass through commonHandling and so never sets off a refresh of the
// names.
void IRCThread::onChannel(const char *origin, const char **params, unsigned int count) {
    printNetworkVerbose("In [%s::%s] Line: %d count = %u origin = %s\n", __FILE_NAME__, __FUNCTION__, __LINE__, count,
            origin != nullptr ? origin : "NULL");
    if (count != 2) {
        return;
    }
    printNetworkVerbose("===> IRC: '%s' said in channel %s: %s\n", origin != nullptr ? origin : "someone", params[0], params[1]);
    if (origin == nullptr) {
        return;
    }
    const std::string realNick = nickOfOrigin(origin);
    printNetworkVerbose("===> IRC: event signalled realNick [%s] origin [%s]\n", realNick.c_str(), origin);
    callCallback(channelMessage, realNick.c_str(), params, 2);
}

// Private messages are only logged; they do not reach the callback.
void IRCThread::onPrivateMessage(const char *event, const char *origin, const char **params, unsigned int count) {
    commonHandling(event, origin, params, count);
    printNetworkVerbose("'%s' said me (%s): %s\n", origin != nullptr ? origin : "someone", count > 0 ? params[0] : "",
            count > 1 ? params[1] : "");
}

void IRCThread::onNotice(const char *event, const char *origin, const char **params, unsigned int count) {
    commonHandling(event, origin, params, count);
    if (origin == nullptr || count < 2 || params[1] == nullptr) {
        return;
    }
    printNetworkVerbose("NOTICE from '%s': %s\n", origin, params[1]);
    // 42 is the length of the text compared, so the notice may go on after it. A match changes
    // nothing but the log.
    if (std::strncmp(params[1], "Password accepted - you are now recognized", 42) == 0) {
        printNetworkVerbose("Nickserv authentication succeed.\n");
    }
}

// Acts on three kinds of reply: a refused nick, a part of the names and their end. Every number,
// these included, then goes on to commonHandling.
void IRCThread::onNumeric(unsigned int event, const char *origin, const char **params, unsigned int count) {
    printNetworkVerbose("===> IRC: Line: %d event = %u\n", __LINE__, event);
    const bool nickRefusedReply = event == LIBIRC_RFC_ERR_ERRONEUSNICKNAME || event == LIBIRC_RFC_ERR_NICKNAMEINUSE ||
                                  event == LIBIRC_RFC_ERR_NICKCOLLISION || event == LIBIRC_RFC_ERR_UNAVAILRESOURCE;
    if (nickRefusedReply && !registered) {
        tryAnotherNick();
    } else if (event == LIBIRC_RFC_RPL_NAMREPLY) {
        printNetworkVerbose("===> IRC: LIBIRC_RFC_RPL_NAMREPLY count = %u\n", count);
        std::vector<std::string> names;
        // The reply's first three parameters are the own nick, a sign for the channel's type and
        // the channel, so the names start at index 3. There "@ann bob" gives "ann" and "bob".
        for (unsigned int i = 3; i < count; ++i) {
            if (params[i] == nullptr) {
                continue;
            }
            for (const std::string &token : splitAtBlanks(params[i])) {
                const std::string realNick = nickOfOrigin(token.c_str());
                printNetworkVerbose("===> IRC: LIBIRC_RFC_RPL_NAMREPLY user joined channel realNick [%s] tokens[j] [%s]\n",
                        realNick.c_str(), token.c_str());
                names.push_back(realNick);
            }
        }
        // A big channel's names come in several replies: they are gathered
        // and become the list when the end of the names arrives.
        std::lock_guard<std::mutex> lock(nickListMutex);
        pendingNickList.insert(pendingNickList.end(), names.begin(), names.end());
    } else if (event == LIBIRC_RFC_RPL_ENDOFNAMES) {
        printNetworkVerbose("!!!!! ===> IRC: Line: %d event = %u\n", __LINE__, event);
        {
            std::lock_guard<std::mutex> lock(nickListMutex);
            // Replacing the whole list also drops users who went without a PART, and a reader
            // never sees it half filled. If no names were gathered, the list becomes empty.
            nickList.swap(pendingNickList);
            pendingNickList.clear();
            ++nickListVersion;
        }
        // Set after the swap, so a thread that was waiting for it then copies the new list.
        setEventDataDone(true);
    }
    // commonHandling takes the event as text. A 32-bit number has ten digits at most, so it fits
    // in the buffer with its closing zero.
    char eventText[16];
    std::snprintf(eventText, sizeof(eventText), "%u", event);
    commonHandling(eventText, origin, params, count);
}

}}  // namespace Shared::Platform
