/*
 * Fetches the news texts and the game list on a task thread and leaves the results in the shared
 * Exchange for the screen to collect. Each run of simpleTask does nothing unless a list was
 * requested; it then fetches the news if that is still due, and after it the list. The exchange's
 * mutex is held while fields are read or written but released during each transfer, so after every
 * transfer the task checks again whether the screen has gone.
 */
#include "menu/browser/master_server_fetch_task.h"

#include <exception>

#include "util/error_reason.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::Util::SystemFlags;

MasterServerFetchTask::MasterServerFetchTask(const std::shared_ptr<Exchange> &exchange,
                                             const MasterServerRequests &requests)
    : exchange(exchange), requests(requests) {}

SimpleTaskThread *MasterServerFetchTask::start(const std::shared_ptr<Exchange> &exchange,
                                               const MasterServerRequests &requests) {
    // Allocated with new because shutdownTask ends the task with delete this. The returned thread
    // is the caller's to stop.
    auto *task = new MasterServerFetchTask(exchange, requests);
    auto *thread = new SimpleTaskThread(task, 0, periodMillis, false, nullptr, true);
    thread->setThreadName("masterserver_fetch");
    thread->start();
    return thread;
}

void MasterServerFetchTask::shutdownTask(BaseThread *, void *) { delete this; }

// A reply with an error status still counts as transferred and yields its page as text, so
// simpleTask tests the status itself for the game list.
std::string MasterServerFetchTask::replyText(const Shared::Util::HttpResponse &response) {
    if (response.transferred()) return response.body;
    return response.errorText.empty() ? "HTTP transfer failed" : response.errorText;
}

// Reads exchange->quit, so the caller must hold the exchange's mutex.
bool MasterServerFetchTask::screenGone(BaseThread *callingThread) const {
    return exchange->quit || callingThread->getQuitStatus();
}

bool MasterServerFetchTask::fetchUnlocked(std::unique_lock<std::mutex> &lock, BaseThread *callingThread,
                                          const std::string &address, std::size_t limit,
                                          Shared::Util::HttpResponse &response) {
    // Released for the whole transfer; otherwise the screen would block on the mutex until the
    // master server answered.
    lock.unlock();
    response = MasterServerRequests::fetch(address, limit, &exchange->cancel);
    if (callingThread->getQuitStatus()) return false;
    lock.lock();
    // The screen may have gone between the test above and the lock.
    if (screenGone(callingThread)) {
        lock.unlock();
        return false;
    }
    return true;
}

void MasterServerFetchTask::simpleTask(BaseThread *callingThread, void *) {
    if (callingThread->getQuitStatus()) return;
    std::unique_lock<std::mutex> lock(exchange->mutex);
    if (screenGone(callingThread) || !exchange->listRequested) return;
    // Cleared before the transfer: a request made while it runs sets the flag again and is served
    // by a later run.
    exchange->listRequested = false;
    try {
        // newsShown is set only when both texts are in, so if a fetch throws, the next list
        // request tries the news again.
        if (!exchange->newsShown) {
            Shared::Util::HttpResponse announcement;
            Shared::Util::HttpResponse versionNote;
            const std::string announcementAddress = requests.announcementAddress();
            if (!announcementAddress.empty() &&
                !fetchUnlocked(lock, callingThread, announcementAddress, MasterServerRequests::textReplyLimit,
                               announcement)) {
                return;
            }
            const std::string versionNoteAddress = requests.versionNoteAddress();
            if (!versionNoteAddress.empty() &&
                !fetchUnlocked(lock, callingThread, versionNoteAddress, MasterServerRequests::textReplyLimit,
                               versionNote)) {
                return;
            }
            // Without an address nothing was fetched, and replyText would turn the untouched
            // response into a failure text.
            exchange->announcement = announcementAddress.empty() ? std::string() : replyText(announcement);
            exchange->versionNote = versionNoteAddress.empty() ? std::string() : replyText(versionNote);
            exchange->newsWaiting = true;
            exchange->newsShown = true;
        }
        if (requests.hasMasterServer()) {
            std::string reply;
            std::string failure;
            try {
                Shared::Util::HttpResponse response;
                if (!fetchUnlocked(lock, callingThread, requests.gameListAddress(),
                                   MasterServerRequests::gameListReplyLimit, response)) {
                    return;
                }
                // An error status such as 404 fills failure and leaves reply empty. A transfer
                // that failed altogether puts its error text into reply instead.
                if (response.transferred() && !response.succeeded()) {
                    failure = "HTTP " + std::to_string(response.httpStatus);
                } else {
                    reply = replyText(response);
                }
            } catch (const std::exception &error) {
                SystemFlags::handleDebug(SystemFlags::debugError,
                                         "In [%s::%s Line %d] error during Internet game status update: [%s]\n",
                                         __FILE__, __FUNCTION__, __LINE__, error.what());
                // An exception out of the transfer arrives here with the mutex released, while the
                // fields written below need it held.
                if (!lock.owns_lock()) lock.lock();
                if (screenGone(callingThread)) return;
                reply = Shared::Util::errorReason(error);
            }
            // Failures are handed over and counted like lists, so the screen hears of every
            // request that was not abandoned.
            exchange->listReply = reply;
            exchange->listFailure = failure;
            exchange->listReplyWaiting = true;
            ++exchange->listRequestsMade;
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        // Reached when something outside the list transfer throws, such as a news fetch. No list
        // reply is marked as waiting then; the screen gets only the error text.
        if (!lock.owns_lock()) lock.lock();
        if (screenGone(callingThread)) return;
        exchange->taskErrorText = Shared::Util::errorReason(error);
    }
}

}}  // namespace Zorvan::Game
