#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/common/simple_task_thread.h"
#include "util/http_client.h"

namespace Shared {
namespace Platform {
class Mutex;
}
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class ServerInterface;
class Stats;

// The game server's duties toward the world outside the match: the periodic
// task (every 125 ms) that announces the hosted game and its statistics to the
// master server at most once every 30 seconds and, on a headless server,
// rewrites the headless log and answers the admin status port; the status
// report and the per-slot connection status; the server's node in a saved
// game. Session keys appear in all of them only masked.
//
// Locks: masterServerThreadMutex for a whole run of the task (requests
// included, which is why each request may take at most
// requestTimeLimitSeconds); inside it the server's slot mutexes one at a time
// in ascending index, and gameStatsMutex never together with a slot mutex.
class ServerPublishing : public Shared::PlatformCommon::SimpleTaskCallbackInterface {
public:
    typedef std::map<std::string, std::string> Pairs;

    static const int taskPeriodMillis = 125;
    static constexpr double publishPeriodSeconds = 30.0;
    // Everything one master-server request may take, connection included: the
    // task holds the mutex that the launch and the server's end wait for.
    static const long requestTimeLimitSeconds = 10;

    explicit ServerPublishing(ServerInterface &server);
    ~ServerPublishing() override;

    // ---- The task ----

    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
    // Starts the task thread when there is none.
    void startTaskThread();
    void stopTaskThread();
    bool hasTaskThread();
    // The next run announces at once.
    void resetPublishTime();
    // The server's end: the thread is stopped and, while publishing is wanted,
    // one last run on the calling thread announces "gameOver".
    void finish();
    void setNeedToRepublish(bool value) { needToRepublish = value; }
    // From now on no publishing of any server of the process sends a request:
    // the process is in its static destructors.
    static void refuseRequests() { requestsRefused = true; }
    bool getNeedToRepublish() const { return needToRepublish.load(); }
    // Seconds since the epoch; tests give a clock of their own.
    void setClock(const std::function<int64_t()> &clock);

    // ---- What the task sends and shows ----

    Pairs announcement();
    // Empty while the match has handed over no statistics.
    Pairs statistics();
    // With textOnly false the text also replaces the headless log file.
    std::string statusReport(bool textOnly);
    std::string connectionStatusText();
    void saveGame(Shared::Xml::XmlNode *parentNode);
    // Null is ignored.
    void setGameStats(const Stats *stats);

    // The base with "/" added unless it ends in "/" or "\", the script, and
    // each pair (in key order) as key, "=", the URL-escaped value and "&".
    static std::string requestAddress(const std::string &base, const std::string &script, const Pairs &pairs);
    static Shared::Util::HttpLimits requestLimits();
    // The admin port has no login: it listens only on a loopback address
    // ("localhost", 127.x.x.x, "::1") unless the setting
    // "ServerAdminAllowRemote" (off by default) allows any address.
    static bool isAdminBindAllowed(const std::string &bindAddress, bool remoteAllowed);

private:
    void publish();
    void sendRequest(const std::string &address, void *handle);
    void answerAdminRequest();
    void writeHeadlessLog(const std::string &text);
    int64_t now();

    static std::atomic<bool> requestsRefused;

    ServerInterface &server;
    Shared::Platform::Mutex *masterServerThreadMutex;
    Shared::PlatformCommon::SimpleTaskThread *taskThread = nullptr;
    int64_t lastMasterServerCheckTime = 0;
    std::atomic<bool> needToRepublish{false};
    Shared::Platform::Mutex *clockMutex;
    std::function<int64_t()> clock;
    Shared::Platform::Mutex *gameStatsMutex;
    std::unique_ptr<Stats> gameStats;
};

}}  // namespace Zorvan::Game
