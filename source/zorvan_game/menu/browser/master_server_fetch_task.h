#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "network/master_server_requests.h"
#include "platform/common/simple_task_thread.h"

namespace Zorvan { namespace Game {

// The internet game browser's reads from the master server, on a task thread
// every 100 ms: once per screen the announcement and this version's note,
// and the game list each time one is asked for. The task never reaches the
// screen: both meet in an Exchange they share, so a screen that has gone
// leaves the task nothing to touch but the exchange it still holds.
class MasterServerFetchTask : public Shared::PlatformCommon::SimpleTaskCallbackInterface {
public:
    static constexpr int periodMillis = 100;

    // What the screen and the task share; every member under mutex, but
    // cancel, which ends a request in flight.
    struct Exchange {
        std::mutex mutex;
        bool listRequested = true;
        bool newsShown = false;
        // Set by the screen as it goes: from then on the task leaves everything.
        bool quit = false;
        bool listReplyWaiting = false;
        std::string listReply;
        // Set instead of the reply when the master server answered with a
        // status other than success ("HTTP 404"): its error page is no list.
        std::string listFailure;
        bool newsWaiting = false;
        std::string announcement;
        std::string versionNote;
        std::string taskErrorText;
        std::atomic<bool> cancel{false};
        // Requests served; the screen's tests and traces follow it.
        int listRequestsMade = 0;
    };

    // A started thread running the task; the task is deleted with its thread.
    static Shared::PlatformCommon::SimpleTaskThread *start(const std::shared_ptr<Exchange> &exchange,
                                                           const MasterServerRequests &requests);

    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
    void shutdownTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;

    // The reply's text, or the transfer's error text when there is none.
    static std::string replyText(const Shared::Util::HttpResponse &response);

private:
    MasterServerFetchTask(const std::shared_ptr<Exchange> &exchange, const MasterServerRequests &requests);

    // One bounded request with the exchange unlocked; false when the screen
    // went meanwhile (then the lock is not taken again).
    bool fetchUnlocked(std::unique_lock<std::mutex> &lock, Shared::PlatformCommon::BaseThread *callingThread,
                       const std::string &address, std::size_t limit, Shared::Util::HttpResponse &response);
    bool screenGone(Shared::PlatformCommon::BaseThread *callingThread) const;

    std::shared_ptr<Exchange> exchange;
    const MasterServerRequests requests;
};

}}  // namespace Zorvan::Game
