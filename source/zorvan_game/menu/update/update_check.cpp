/*
 * Runs the update check and the download on two worker threads that report to the main thread
 * through a locked event queue. runCheck stores an offer and posts a question; once startDownload
 * is called, runDownload copies that offer, fetches the archive, verifies the saved file and hands
 * it to UpdateInstaller. Each thread owns a reference to the shared State, which therefore
 * outlives the UpdateCheck object if a worker has to be detached. Cancellation is a flag that the
 * requests are given and the workers test after each request.
 */
#include "menu/update/update_check.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <curl/curl.h>

#include "menu/update/update_offer.h"
#include "util/http_client.h"
#include "util/signature_check.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Util::HttpLimits;
using Shared::Util::HttpResponse;
using Shared::Util::SystemFlags;

// The project's own publisher key; a build for another publisher names its
// key in "UpdatePublicKey".
const char *const UpdateCheck::defaultPublicKeyHex =
    "47ad4a03df8377876efbf07dfca9749d1ab774f771265f3a24002af1d20bd57b";

// The mutex guards events, offer, runningWorkers and downloading. The settings need no lock
// because they are written only in the constructor, before a thread exists. cancel is atomic
// because it is read without the mutex.
struct UpdateCheck::State {
    Settings settings;
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable workerEnded;
    std::vector<Event> events;
    UpdateOffer offer;
    int runningWorkers = 0;
    bool downloading = false;

    // Takes the mutex itself, so a caller must not already hold it: std::mutex is not recursive.
    void post(EventKind kind, const std::string &text) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({kind, text});
    }
};

namespace {

// Applies to each stopWorker call, so the destructor's two calls can wait about six seconds
// together.
const std::chrono::milliseconds workerStopWait(3000);
const std::size_t maxReplyBytes = 64 * 1024;
const std::size_t maxArchiveBytes = 256u * 1024u * 1024u;

// The limits keep a pointer to cancel, so the flag must outlive the request; the worker's
// reference to State ensures that. The low-speed time is capped at 30: a 10 second check uses 10,
// a 600 second download uses 30.
HttpLimits limitsFor(const std::atomic<bool> &cancel, long seconds, std::size_t bytes) {
    HttpLimits limits;
    limits.maxTransferSeconds = seconds;
    limits.lowSpeedSeconds = std::min<long>(seconds, 30);
    limits.maxResponseBytes = bytes;
    limits.cancel = &cancel;
    return limits;
}

std::string offerText(const UpdateOffer &offer) {
    return "A new update was detected: " + (offer.version.empty() ? std::string("?") : offer.version) +
           "\nUpdate Date: " + offer.releaseDate + "\n";
}

// Tells the owner's wait that a worker is done, whatever way it ended.
class WorkerEnd {
public:
    // The count is not raised here but by the starting method, before the thread exists. Otherwise
    // a stop could see 0 workers while one was about to begin.
    explicit WorkerEnd(UpdateCheck::State &state, bool download = false) : state(state), download(download) {}
    ~WorkerEnd() {
        std::lock_guard<std::mutex> lock(state.mutex);
        --state.runningWorkers;
        if (download) state.downloading = false;
        state.workerEnded.notify_all();
    }

private:
    UpdateCheck::State &state;
    bool download;
};

// The stream is closed before it is tested, so a write error that appears only when the buffer is
// flushed, such as a full disk, still returns false.
bool saveBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

UpdateCheck::UpdateCheck(Settings settings) : state(std::make_shared<State>()) {
    state->settings = std::move(settings);
    if (state->settings.publicKeyHex.empty()) state->settings.publicKeyHex = defaultPublicKeyHex;
}

UpdateCheck::~UpdateCheck() {
    // Set before the first wait, so that both workers wind down at the same time.
    state->cancel = true;
    stopWorker(updateCheckThread, state);
    stopWorker(updateDownloadThread, state);
}

void UpdateCheck::stopWorker(std::thread &worker, const std::shared_ptr<State> &state) {
    // Destroying a joinable std::thread terminates the program, so a started worker must leave
    // this method either joined or detached.
    if (!worker.joinable()) return;
    std::unique_lock<std::mutex> lock(state->mutex);
    // The condition covers both workers, not just the one passed in. A finished thread is
    // therefore detached when the other is still busy at the end of the wait.
    const bool ended = state->workerEnded.wait_for(lock, workerStopWait, [&] { return state->runningWorkers == 0; });
    lock.unlock();
    if (ended) {
        worker.join();
    } else {
        // Bounded by its request's limits; it holds the shared state alive.
        worker.detach();
    }
}

void UpdateCheck::start() {
    // The thread stays joinable after its work ends, so later calls do nothing for the life of
    // this object.
    if (updateCheckThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        ++state->runningWorkers;
    }
    // The thread captures a copy of the shared pointer and not this, since it may run on after the
    // object is gone.
    std::shared_ptr<State> shared = state;
    updateCheckThread = std::thread([shared] { runCheck(shared); });
}

void UpdateCheck::startDownload() {
    {
        // Testing and setting the flag under one lock keeps two calls from both starting a
        // download.
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->downloading) return;
        state->downloading = true;
        ++state->runningWorkers;
    }
    // A download that has ended is joined before the next starts.
    if (updateDownloadThread.joinable()) updateDownloadThread.join();
    std::shared_ptr<State> shared = state;
    updateDownloadThread = std::thread([shared] { runDownload(shared); });
}

bool UpdateCheck::isDownloading() const {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->downloading;
}

int UpdateCheck::progressToTell(int lastTold, std::int64_t received, std::int64_t total) {
    // An unknown total size gives no progress lines.
    if (total <= 0 || received < 0) return 0;
    // Multiplying in 64 bits before dividing keeps the percentage exact enough: 620 of 1000 bytes
    // gives 62, which rounds down to quarter 50 and is returned if lastTold is 0 or 25.
    const int percent = static_cast<int>(received >= total ? 100 : received * 100 / total);
    // Pieces of any size pass the quarters without landing on them.
    const int quarter = percent / 25 * 25;
    return quarter > lastTold ? quarter : 0;
}

std::vector<UpdateCheck::Event> UpdateCheck::takeEvents() {
    std::lock_guard<std::mutex> lock(state->mutex);
    std::vector<Event> taken;
    // The swap empties the queue under the lock, so an event is handed out once and none posted
    // meanwhile is lost.
    taken.swap(state->events);
    return taken;
}

void UpdateCheck::runCheck(const std::shared_ptr<State> &state) {
    // Declared first and so destroyed last: every return below reports the worker's end after its
    // other locals are gone.
    WorkerEnd end(*state);
    const Settings &settings = state->settings;
    if (settings.url.empty()) return;
    const HttpResponse reply =
        SystemFlags::getHTTP(settings.url, nullptr, checkSeconds, limitsFor(state->cancel, checkSeconds, maxReplyBytes));
    if (state->cancel) return;
    if (!reply.transferred()) {
        state->post(EventKind::error, "An error was detected while checking for new updates\n" + reply.errorText);
        // After other transfer errors the body received is still parsed, so an error event can be
        // followed by an offer.
        if (reply.curlResult == CURLE_COULDNT_RESOLVE_HOST || reply.curlResult == CURLE_COULDNT_CONNECT) return;
    }
    try {
        const UpdateOffer offer = UpdateOffer::fromReply(reply.body, settings.localVersion, settings.platform);
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("update check: local [%s] remote [%s] newer %d\n", settings.localVersion.c_str(),
                        offer.version.c_str(), offer.newer ? 1 : 0);
        }
        if (!offer.newer) return;
        if (!offer.refusal.empty()) state->post(EventKind::consoleLine, offer.refusal);
        {
            // The offer must be stored before the question is posted, because the main thread may
            // call startDownload as soon as it sees the event.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->offer = offer;
        }
        if (offer.canDownload()) {
            state->post(EventKind::askDownload, offerText(offer) + "Download update now?");
        } else {
            state->post(EventKind::notice, offerText(offer) + "See the game's web site for details.");
        }
    } catch (const std::exception &error) {
        // An exception leaving a thread function would terminate the program; a bad reply is only
        // logged and the player sees no message.
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] bad update reply: %s\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
    }
}

void UpdateCheck::runDownload(const std::shared_ptr<State> &state) {
    WorkerEnd end(*state, true);
    UpdateOffer offer;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Works on a copy so that the lock is not held during the transfer.
        offer = state->offer;
    }
    // startDownload does not look at the offer, so it is checked here.
    if (!offer.canDownload()) return;
    const Settings &settings = state->settings;
    const auto fail = [&](const std::string &why) {
        const std::string text = "FAILED to download the updates: [" + offer.archiveName + "] " + why;
        state->post(EventKind::consoleLine, text);
        state->post(EventKind::error, text);
    };
    state->post(EventKind::consoleLine, "Downloading update: " + offer.archiveName);
    HttpLimits limits = limitsFor(state->cancel, downloadSeconds, maxArchiveBytes);
    int lastTold = 0;
    // With lastTold 0, a report at 60% makes percent 50: the loop posts the lines for 25 and 50,
    // and lastTold becomes 50. The captured locals stay valid because getHTTP returns before they
    // go out of scope.
    limits.progress = [&](std::int64_t received, std::int64_t total) {
        const int percent = progressToTell(lastTold, received, total);
        // One report may pass more than one quarter: each gets its line.
        for (int quarter = lastTold + 25; percent != 0 && quarter <= percent; quarter += 25) {
            state->post(EventKind::consoleLine,
                        "Downloaded " + std::to_string(quarter) + "% of file: " + offer.archiveName);
        }
        if (percent != 0) lastTold = percent;
    };
    const HttpResponse archive = SystemFlags::getHTTP(offer.archiveUrl, nullptr, checkSeconds, limits);
    if (state->cancel) return;
    if (!archive.succeeded()) {
        fail(archive.transferred() ? "the server answered " + std::to_string(archive.httpStatus) : archive.errorText);
        return;
    }
    // Saved under a name of its own until its signature checks, so that
    // nothing treats it as an archive before then.
    const std::string path = settings.tempFolder + offer.archiveName + ".unverified";
    // The error code is not examined, as a missing folder shows up when saveBytes fails.
    std::error_code madeFolder;
    std::filesystem::create_directories(settings.tempFolder, madeFolder);
    if (!saveBytes(path, archive.body)) {
        std::remove(path.c_str());
        fail("cannot write [" + path + "]");
        return;
    }
    std::string reason;
    const bool verified = Shared::Util::SignatureCheck::verifyFile(path, offer.signatureHex, settings.publicKeyHex, reason);
    if (!verified) {
        std::remove(path.c_str());
        fail("the archive is refused: " + reason);
        return;
    }
    const UpdateInstaller installer(settings.programPath, settings.tempFolder, settings.tool);
    const bool installed = installer.install(path, reason);
    // Removed before the result is tested, so the archive goes whether or not the install worked.
    std::remove(path.c_str());
    if (!installed) {
        fail("the update could not be installed: " + reason);
        return;
    }
    state->post(EventKind::consoleLine, "Successfully updated, please restart!");
}

}}  // namespace Zorvan::Game
