/*
 * Runs the joining player's downloads through a worker thread and hands its reports to the lobby.
 * A request first notes the item in the tables, then queues it; the worker has the download
 * checked through a callback, which can refuse it, and reports back. Reports update the progress
 * table and go into an event list that the lobby empties. Three locks split the state: the
 * worker's own mutex for progress and running flags, one for events and one for expected CRCs. As
 * the first belongs to the worker, calls that take it need a worker in place.
 */
#include "menu/lobby/lobby_downloads.h"

#include <algorithm>
#include <iterator>

#include "facilities/game_util.h"
#include "global/config.h"
#include "global/download_limits.h"
#include "network/client_interface.h"
#include "network/downloaded_content_check.h"
#include "network/mod_catalogue.h"
#include "platform/posix/miniftpclient.h"
#include "platform/sdl/thread.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Platform::FTPClientThread;
using Shared::Platform::FtpClientEventKind;
using Shared::Platform::FtpClientResultPair;

namespace {

// Only the first two folders of the list are passed on; with a single folder the second stays
// empty.
FTPClientThread::FolderPair contentFolders(PathType type) {
    const std::vector<std::string> folders = Config::getInstance().getPathListForType(type, "");
    return FTPClientThread::FolderPair(folders.size() > 0 ? folders[0] : "", folders.size() > 1 ? folders[1] : "");
}

}  // namespace

LobbyDownloads::LobbyDownloads(ClientInterface &client)
    : hostFilePort(client.getServerFTPPort()), hostAddress(client.getServerIpAddress()) {
    startWorker();
}

void LobbyDownloads::startWorker() {
    const Config &config = Config::getInstance();
    archiveExtension = config.getString("FileArchiveExtension", "");
    worker.reset(new FTPClientThread(
        hostFilePort, hostAddress, contentFolders(ptMaps), contentFolders(ptTilesets), contentFolders(ptTechs),
        contentFolders(ptScenarios), this, archiveExtension, config.getString("FileArchiveExtractCommand", ""),
        config.getString("FileArchiveExtractCommandParameters", ""),
        config.getInt("FileArchiveExtractCommandSuccessResult", "0"), getUpdateTempFolder(),
        config.getString("FTPServerPassword", Shared::Platform::DEFAULT_FTP_SERVER_PASSWORD)));
    // Limits and check are set before start(), so that the first download already runs under them.
    worker->setDownloadLimits(downloadLimits(config));
    worker->setDownloadCheck([this](FtpClientEventKind kind, const std::string &name, const std::string &path,
                                    std::string &reason) { return checkDownload(kind, name, path, reason); });
    worker->start();
}

// The old worker is cut off from this object before it is let go, so
// nothing it still reports reaches the tables below.
void LobbyDownloads::cancelAll() {
    stopWorker();
    // stopWorker() left no worker, so its mutex cannot be taken here; the tables are emptied
    // before the next worker starts.
    progress.clear();
    for (bool &kindRunning : running) kindRunning = false;
    {
        std::lock_guard<std::mutex> lock(checksumsMutex);
        expectedChecksums.clear();
    }
    startWorker();
}

LobbyDownloads::~LobbyDownloads() { stopWorker(); }

// The callback goes first, so that no event reaches this object once it is
// gone; a worker still inside a transfer ends by itself within its time-outs.
void LobbyDownloads::stopWorker() {
    if (worker == nullptr) return;
    worker->setCallbackInterface(nullptr);
    worker->setDownloadCheck(nullptr);
    worker->signalQuit();
    // A worker that has not ended must not be destroyed, so ownership passes to
    // deleteWhenFinished(). Either way worker is null afterwards.
    if (!worker->shutdownAndWait()) {
        Shared::Platform::Thread::deleteWhenFinished(worker.release());
        return;
    }
    worker.reset();
}

void LobbyDownloads::request(Kind kind, const std::string &name, const std::string &url,
                             const std::string &catalogueCrc) {
    {
        // Entered before the item is queued: a progress report for a name that is not in the table
        // is dropped.
        std::lock_guard<std::recursive_mutex> lock(*worker->getCallbackMutex());
        progress[name] = 0;
        running[kind] = true;
    }
    {
        std::lock_guard<std::mutex> lock(checksumsMutex);
        uint32_t expected = 0;
        if (ModCatalogue::serverCrc(catalogueCrc, expected)) {
            expectedChecksums[std::make_pair(static_cast<int>(kind), name)] = expected;
        } else {
            // Without a usable catalogue CRC an older entry has to go, or a copy from the host
            // would be measured against the sum of an earlier catalogue download of the same name.
            expectedChecksums.erase(std::make_pair(static_cast<int>(kind), name));
        }
    }
    switch (kind) {
    case map:
        worker->addMapToRequests(name, url);
        break;
    case tileset:
        worker->addTilesetToRequests(name, url);
        break;
    case techTree:
        worker->addTechtreeToRequests(name, url);
        break;
    case scenario:
        worker->addScenarioToRequests(name, url);
        break;
    }
}

bool LobbyDownloads::checkDownload(FtpClientEventKind kind, const std::string &name, const std::string &path,
                                   std::string &reason) {
    // Indexed by the worker's event kind, so the order must follow its four content values. Kind
    // must use the same numbers too, as request() stores its keys under them and the finished
    // event is cast back to it.
    static const ModCatalogue::Kind catalogueKinds[kindCount] = {
        ModCatalogue::Kind::maps, ModCatalogue::Kind::tilesets, ModCatalogue::Kind::techTrees,
        ModCatalogue::Kind::scenarios};
    if (kind != Shared::Platform::fceMap && kind != Shared::Platform::fceTileset &&
        kind != Shared::Platform::fceTechtree && kind != Shared::Platform::fceScenario) {
        return true;
    }
    // Content that does not read would replace a working copy with nothing
    // playable, or put a map that cannot load into the lists.
    if (!DownloadedContentCheck::reads(kind, name, path, reason)) return false;
    uint32_t expected = 0;
    {
        // The lock covers the lookup only; the comparison with the files runs without it, so
        // request() does not wait for that.
        std::lock_guard<std::mutex> lock(checksumsMutex);
        const auto found = expectedChecksums.find(std::make_pair(static_cast<int>(kind), name));
        if (found == expectedChecksums.end()) return true;
        expected = found->second;
    }
    return ModCatalogue::matchesServerCrc(catalogueKinds[kind], path, name, expected, reason);
}

bool LobbyDownloads::hasRunning() const {
    std::lock_guard<std::recursive_mutex> lock(*worker->getCallbackMutex());
    // One flag serves a whole kind and falls when one item of that kind ends. With two maps
    // queued, the first to finish clears it, while the second name in progress still keeps this
    // true.
    return std::find(std::begin(running), std::end(running), true) != std::end(running) || !progress.empty();
}

bool LobbyDownloads::isRunning(Kind kind) const {
    std::lock_guard<std::recursive_mutex> lock(*worker->getCallbackMutex());
    return running[kind];
}

std::vector<LobbyDownloads::Event> LobbyDownloads::takeEvents() {
    std::vector<Event> taken;
    std::lock_guard<std::mutex> lock(eventsMutex);
    taken.swap(events);
    return taken;
}

void LobbyDownloads::copyProgress(std::vector<Progress> &into) {
    std::lock_guard<std::recursive_mutex> lock(*worker->getCallbackMutex());
    into.resize(progress.size());
    size_t at = 0;
    for (const auto &entry : progress) {
        into[at].name = entry.first;
        into[at].percent = entry.second;
        ++at;
    }
}

int LobbyDownloads::percentOf(double received, double total) {
    // The negated comparisons also turn away NaN, which would slip through a plain <= 0 test.
    if (!(total > 0) || !(received > 0)) return 0;
    const double percent = received / total * 100.0;
    // Capped before the cast, so 120 of 100 bytes gives 100; below that the fraction is cut, and
    // 999 of 1000 gives 99.
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

void LobbyDownloads::record(const Event &event) {
    std::lock_guard<std::mutex> lock(eventsMutex);
    events.push_back(event);
}

// On the worker's thread: the progress table is updated under the worker's
// mutex, everything else is only recorded for the lobby.
void LobbyDownloads::FTPClient_CallbackEvent(const std::string &itemName, FtpClientEventKind kind,
                                             const FtpClientResultPair &result, void *userData) {
    // Kind, success and text are filled for finished items only; in the other events kind keeps
    // its default, so the name has to identify the item.
    Event event;
    event.name = itemName;
    switch (kind) {
    case Shared::Platform::fceMap:
    case Shared::Platform::fceTileset:
    case Shared::Platform::fceTechtree:
    case Shared::Platform::fceScenario: {
        event.kind = static_cast<Kind>(kind);
        event.success = result.first == Shared::Platform::fcrSuccess;
        event.hostNotAccepting = result.first == Shared::Platform::fcrHostNotAccepting;
        event.text = result.second;
        // The mutex is recursive, so this does not deadlock when the worker already holds it
        // during its report.
        std::lock_guard<std::recursive_mutex> lock(*worker->getCallbackMutex());
        progress.erase(itemName);
        running[event.kind] = false;
        break;
    }
    case Shared::Platform::fceDownloadProgress: {
        const auto *stats = static_cast<const Shared::Platform::FtpDownloadStats *>(userData);
        if (stats == nullptr) return;
        event.type = Event::progressStep;
        event.percent = percentOf(stats->downloadNow, stats->downloadTotal);
        int before = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(*worker->getCallbackMutex());
            const auto found = progress.find(itemName);
            if (found == progress.end()) return;
            before = found->second;
            found->second = event.percent;
        }
        // The table has the new percent already; the lobby hears only of a new quarter. Going from
        // 24 to 26 is recorded (0 < 1), from 26 to 49 is not (1 < 1).
        if (itemName.empty() || !reachesNewQuarter(before, event.percent)) return;
        break;
    }
    case Shared::Platform::fceExtractProgress:
        // The archive tool's own lines, with the player's paths in them, go
        // to the log; the lobby tells the start of the unpacking.
        if (userData != nullptr) {
            Shared::Util::SystemFlags::handleDebug(Shared::Util::SystemFlags::debugSystem, "Unpacking [%s]: %s\n",
                                                   itemName.c_str(), static_cast<const char *>(userData));
            return;
        }
        event.type = Event::extracting;
        break;
    default:
        return;
    }
    record(event);
}

}}  // namespace Zorvan::Game
