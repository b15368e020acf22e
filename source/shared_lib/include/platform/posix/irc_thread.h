#pragma once

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/base_thread.h"
#include "platform/posix/irc_callback_interface.h"

struct irc_session_s;

namespace Shared { namespace Platform {

class IrcServerRelay;

// The internet lobby's chat: one IRC connection (libircclient) that joins one
// channel, keeps the list of nicks there, passes channel messages to the
// callback and sends the player's lines. argv holds the server, the nick, the
// channel, the user name and a NickServ command (carried, not used).
//
// Lock order: the session lock before the nick-list, event-data and callback
// locks; the library's handlers run on this thread with the session lock held.
// A thread whose session ran to its end deletes itself after execute.
class IRCThread : public Shared::PlatformCommon::BaseThread {
public:
    IRCThread(const std::vector<std::string> &argv, IRCCallbackInterface *callbackObj);
    ~IRCThread() override;

    void execute() override;
    // Sends QUIT and asks the thread to quit; the callback is dropped first, so
    // it receives no more events.
    void signalQuit() override;
    bool shutdownAndWait() override;

    // Asks the server for the target's names and answers the kept list, after
    // the whole names reply (at most 5 seconds) when asked to wait.
    std::vector<std::string> GetIRCConnectedNickList(const std::string &target, bool waitForCompletion);
    // A message to a channel or a nick; line breaks are removed so that a text
    // never carries an IRC command of its own.
    void SendIRCCmdMessage(const std::string &target, const std::string &msg);
    std::vector<std::string> getNickList();
    // Counts the changes of the nick list, so that a caller copies it only
    // when it changed.
    unsigned long getNickListVersion() const { return nickListVersion; }
    // The nick the connection uses; empty before the thread has begun. Never
    // waits for the session, so a callback's owner may ask at any time.
    std::string getNick();

    // Whether the session is connecting or connected (false while quitting).
    // With the lock flag a session lock held elsewhere answers true at once.
    bool isConnected(bool mutexLockRequired = true);
    // Whether the thread's own JOIN of the channel has been seen.
    bool hasJoinedChannel() const { return joinedChannel; }

    void joinChannel();
    void leaveChannel();
    // Drops the connection without QUIT.
    void disconnect();

    void setCallbackInterface(IRCCallbackInterface *cb);
    bool getEventDataDone();
    void setEventDataDone(bool value);

    void setPlayerName(const std::string &name) { playerName = name; }
    std::string getPlayerName() const { return playerName; }
    void setVersionString(const std::string &value) { versionString = value; }

    // Replaces every character an IRC nick may not hold by "-".
    static void normalizeNick(std::string &nick);
    // The text without carriage returns and line feeds.
    static std::string withoutLineBreaks(const std::string &text);
    // The nick of an origin "nick!user@host" (one leading "@" removed).
    static std::string nickOfOrigin(const char *origin);
    // The nick to try after the server refused attempt - 1 of them (the
    // first is the nick asked for): cut to the common limit of 9
    // characters, then cut further with a number; empty once none is left.
    static std::string alternativeNick(const std::string &nick, int attempt, unsigned int number);

    // The server's port (6667 unless start-up or a test says otherwise).
    static int serverPort;
    // The cache entry that keeps the shared thread; cleared by the destructor.
    static std::string globalCacheContainerName;

    // Handlers of the library's events, reached through the session's context.
    void onConnect(const char *event, const char *origin, const char **params, unsigned int count);
    void onJoin(const char *event, const char *origin, const char **params, unsigned int count);
    void onPart(const char *event, const char *origin, const char **params, unsigned int count);
    void onChannel(const char *origin, const char **params, unsigned int count);
    void onPrivateMessage(const char *event, const char *origin, const char **params, unsigned int count);
    void onNotice(const char *event, const char *origin, const char **params, unsigned int count);
    void onNumeric(unsigned int event, const char *origin, const char **params, unsigned int count);
    void commonHandling(const char *event, const char *origin, const char **params, unsigned int count);

private:
    // Connects and runs the session until it ends or the thread is told to
    // quit.
    void runChat();
    int runSession();
    // Connects the library through a new relay to the server.
    bool connectSession();
    int libraryDescriptor();
    std::string realName() const;
    void callCallback(IRCEventKind kind, const char *origin, const char **params, unsigned int count);
    // A nick refused or taken while registering: the next form is asked for,
    // or, when none is left, the chat is told and the connection given up.
    void tryAnotherNick();

    std::vector<std::string> argv;
    IRCCallbackInterface *callbackObj;
    irc_session_s *ircSession = nullptr;
    // Between the library and the server, under the session lock.
    std::unique_ptr<IrcServerRelay> relay;
    std::string nick;
    // The nick the thread was made with, and how many forms of it the server
    // refused while registering.
    std::string wantedNick;
    int refusedNicks = 0;
    bool registered = false;
    // The nick as getNick reads it, under nickListMutex.
    std::string publishedNick;
    std::string username;
    std::string channel;
    std::string playerName;
    std::string versionString;
    std::atomic<bool> joinedChannel{false};
    bool eventDataDone = false;
    std::vector<std::string> nickList;
    std::atomic<unsigned long> nickListVersion{0};
    // Names of a reply in progress, made the nick list when the reply ends.
    std::vector<std::string> pendingNickList;
    std::atomic<time_t> lastNickListUpdate;
    std::atomic<bool> leaveRequested{false};

    std::recursive_mutex sessionMutex;
    std::mutex eventDataMutex;
    std::mutex nickListMutex;
    std::recursive_mutex callbackMutex;
};

}}  // namespace Shared::Platform
