/*
 * Runs the chat thread against real server processes on loopback and watches it from two sides:
 * the events its callback records, and the raw lines that plain clients in the same channel
 * receive. A server test starts a server, puts observers in place, sets the static
 * IRCThread::serverPort, starts the thread, acts, and then waits until the thread reports itself
 * deleted. The port and the cache container name are static state shared between tests, so they
 * have to be set before the thread that uses them starts. Waiting is done by polling with a
 * deadline, as the thread and the servers work at their own pace.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "irc_script_server.h"
#include "platform/common/base_thread.h"
#include "platform/common/cache_manager.h"
#include "platform/posix/irc_thread.h"
#include "temp_dir.h"

using Shared::Platform::IRCCallbackInterface;
using Shared::Platform::IRCEventKind;
using Shared::Platform::IRCThread;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::CacheManager;
using ZorvanTest::ChildProcess;
using ZorvanTest::IrcScriptServer;
using ZorvanTest::TempDir;

namespace {

const std::string channel = "#zorvan";
const std::string threadNick = "ZorvanTester";
// Twelve characters, like threadNick. A names reply carries its receiver's nick, so a different
// length would break the server's lines at other places than in the thread's reply.
const std::string counterNick = "NamesCounter";
// Sixty nicks of 20 characters, each with a separating space, take about 1260 bytes. A protocol
// line holds 512, so the names reply needs at least three lines, which the join test relies on.
const int memberCount = 60;

int64_t millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Polls every 20 ms. The condition is tried before the clock is read, so it runs at least once
// even with a timeout of 0, and once more after the last sleep. A slow condition can make the wait
// run past the timeout, as the clock is read between tries and does not interrupt one.
bool waitFor(const std::function<bool()> &condition, int timeoutMillis) {
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (millisSince(start) > timeoutMillis) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Holds the event's text in strings of its own, so a test can read it long after the callback has
// returned.
struct RecordedEvent {
    IRCEventKind kind;
    std::string origin;
    std::vector<std::string> params;
};

// The callback and the test may run on different threads, so both go through the mutex. Tests read
// with copy(), which hands out a snapshot that no longer changes while they look through it. The
// thread gets a bare pointer to the recorder, so the recorder has to stay alive until the thread
// can no longer call it.
class EventRecorder : public IRCCallbackInterface {
public:
    void handleIRCEvent(IRCEventKind kind, const char *origin, const char **params, unsigned int count) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Building a std::string from a null pointer is undefined, so a missing origin is recorded
        // as an empty one.
        RecordedEvent event{kind, origin != nullptr ? origin : "", {}};
        for (unsigned int i = 0; i < count; ++i) {
            event.params.push_back(params[i]);
        }
        events.push_back(event);
    }
    std::vector<RecordedEvent> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<RecordedEvent> events;
};

// A plain IRC client of the test's own: one line-based TCP connection.
class RawIrcClient {
public:
    bool connectTo(int port, const std::string &nick) {
        this->nick = nick;
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            return false;
        }
        send("NICK " + nick);
        send("USER " + nick + " 0 * :member");
        // The numeric 001 tells that the server accepted the nick and the registration; a JOIN
        // sent earlier could be refused. With a nick the server refuses, no 001 comes and this
        // returns false after 30 seconds or when the server hangs up. A PING sent during
        // registration is answered on the way.
        return readUntil([](const std::string &line) { return line.find(" 001 ") != std::string::npos; }, 30000);
    }
    ~RawIrcClient() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    void send(const std::string &line) {
        // The line must come without its own line end. MSG_NOSIGNAL below turns a write to a
        // closed connection into an error return; otherwise SIGPIPE would end the whole test
        // process.
        const std::string wire = line + "\r\n";
        ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
    }
    // Reads lines (answering PINGs) until one matches; the matching line is kept.
    bool readUntil(const std::function<bool(const std::string &)> &matches, int timeoutMillis) {
        // Lines are used up in order. Those before the match are passed over for later calls and
        // remain visible through sawLine() only; those after it stay in pending for the next call.
        // A test can therefore ask for the next line about a nick and not get an older one again.
        // Lines already in pending are looked at before the clock, so they are found even with a
        // timeout of 0.
        const auto start = std::chrono::steady_clock::now();
        while (true) {
            std::string::size_type end;
            // TCP keeps no line borders: one recv may bring several lines or half of one. A half
            // line waits in pending until its CR LF arrives.
            while ((end = pending.find("\r\n")) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                received.push_back(line);
                // Answered before the match is tried, so a PING that ends the search still gets
                // its reply. The token goes back unchanged: "PING :z.t" gives "PONG :z.t".
                if (line.compare(0, 5, "PING ") == 0) {
                    send("PONG " + line.substr(5));
                }
                if (matches(line)) {
                    lastMatch = line;
                    return true;
                }
            }
            const int remaining = timeoutMillis - static_cast<int>(millisSince(start));
            if (remaining <= 0) {
                return false;
            }
            pollfd entry{fd, POLLIN, 0};
            // On a timeout or an interrupted call the loop starts over, and the remaining time,
            // counted from the start of the call, decides whether to go on.
            if (::poll(&entry, 1, remaining) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
            // Zero means that the server closed the connection, a negative count an error. Neither
            // will bring more lines, so the call gives up before its timeout.
            if (count <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<std::size_t>(count));
        }
    }
    // Reads nothing from the socket. It knows the lines that readUntil() has taken so far, so a
    // check that something did not arrive needs a readUntil() up to a later line first.
    bool sawLine(const std::function<bool(const std::string &)> &matches) const {
        return std::any_of(received.begin(), received.end(), matches);
    }
    std::string nick;
    std::string lastMatch;
    std::vector<std::string> received;

private:
    int fd = -1;
    std::string pending;
};

// The text is captured by value, because callers pass temporaries such as ":" + threadNick + "!"
// that are gone before the last use of the returned function.
std::function<bool(const std::string &)> contains(const std::string &text) {
    return [text](const std::string &line) { return line.find(text) != std::string::npos; };
}

// An ngircd of the test's own on a free loopback port, with its own settings:
// any number of connections from one address and long nicks (or the given
// limit).
class IrcServer {
public:
    explicit IrcServer(int maxNickLength = 30) {
        port = ZorvanTest::freeLoopbackPort();
        const std::string config = dir.write("ngircd.conf",
                                             "[Global]\n"
                                             "Name = z.t\n"
                                             "Info = Zorvan test server\n"
                                             "Listen = 127.0.0.1\n"
                                             "Ports = " + std::to_string(port) + "\n"
                                             "MotdPhrase = \"Zorvan test server\"\n"
                                             "PidFile = " + dir.file("ngircd.pid") + "\n"
                                             "[Limits]\n"
                                             "MaxConnections = 0\n"
                                             "MaxConnectionsIP = 0\n"
                                             "MaxJoins = 0\n"
                                             "MaxNickLength = " + std::to_string(maxNickLength) + "\n"
                                             "MaxPenaltyTime = 0\n"
                                             "PingTimeout = 120\n"
                                             "PongTimeout = 60\n"
                                             "[Options]\n"
                                             "PAM = no\n"
                                             "DNS = no\n"
                                             "Ident = no\n");
        // With -n ngircd stays in the foreground, so the child process started here is the server
        // itself and stop() reaches it.
        process = std::make_unique<ChildProcess>(std::vector<std::string>{"ngircd", "-n", "-f", config}, true);
        // A constructor cannot use gtest's fatal assertions, so the outcome is kept in ready and
        // each test asserts it, with the server's output as the message.
        ready = waitFor([this]() { return acceptsConnections(); }, 30000);
    }
    // Opens a connection and closes it at once, without registering. A successful connect shows
    // that the server has bound its port and is listening.
    bool acceptsConnections() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        ::close(fd);
        return connected;
    }
    void stop() { process->terminate(); }

    // Members are destroyed in reverse order, so the process object goes before the directory with
    // its configuration and pid file.
    TempDir dir;
    int port = 0;
    bool ready = false;
    std::unique_ptr<ChildProcess> process;
};

// The padding keeps the nicks equally long for indexes 0 to 99, so none is the beginning of
// another: a search for "lobby-member-name-03" cannot hit a second member. Their 20 characters fit
// the default limit of 30.
std::string memberNick(int index) {
    char text[32];
    std::snprintf(text, sizeof(text), "lobby-member-name-%02d", index);
    return text;
}

// The port is static and has to be set before the start. The thread deletes itself after it has
// run, so callers must not delete it, and may not use the object once
// BaseThread::isThreadDeleted() is true for it.
IRCThread *startThread(EventRecorder *recorder, int port) {
    IRCThread::serverPort = port;
    auto *thread = new IRCThread({"127.0.0.1", threadNick, channel, threadNick, ""}, recorder);
    thread->setVersionString("test");
    thread->start();
    return thread;
}

}  // namespace

// normalizeNick() changes its argument in place: the bar and the space become hyphens, while
// underscore and brackets stay. withoutLineBreaks() removes CR and LF without a replacement, so
// the words around them join. nickOfOrigin() drops a leading @ but keeps a +, stops at the
// exclamation mark and returns at most 127 characters.
TEST(IRCThreadText, NicksAndChatTextsAreMadeSafeForTheWire) {
    std::string nick = "a|b c";
    IRCThread::normalizeNick(nick);
    EXPECT_EQ(nick, "a-b-c");
    nick = "Player_1[x]";
    IRCThread::normalizeNick(nick);
    EXPECT_EQ(nick, "Player_1[x]");
    EXPECT_EQ(IRCThread::withoutLineBreaks("hi\r\nQUIT :bye\n"), "hiQUIT :bye");
    EXPECT_EQ(IRCThread::nickOfOrigin("@op!user@host"), "op");
    EXPECT_EQ(IRCThread::nickOfOrigin("+voiced"), "+voiced");
    EXPECT_EQ(IRCThread::nickOfOrigin(std::string(200, 'n').c_str()).size(), 127u);
}

// Attempt 0 is the wanted nick, attempt 1 its first nine characters, attempts 2 to 5 are "QV_Te_"
// plus three more characters, differing each time, and attempt 6 is empty: there is nothing left
// to try. "QV_Al_3" has only seven characters, so cutting it would repeat the refused nick;
// attempt 1 numbers it instead.
TEST(IRCThreadText, ARefusedNickIsCutToNineCharactersThenNumbered) {
    const std::string wanted = "QV_Tester_12345";
    EXPECT_EQ(IRCThread::alternativeNick(wanted, 0, 7), wanted);
    EXPECT_EQ(IRCThread::alternativeNick(wanted, 1, 7), "QV_Tester");
    std::vector<std::string> numbered;
    for (int attempt = 2; attempt <= 5; ++attempt) {
        const std::string nick = IRCThread::alternativeNick(wanted, attempt, 7);
        EXPECT_EQ(nick.size(), 9u) << nick;
        EXPECT_EQ(nick.rfind("QV_Te_", 0), 0u) << nick;
        EXPECT_EQ(std::count(numbered.begin(), numbered.end(), nick), 0) << nick;
        numbered.push_back(nick);
    }
    EXPECT_EQ(IRCThread::alternativeNick(wanted, 6, 7), "");
    // A nick within the limit is numbered at once.
    EXPECT_EQ(IRCThread::alternativeNick("QV_Al_3", 1, 7).rfind("QV_Al_", 0), 0u);
}

TEST(IRCThreadText, AWrongArgumentListEndsTheThreadWithoutAnEvent) {
    EventRecorder recorder;
    // Three arguments where the other tests pass five. This thread lives on the stack, so it must
    // not delete itself, which the last check confirms, and the wait below lets it finish before
    // its destructor runs.
    IRCThread thread({"127.0.0.1", threadNick, channel}, &recorder);
    thread.start();
    EXPECT_TRUE(waitFor([&thread]() { return !thread.getRunningStatus(); }, 10000));
    EXPECT_TRUE(recorder.copy().empty());
    EXPECT_FALSE(thread.isConnected(false));
    EXPECT_FALSE(thread.getDeleteAfterExecute());
}

TEST(IRCThreadServer, JoinsKeepsEveryNameChatsLeavesAndQuits) {
    IrcServer server;
    ASSERT_TRUE(server.ready) << server.process->transcript();

    // Held by pointer because a client owns its socket and closes it in its destructor: copies
    // made while the vector grows would close the connection. It also keeps the reference to the
    // first member valid.
    std::vector<std::unique_ptr<RawIrcClient>> members;
    for (int i = 0; i < memberCount; ++i) {
        members.push_back(std::make_unique<RawIrcClient>());
        ASSERT_TRUE(members.back()->connectTo(server.port, memberNick(i))) << memberNick(i);
        members.back()->send("JOIN " + channel);
        // The 366 ends the names reply, so the member is in the channel before the next one
        // connects. The counter, joining after all of them, is thus sent 61 names: the 60 members
        // and itself.
        ASSERT_TRUE(members.back()->readUntil(contains(" 366 "), 30000));
    }
    RawIrcClient &first = *members[0];
    RawIrcClient counter;
    ASSERT_TRUE(counter.connectTo(server.port, counterNick));
    counter.send("JOIN " + channel);
    ASSERT_TRUE(counter.readUntil(contains(" 366 "), 30000));

    // The same name is the key of the cache entry set below. The entry is expected to be empty
    // once the thread has gone, so the name must be known before then; it is cleared at the end so
    // that later tests do not inherit it.
    IRCThread::globalCacheContainerName = "ircClientCache";
    EventRecorder recorder;
    IRCThread *thread = startThread(&recorder, server.port);
    CacheManager::manageCachedItem<IRCThread *>("ircClientCache", &thread, CacheManager::cacheItemSet);
    ASSERT_TRUE(waitFor([thread]() { return thread->isConnected(); }, 30000));
    ASSERT_TRUE(waitFor([thread]() { return thread->hasJoinedChannel(); }, 30000));
    // Besides proving that others see the join, this uses up the thread's JOIN line and the
    // earlier joins of the members. The later searches for the thread's nick, or for member 3,
    // then find the PART and not an old JOIN.
    ASSERT_TRUE(first.readUntil(contains(":" + threadNick + "!"), 30000));

    // The names fill several reply lines; every one of them is kept. (The
    // counting member's nick is as long as the thread's, so that it sees the
    // same lines.)
    const auto nameLines = std::count_if(counter.received.begin(), counter.received.end(),
                                         [](const std::string &line) { return line.find(" 353 ") != std::string::npos; });
    EXPECT_GE(nameLines, 3);
    EXPECT_FALSE(counter.sawLine(contains("[CUT]"))) << "the server cut a names line";
    std::vector<std::string> nicks = thread->GetIRCConnectedNickList(channel, true);
    std::sort(nicks.begin(), nicks.end());
    std::vector<std::string> expected;
    for (int i = 0; i < memberCount; ++i) {
        expected.push_back(memberNick(i));
    }
    expected.push_back(threadNick);
    expected.push_back(counterNick);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(nicks, expected);

    // A channel message reaches the callback; a private one does not.
    first.send("PRIVMSG " + channel + " :hello lobby");
    members[1]->send("PRIVMSG " + threadNick + " :psst");
    ASSERT_TRUE(waitFor([&recorder]() { return !recorder.copy().empty(); }, 30000));
    // The private message was sent after the channel one and over another connection. The pause
    // gives it time to show up as a second event if it were passed on; without it the count could
    // be taken too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<RecordedEvent> events = recorder.copy();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Shared::Platform::channelMessage);
    EXPECT_EQ(events[0].origin, memberNick(0));
    EXPECT_EQ(events[0].params, (std::vector<std::string>{channel, "hello lobby"}));

    // The thread's lines: to the channel (line breaks cannot smuggle in a
    // command of their own) and to one member.
    thread->SendIRCCmdMessage(channel, "hi all\r\nJOIN #evil");
    ASSERT_TRUE(first.readUntil(contains("PRIVMSG " + channel + " :hi allJOIN #evil"), 30000)) << first.lastMatch;
    thread->SendIRCCmdMessage(memberNick(2), "just for you");
    ASSERT_TRUE(members[2]->readUntil(contains("PRIVMSG " + memberNick(2) + " :just for you"), 30000));
    first.send("NAMES #evil");
    // The first member's own join used up its earlier 366, so this one ends the reply for #evil,
    // and any 353 naming the thread there has been received before sawLine() looks.
    ASSERT_TRUE(first.readUntil(contains(" 366 "), 30000));
    EXPECT_FALSE(first.sawLine([](const std::string &line) {
        return line.find(" 353 ") != std::string::npos && line.find(threadNick) != std::string::npos &&
               line.find("#evil") != std::string::npos;
    }));

    // Another member leaving is taken off the list.
    members[3]->send("PART " + channel);
    ASSERT_TRUE(first.readUntil(contains(":" + memberNick(3) + "!"), 30000));
    // The first member seeing the PART does not mean that the thread has handled its own copy yet,
    // so its list is polled separately.
    ASSERT_TRUE(waitFor(
        [thread]() {
            const std::vector<std::string> list = thread->getNickList();
            return std::find(list.begin(), list.end(), memberNick(3)) == list.end();
        },
        30000));

    // Leaving and joining again keeps the connection.
    thread->leaveChannel();
    ASSERT_TRUE(first.readUntil(contains(threadNick + "!"), 30000));
    EXPECT_NE(first.lastMatch.find("PART " + channel), std::string::npos) << first.lastMatch;
    ASSERT_TRUE(waitFor([thread]() { return !thread->hasJoinedChannel(); }, 30000));
    EXPECT_TRUE(thread->isConnected());
    thread->joinChannel();
    ASSERT_TRUE(first.readUntil(contains(threadNick + "!"), 30000));
    EXPECT_NE(first.lastMatch.find("JOIN"), std::string::npos) << first.lastMatch;
    ASSERT_TRUE(waitFor([thread]() { return thread->hasJoinedChannel(); }, 30000));

    // Quitting says goodbye, and the thread goes away by itself.
    thread->signalQuit();
    ASSERT_TRUE(first.readUntil(contains(threadNick + "!"), 30000));
    EXPECT_NE(first.lastMatch.find(" QUIT :"), std::string::npos) << first.lastMatch;
    EXPECT_NE(first.lastMatch.find("QV Bot is closing!"), std::string::npos) << first.lastMatch;
    EXPECT_TRUE(waitFor([thread]() { return BaseThread::isThreadDeleted(thread); }, 30000));
    EXPECT_EQ(CacheManager::manageCachedItem<IRCThread *>("ircClientCache"), nullptr);
    IRCThread::globalCacheContainerName.clear();
    // The one event is still the channel message: a quit that was asked for brings no
    // threadEnding, unlike a lost server.
    EXPECT_EQ(recorder.copy().size(), 1u) << "after quitting the callback hears nothing more";
}

// A server with the common 9-character nick limit refuses the lobby's long
// nick, and another client holds its 9-character form: the thread tries the
// shortened nick, then a numbered one, and joins under that. A nick of which
// the server takes no form (one beginning with a digit) is told to the
// chat, and the thread goes.
TEST(IRCThreadServer, ARefusedOrTakenNickIsShortenedThenNumbered) {
    IrcServer server(9);
    ASSERT_TRUE(server.ready) << server.process->transcript();
    const std::string longNick = "QV_Tester_12345";
    RawIrcClient holder;
    // The holder takes "QV_Tester", so attempt 0 fails on its length and attempt 1 on the name
    // being in use; attempt 2 gives the nick that the checks expect.
    ASSERT_TRUE(holder.connectTo(server.port, longNick.substr(0, 9)));
    holder.send("JOIN " + channel);
    ASSERT_TRUE(holder.readUntil(contains(" 366 "), 30000));
    IRCThread::serverPort = server.port;
    EventRecorder recorder;
    auto *thread = new IRCThread({"127.0.0.1", longNick, channel, "tester", ""}, &recorder);
    thread->start();
    ASSERT_TRUE(waitFor([thread]() { return thread->hasJoinedChannel(); }, 30000));
    const std::string nick = thread->getNick();
    EXPECT_EQ(nick.size(), 9u) << nick;
    EXPECT_EQ(nick.rfind("QV_Te_", 0), 0u) << nick;
    ASSERT_TRUE(holder.readUntil(contains(":" + nick + "!"), 30000));
    EXPECT_NE(holder.lastMatch.find("JOIN"), std::string::npos) << holder.lastMatch;
    thread->signalQuit();
    EXPECT_TRUE(waitFor([thread]() { return BaseThread::isThreadDeleted(thread); }, 30000));

    EventRecorder refusedRecorder;
    // Shortening and numbering keep the beginning, so the digit stays in front in every form and
    // the server refuses them all. The chat hears nickRefused first and threadEnding after it, and
    // the thread goes without a signalQuit().
    auto *refused = new IRCThread({"127.0.0.1", "1_Tester_12345", channel, "tester", ""}, &refusedRecorder);
    refused->start();
    EXPECT_TRUE(waitFor([refused]() { return BaseThread::isThreadDeleted(refused); }, 30000));
    const std::vector<RecordedEvent> events = refusedRecorder.copy();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Shared::Platform::nickRefused);
    EXPECT_EQ(events[1].kind, Shared::Platform::threadEnding);
}

TEST(IRCThreadServer, ALostServerEndsTheThreadWithItsEvent) {
    IrcServer server;
    ASSERT_TRUE(server.ready) << server.process->transcript();
    EventRecorder recorder;
    IRCThread *thread = startThread(&recorder, server.port);
    ASSERT_TRUE(waitFor([thread]() { return thread->hasJoinedChannel(); }, 30000));
    server.stop();
    ASSERT_TRUE(waitFor(
        [&recorder]() {
            // Looks at the last event, so others before it would not matter. The event is awaited
            // before the deletion because it is the sign that the chat itself gets.
            const std::vector<RecordedEvent> events = recorder.copy();
            return !events.empty() && events.back().kind == Shared::Platform::threadEnding;
        },
        30000));
    EXPECT_TRUE(waitFor([thread]() { return BaseThread::isThreadDeleted(thread); }, 30000));
}

// A thread that gets no connection still goes by itself: one whose server is
// refused at once (a secure connection, which the library here cannot make)
// or later (no one listens) tells its end, so that no screen takes it over;
// one told to quit before it began tells nothing.
TEST(IRCThreadServer, AThreadWithoutAConnectionEndsAndGoes) {
    for (const std::string server : {"#127.0.0.1", "127.0.0.1"}) {
        SCOPED_TRACE(server);
        // A port found free and given to no server, so a connection attempt finds no listener.
        IRCThread::serverPort = ZorvanTest::freeLoopbackPort();
        EventRecorder recorder;
        auto *thread = new IRCThread({server, threadNick, channel, threadNick, ""}, &recorder);
        thread->start();
        EXPECT_TRUE(waitFor([thread]() { return BaseThread::isThreadDeleted(thread); }, 30000));
        const std::vector<RecordedEvent> events = recorder.copy();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, Shared::Platform::threadEnding);
    }

    EventRecorder quitRecorder;
    auto *quit = new IRCThread({"127.0.0.1", threadNick, channel, threadNick, ""}, &quitRecorder);
    // The quit is asked for before the start, yet the thread still has to be started, as it
    // deletes itself at the end of its run.
    quit->signalQuit();
    quit->start();
    EXPECT_TRUE(waitFor([quit]() { return BaseThread::isThreadDeleted(quit); }, 30000));
    EXPECT_TRUE(quitRecorder.copy().empty());
}

// Lines the library mishandles (a numeric 000 crashed it, also behind a zero
// byte in the prefix; a line longer than
// its buffer left it reading nothing ever after) from a server of the test's
// own: the chat goes on, every message after them arrives in order, a long
// message arrives cut at a character's start, the names reply of 400 names
// still makes the list, and the thread still talks and quits.
TEST(IRCThreadServer, NoLineFromTheServerStopsTheChat) {
    IrcScriptServer server(IrcScriptServer::hostileLines(channel), IrcScriptServer::manyNamesReply(channel));
    ASSERT_NE(0, server.port) << server.process->transcript();
    EventRecorder recorder;
    IRCThread *thread = startThread(&recorder, server.port);
    const auto said = [&recorder](const std::string &text) {
        const std::vector<RecordedEvent> events = recorder.copy();
        return std::any_of(events.begin(), events.end(), [&text](const RecordedEvent &event) {
            return event.kind == Shared::Platform::channelMessage && event.params.size() == 2 &&
                   event.params[1] == text;
        });
    };
    // Events are appended in the order they arrive, so once the script's last message is there,
    // the ones before it have been recorded too.
    ASSERT_TRUE(waitFor([&] { return said("script done"); }, 30000)) << server.process->transcript();

    std::vector<std::string> texts;
    for (const RecordedEvent &event : recorder.copy()) {
        ASSERT_EQ(Shared::Platform::channelMessage, event.kind);
        EXPECT_EQ("peer", event.origin);
        texts.push_back(event.params.at(1));
    }
    std::vector<std::string> expected;
    for (int i = 0; i < IrcScriptServer::hostileLineCount(); ++i) {
        // "after 0" to "after 8" fill the places 0 to 8, so the long message lands at place 9 and
        // "after 9" at 10. This number and the index used for texts below belong together and must
        // follow the long line's place in the script.
        if (i == 9) expected.push_back("long");
        expected.push_back("after " + std::to_string(i));
    }
    expected.push_back("script done");
    ASSERT_EQ(expected.size(), texts.size());
    const std::string longMessage = IrcScriptServer::longMessage();
    const std::string cut = texts[9];
    // The cut message is swapped for a placeholder so that the order of the whole list can be
    // compared at once. The text itself is checked apart: it must be a beginning of the full
    // message, longer than 400 bytes, and even in length, which counts on its characters taking
    // two bytes each.
    texts[9] = "long";
    EXPECT_EQ(expected, texts);
    EXPECT_GT(cut.size(), 400u);
    EXPECT_EQ(0u, cut.size() % 2) << "cut inside a character";
    EXPECT_EQ(0, longMessage.compare(0, cut.size(), cut));

    const std::vector<std::string> nicks = thread->GetIRCConnectedNickList(channel, true);
    EXPECT_NE(nicks.end(), std::find(nicks.begin(), nicks.end(), "name000"));
    // At the width of "name000" and a space, 400 names need about 3200 bytes, far more than a
    // 512-byte line holds. The bound therefore asks for a good part of the names and not for all
    // of them.
    EXPECT_GT(nicks.size(), 40u);
    thread->SendIRCCmdMessage(channel, "still here");
    std::string rest;
    // The server process reports what it was told on a line beginning with "said ", and rest
    // receives what follows. This shows that the thread can still send, not just receive, after
    // the hostile lines.
    EXPECT_TRUE(server.process->waitForLine("said ", rest, 30000)) << server.process->transcript();
    EXPECT_EQ("still here", rest);
    thread->signalQuit();
    EXPECT_TRUE(waitFor([thread]() { return BaseThread::isThreadDeleted(thread); }, 30000));
}
