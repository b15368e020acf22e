/*
 * Runs a worker thread that downloads game content with libcurl and installs it. Other threads
 * only add requests to queues that have a mutex each; execute takes at most one request from each
 * queue per pass and serves it itself, so downloads run one after another. A getter checks the
 * request and calls fetch, which writes to a temporary file and then either renames it into place
 * or hands it on for unpacking. The outcome goes to the receiver through raiseEvent, under a
 * recursive mutex that also guards the change of receiver. The quit status is polled in the loop,
 * in both curl functions and during unpacking, so a quit also ends work that is under way.
 */
#include "platform/posix/miniftpclient.h"

#include <curl/curl.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "platform/posix/network_log.h"
#include "util/path_component.h"
#include "util/text_search.h"
#include "util/system_flags.h"

namespace Shared { namespace Platform {

using namespace Shared::PlatformCommon;
using Shared::Util::SystemFlags;
using Shared::Util::textEndsWith;
using Shared::Util::replaceAllOccurrences;
using Shared::Util::textStartsWith;

namespace {

// Limit for a whole transfer. fetch also compares the elapsed time with it to tell a transfer that
// was too slow from one that ran too long, because curl reports both with the same code.
const long transferTimeoutSeconds = 3600;
// Upper limit for waiting on a connection or an FTP answer. fetch takes limits.lowSpeedSeconds
// instead when that is set and smaller: 30 gives 30, while 300 or 0 gives 120.
const long ftpResponseTimeoutSeconds = 120;
// Rest between two passes over the queues. Without it the loop would spin at full speed while the
// queues are empty.
const int passPauseMillis = 25;

// What one transfer hands to its write and progress functions.
struct FtpTransferTarget {
    // Borrowed from the Transfer, which therefore has to outlive the curl call.
    const std::string *itemName = nullptr;
    std::string fileName;  // the temporary file the data goes to
    // Opened by the first chunk, not before the transfer. Null afterwards means that no data was
    // stored or that a quit already closed it, and fetch relies on that.
    FILE *stream = nullptr;
    FTPClientThread *ftpClient = nullptr;
    std::string currentFileName;
    // Set once the file was opened for data. With countWrittenAsPartial it turns a later failure
    // into fcrPartialFail.
    bool isValidXfer = false;
    int downloadKind = 0;
    // Whether the receiver hears of the transfer's progress; the check for
    // a quit request runs either way.
    bool reportProgress = false;
    // The most this transfer may write (when bounded), what it wrote, and
    // why it was stopped when a bound stopped it.
    bool sizeBounded = false;
    // Has a meaning only while sizeBounded is true; written then never exceeds it.
    unsigned long long maxBytes = 0;
    // Bytes accepted so far. Zero after a timeout tells fetch that the server sent no data at all.
    unsigned long long written = 0;
    std::string boundReason;
};

// Shared by the check on each chunk and by curl's own length check, so that the player reads the
// same text whichever of them stopped the download.
std::string sizeBoundReason(unsigned long long maxBytes) {
    return "the download is larger than " + std::to_string(maxBytes) + " bytes";
}

// The bytes a download into folder may take: the bound (0: none), and never
// more than the free space there. False when neither bounds it.
bool downloadBound(const std::string &folder, unsigned long long bound, unsigned long long &result) {
    // With a bound of 500 and 200 bytes free the result is 200. With no bound and 200 free it is
    // also 200. If statvfs fails, a bound of 500 stays 500, and no bound gives false.
    bool bounded = bound > 0;
    result = bound;
    struct statvfs space;
    // An empty folder means a destination without a directory part, which lies in the working
    // directory.
    if (statvfs(folder.empty() ? "." : folder.c_str(), &space) == 0) {
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are
        // widened before the multiplication, since their product can exceed a 32-bit type.
        const unsigned long long available =
            static_cast<unsigned long long>(space.f_bavail) * static_cast<unsigned long long>(space.f_frsize);
        // Without a bound result is still 0, so the comparison alone would keep 0 and forbid every
        // byte; the test of bounded lets the free space replace it.
        if (!bounded || available < result) {
            result = available;
        }
        bounded = true;
    }
    return bounded;
}

// curl calls this for each piece of data and ends the transfer with a write error when the return
// value differs from the bytes it passed. Returning 0 is thus how a quit, a file that cannot be
// opened and the size bound stop a download.
size_t writeToFile(void *data, size_t size, size_t count, void *userData) {
    FtpTransferTarget *target = static_cast<FtpTransferTarget *>(userData);
    if (target == nullptr) {
        NETWORK_ERROR_LOG("===> #2 FTP Client thread FAILED to open file for writing [%s]", "");
        return 0;
    }
    if (target->ftpClient->getQuitStatus()) {
        // The stream is closed before the file is removed, and set to null so that fetch does not
        // close it a second time.
        if (target->stream != nullptr) {
            fclose(target->stream);
            target->stream = nullptr;
        }
        printNetworkVerbose("===> FTP Client thread CANCELLED, deleting file for writing [%s]\n",
                            target->fileName.c_str());
        NETWORK_LOG("===> FTP Client thread CANCELLED, deleting file for writing [%s]", target->fileName.c_str());
        removeFile(target->fileName);
        return 0;
    }
    if (target->stream == nullptr) {
        target->stream = fopen(target->fileName.c_str(), "wb");
        if (target->stream == nullptr) {
            NETWORK_ERROR_LOG("===> FTP Client thread FAILED to open file for writing [%s]", target->fileName.c_str());
            return 0;
        }
        target->isValidXfer = true;
    }
    // A server that sends no length, or a wrong one, is stopped here.
    if (target->sizeBounded && static_cast<unsigned long long>(count) * size > target->maxBytes - target->written) {
        // Because written never exceeds maxBytes, the subtraction in the test cannot wrap. With a
        // maximum of 1000 and 900 written, a chunk of 200 is over the 100 left and is refused
        // whole, before any of it reaches the file.
        target->boundReason = sizeBoundReason(target->maxBytes);
        NETWORK_LOG("===> FTP Client thread stopped [%s]: %s", target->fileName.c_str(), target->boundReason.c_str());
        return 0;
    }
    target->written += static_cast<unsigned long long>(count) * size;
    const size_t written = fwrite(data, size, count, target->stream);
    if (written < count) {
        NETWORK_ERROR_LOG("===> FTP Client thread FAILED to write data chunk to file [%s] nmemb = %zu, result = %zu",
                          target->fileName.c_str(), count, written);
    }
    // fwrite counts items while curl expects bytes. A short write, as on a full disk, gives a
    // smaller number than curl passed and so ends the transfer.
    return written * size;
}

// curl calls this during the transfer, on the worker's own thread, and also while no data arrives.
// A return value other than 0 aborts the transfer.
int reportProgress(void *userData, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                   curl_off_t uploadNow) {
    FtpTransferTarget *target = static_cast<FtpTransferTarget *>(userData);
    if (target == nullptr || target->ftpClient == nullptr) return 0;
    // A worker told to quit (its receiver often already gone) ends a transfer
    // that is waiting for data at once, not when the server answers.
    if (target->ftpClient->getQuitStatus()) {
        printNetworkVerbose("===> FTP Client thread CANCELLED\n");
        NETWORK_LOG("===> FTP Client thread CANCELLED");
        return 1;
    }
    // The receiver may be taken away right after this test. That does no harm, because raiseEvent
    // looks again with the mutex held; the test only saves the work of filling in the numbers.
    if (!target->reportProgress || target->ftpClient->getCallbackInterface() == nullptr) return 0;
    NETWORK_LOG(" download progress [%f][%f][%f][%f] ", static_cast<double>(downloadTotal),
                static_cast<double>(downloadNow), static_cast<double>(uploadTotal), static_cast<double>(uploadNow));
    // Lives on the stack, so the receiver may use the pointer only during the event and must copy
    // what it wants to keep.
    FtpDownloadStats stats;
    stats.downloadTotal = static_cast<double>(downloadTotal);
    stats.downloadNow = static_cast<double>(downloadNow);
    stats.uploadTotal = static_cast<double>(uploadTotal);
    stats.uploadNow = static_cast<double>(uploadNow);
    stats.currentFileName = target->currentFileName;
    stats.downloadKind = target->downloadKind;
    target->ftpClient->raiseEvent(target->itemName ? *target->itemName : std::string(), fceDownloadProgress,
                                  FtpClientResultPair(fcrSuccess, ""), &stats);
    return 0;
}

// Each path step escaped on its own, so that a name cannot change what the URL
// asks for.
std::string escapedRemotePath(const std::string &path) {
    // The slash added in the loop makes the last step end like the others, and the one it leaves
    // in the result is taken off at the end. So "a b/c?d" becomes "a%20b/c%3Fd", and an empty path
    // stays empty.
    std::string result;
    std::string step;
    for (char c : path + "/") {
        if (c == '/') {
            char *escaped = curl_easy_escape(nullptr, step.c_str(), static_cast<int>(step.size()));
            if (escaped != nullptr) {
                result += escaped;
                curl_free(escaped);
            }
            result += "/";
            step.clear();
        } else {
            step.push_back(c);
        }
    }
    result.pop_back();
    return result;
}

// Gives the host alone, without port, login or path, and an empty string when the address cannot
// be parsed. Callers must not take two empty hosts for a match.
std::string urlHost(const std::string &url) {
    std::string host;
    CURLU *parsed = curl_url();
    char *part = nullptr;
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
    }
    // Also reached when curl_url returned null, which the cleanup accepts.
    curl_url_cleanup(parsed);
    return host;
}

// Downloads are installed in the second folder of a pair. The trailing slash lets callers append a
// file name directly.
std::string secondFolder(const std::pair<std::string, std::string> &folders) {
    std::string folder = folders.second;
    ensureTrailingSlash(folder);
    return folder;
}

// Why the game would never list an item of this name, or take it for one of
// the files it makes beside the content while it installs; empty when it
// would not. A map named by a catalogue is the map's file name, of one of the
// kinds the game reads; a host names it without its extension, which the
// download adds. A name that is no plain file name is refused as such by
// the serving operation.
std::string unlistedNameReason(FtpClientEventKind kind, const std::string &name, const std::string &url) {
    if (!Shared::Util::isSafePathComponent(name)) {
        return std::string();
    }
    if (name[0] == '.') {
        return "the name " + name + " begins with a dot, which hides it from the game's lists";
    }
    // An empty url marks a request to the host, where the extension may be left out. So "hills"
    // passes without an address, is refused with one, and "hills.qvm" passes either way.
    if (kind == fceMap && !url.empty() && !textEndsWith(name, ".qvm") && !textEndsWith(name, ".xqm")) {
        return "the map name " + name + " does not end in .qvm or .xqm, as the name of every map the game lists does";
    }
    return std::string();
}

// Compares whole steps, so "a/../b" is caught but "a..b/c" is not. The backslash counts as a
// separator too, and the slash added to the path closes the last step, which catches "a/..".
bool hasParentStep(const std::string &path) {
    std::string step;
    for (char c : path + "/") {
        if (c == '/' || c == '\\') {
            if (step == "..") {
                return true;
            }
            step.clear();
        } else {
            step.push_back(c);
        }
    }
    return false;
}

}  // namespace

// Only stores the settings and names the thread; requests may be added before execute runs and
// then wait in their queues. The receiver is held as a plain pointer, so its owner has to clear it
// with setCallbackInterface before destroying it.
FTPClientThread::FTPClientThread(int portNumber, const std::string &serverUrl, const FolderPair &mapsPath,
                                 const FolderPair &tilesetsPath, const FolderPair &techtreesPath,
                                 const FolderPair &scenariosPath, FTPClientCallbackInterface *callbackInterface,
                                 const std::string &fileArchiveExtension,
                                 const std::string &fileArchiveExtractCommand,
                                 const std::string &fileArchiveExtractCommandParameters,
                                 int fileArchiveExtractCommandSuccessResult, const std::string &tempFilesPath,
                                 const std::string &ftpPassword)
    : portNumber(portNumber),
      serverUrl(serverUrl),
      mapsPath(mapsPath),
      tilesetsPath(tilesetsPath),
      techtreesPath(techtreesPath),
      scenariosPath(scenariosPath),
      callbackInterface(callbackInterface),
      fileArchiveExtension(fileArchiveExtension),
      unpacker(fileArchiveExtractCommand, fileArchiveExtractCommandParameters,
               fileArchiveExtractCommandSuccessResult),
      tempFilesPath(tempFilesPath),
      ftpPassword(ftpPassword) {
    setThreadName("FTPClientThread");
    NETWORK_LOG("In [%s::%s Line %d] Using FTP port #: %d, serverUrl [%s]", __FILE_NAME__, __FUNCTION__, __LINE__,
                portNumber, serverUrl.c_str());
}

// Has to happen here and not in the base class: the queues, mutexes and unpacker that execute uses
// are destroyed before the base destructor starts.
FTPClientThread::~FTPClientThread() { endBodyBeforeDestruction(); }

// Only asks the worker to stop and does not wait for it.
void FTPClientThread::signalQuit() {
    printNetworkVerbose("===> FTP Client: signalQuit\n");
    NETWORK_LOG("===> FTP Client: signalQuit");
    BaseThread::signalQuit();
}

bool FTPClientThread::shutdownAndWait() {
    printNetworkVerbose("===> FTP Client: shutdownAndWait\n");
    NETWORK_LOG("===> FTP Client: shutdownAndWait");
    // The signal comes before the wait, because otherwise the wait could last as long as a running
    // download.
    signalQuit();
    return BaseThread::shutdownAndWait();
}

// A request is dropped when the same name with the same address is still waiting. The same name
// with another address is kept, and so is one equal to the request being served now, since that
// has already left the queue.
void FTPClientThread::addRequest(Queue &queue, const Request &request) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    for (const Request &queued : queue.requests) {
        if (queued == request) {
            return;
        }
    }
    queue.requests.push_back(request);
}

// Copies the request out and removes it under the lock, so the download itself runs with the queue
// unlocked and threads that add requests do not wait for it. On false the caller's request is left
// as it was.
bool FTPClientThread::takeRequest(Queue &queue, Request &request) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.requests.empty()) {
        return false;
    }
    request = queue.requests.front();
    queue.requests.pop_front();
    return true;
}

// An empty url asks the host's FTP server; any other is fetched as a web address. The same holds
// for tilesets, tech trees and scenarios.
void FTPClientThread::addMapToRequests(const std::string &mapName, const std::string &url) {
    addRequest(mapsQueue, Request(mapName, url));
}
void FTPClientThread::addTilesetToRequests(const std::string &tilesetName, const std::string &url) {
    addRequest(tilesetsQueue, Request(tilesetName, url));
}
void FTPClientThread::addTechtreeToRequests(const std::string &techtreeName, const std::string &url) {
    addRequest(techtreesQueue, Request(techtreeName, url));
}
void FTPClientThread::addScenarioToRequests(const std::string &scenarioName, const std::string &url) {
    addRequest(scenariosQueue, Request(scenarioName, url));
}
// The destination path doubles as the item name in events. An empty url does not mean the host
// here; it is reported as a failure.
void FTPClientThread::addUrlFileToRequests(const std::string &destinationPath, const std::string &url) {
    addRequest(urlFilesQueue, Request(destinationPath, url));
}
void FTPClientThread::addFileToRequests(const std::string &fileName, const std::string &source) {
    addRequest(filesQueue, Request(fileName, source));
}

// raiseEvent holds this mutex during the whole event. Once a call from another thread returns, the
// old receiver is in no event and gets no new one, so its owner can pass null and then destroy it.
// As the mutex is recursive, a receiver may also call this from inside an event.
void FTPClientThread::setCallbackInterface(FTPClientCallbackInterface *value) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    callbackInterface = value;
}

// The lock is released on return, so the pointer is fit for a test against null but not for a
// call; calls are made with callbackMutex held.
FTPClientCallbackInterface *FTPClientThread::getCallbackInterface() {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    return callbackInterface;
}

// Waits while a check is running. The mutex is not recursive, so a check that called this itself
// would block for good.
void FTPClientThread::setDownloadCheck(DownloadCheck check) {
    std::lock_guard<std::mutex> lock(downloadCheckMutex);
    downloadCheck = std::move(check);
}

bool FTPClientThread::passesDownloadCheck(FtpClientEventKind kind, const std::string &itemName,
                                          const std::string &path, std::string &reason) {
    std::lock_guard<std::mutex> lock(downloadCheckMutex);
    // With no check set everything passes. The check fills in reason when it refuses.
    return !downloadCheck || downloadCheck(kind, itemName, path, reason);
}

// The receiver runs on the worker's thread with the mutex held, so a slow one delays both the
// download and setCallbackInterface. What userData points to depends on kind: FtpDownloadStats for
// fceDownloadProgress, a line of tool output or null for fceExtractProgress, and null for the
// final results.
void FTPClientThread::raiseEvent(const std::string &itemName, FtpClientEventKind kind,
                                 const FtpClientResultPair &result, void *userData) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    if (callbackInterface != nullptr) {
        callbackInterface->FTPClient_CallbackEvent(itemName, kind, result, userData);
    }
}

// Lends the member that unpack fills in before it starts the tool, so that onCommandOutputLine can
// name the item each line belongs to.
void *FTPClientThread::userDataForCommand(const std::string &) { return &extractItemName; }

void FTPClientThread::onCommandOutputLine(const std::string &, const char *line, void *userData) {
    const std::string *itemName = static_cast<const std::string *>(userData);
    // The const is cast away only because the event takes a plain void pointer; the receiver must
    // not write through it.
    raiseEvent(itemName ? *itemName : std::string(), fceExtractProgress, FtpClientResultPair(fcrSuccess, "extracting"),
               const_cast<char *>(line));
}

void FTPClientThread::execute() {
    setRunningStatus(true);
    ThreadRunningGuard runningGuard(this);
    NETWORK_LOG("In [%s::%s Line: %d]", __FILE_NAME__, __FUNCTION__, __LINE__);
    // A quit that came before the start skips the recovery of old folders as well.
    if (getQuitStatus()) {
        return;
    }
    printNetworkVerbose("===> FTP Client thread is running\n");
    NETWORK_LOG("FTP Client thread is running");
    try {
        // What an install or a download cut by a kill left; an unset folder
        // pair gives "/", which holds no content.
        for (const std::string &folder : {secondFolder(mapsPath), secondFolder(tilesetsPath),
                                          secondFolder(techtreesPath), secondFolder(scenariosPath), tempFilesPath}) {
            // Done once and before the loop, when this worker has no download or unpacking of its
            // own open that the recovery could mistake for a leftover.
            if (!folder.empty() && folder != "/" && isdir(folder)) {
                ArchiveUnpacker::recoverCutUnpacks(folder);
                DownloadFile::removeAbandoned(folder);
            }
        }
        while (!getQuitStatus()) {
            Request request;
            // One request from each queue per pass keeps a long list of one kind from holding up
            // the others. With three maps and one tileset waiting, the order is map, tileset, map,
            // map.
            if (takeRequest(mapsQueue, request)) {
                getMapFromServer(request);
            }
            if (getQuitStatus()) {
                break;
            }
            if (takeRequest(tilesetsQueue, request)) {
                getTilesetFromServer(request);
            }
            if (takeRequest(techtreesQueue, request)) {
                getTechtreeFromServer(request);
            }
            if (takeRequest(scenariosQueue, request)) {
                getScenarioFromServer(request);
            }
            if (takeRequest(urlFilesQueue, request)) {
                getUrlFileFromServer(request);
            }
            if (takeRequest(filesQueue, request)) {
                getTempFileFromServer(request);
            }
            if (!getQuitStatus()) {
                sleepMillis(passPauseMillis);
            }
        }
        printNetworkVerbose("===> FTP Client exiting!\n");
        NETWORK_LOG("===> FTP Client exiting!");
    } catch (const std::exception &error) {
        // An exception that reaches this point ends the loop for good, and requests still in the
        // queues are not served any more.
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, error.what());
        NETWORK_LOG("In [%s::%s Line: %d] error [%s]", __FILE_NAME__, __FUNCTION__, __LINE__, error.what());
    } catch (...) {
        logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, "UNKNOWN Error");
        NETWORK_LOG("In [%s::%s Line: %d] unknown error", __FILE_NAME__, __FUNCTION__, __LINE__);
    }
    NETWORK_LOG("In [%s::%s Line: %d] FTP Client thread is exiting", __FILE_NAME__, __FUNCTION__, __LINE__);
}

std::string FTPClientThread::ftpAddress(const std::string &remotePath) const {
    // The path starts in the login folder of the account, so the user name that fetch sets also
    // decides which part of the server is read.
    return "ftp://" + serverUrl + ":" + std::to_string(portNumber) + "/" + escapedRemotePath(remotePath);
}

bool FTPClientThread::isFromHost(const std::string &url) const {
    // The port is not compared. The test for an empty serverUrl matters because an address that
    // cannot be parsed gives an empty host, and the two would count as equal.
    return !serverUrl.empty() && urlHost(url) == serverUrl;
}

// Returns true after raising the final event itself, so the caller has to return at once and must
// not report a second result.
bool FTPClientThread::refuseUnlistedName(FtpClientEventKind kind, const Request &request) {
    const std::string reason = unlistedNameReason(kind, request.first, request.second);
    if (reason.empty()) {
        return false;
    }
    NETWORK_LOG("Request [%s] refused: %s", request.first.c_str(), reason.c_str());
    raiseEvent(request.first, kind, FtpClientResultPair(fcrNotInstalled, reason), nullptr);
    return true;
}

bool FTPClientThread::isArchiveName(const std::string &name) const {
    // The configured extension includes its dot: with ".7z", "pack.7z" is an archive and
    // "pack.zip" is not. An empty setting makes no name an archive, and such files are then stored
    // as they come.
    return !fileArchiveExtension.empty() && "." + getFileExtension(name) == fileArchiveExtension;
}

// Makes one attempt. On success the file is either renamed to the destination or, when archive is
// given, moved to the caller under its temporary name. The kind of failure steers the callers:
// fcrFail lets them try the next account, while fcrPartialFail and fcrHostNotAccepting end the
// attempts.
FtpClientResultPair FTPClientThread::fetch(const Transfer &transfer, bool &pathCreated,
                                           std::unique_ptr<DownloadFile> *archive) {
    FtpClientResultPair result(fcrFail, "");
    const std::string folder = extractDirectoryPath(transfer.destination);
    pathCreated = false;
    // Remembered so that getFileFromServer removes after a failure only a folder made here, never
    // one that may hold other content.
    if (!folder.empty() && !isdir(folder)) {
        createDirectoryPaths(folder);
        pathCreated = true;
    }
    std::unique_ptr<DownloadFile> download = std::make_unique<DownloadFile>(transfer.destination);
    if (!download->isOpen()) {
        result.second = "the downloaded file cannot be written";
        return result;
    }
    printNetworkVerbose("===> FTP Client thread about to try to RETR into [%s]\n", transfer.destination.c_str());
    NETWORK_LOG("===> FTP Client thread about to try to RETR into [%s]", transfer.destination.c_str());
    CURL *handle = SystemFlags::initHTTP();
    if (handle == nullptr) {
        return result;
    }
    // curl gets the address of this local variable, which is sound because curl_easy_perform
    // returns only after its last call to the two functions.
    FtpTransferTarget target;
    target.itemName = &transfer.itemName;
    target.fileName = download->path();
    target.ftpClient = this;
    target.downloadKind = transfer.kind;
    const std::string address = transfer.url.empty() ? ftpAddress(transfer.remotePath) : transfer.url;
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // FTP is for the host's own file server; an address that a catalogue or
    // a peer gives is fetched over http or https only.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, transfer.url.empty() ? "ftp" : "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With redirects off, a server cannot pass the request on to another host, which the test by
    // isFromHost in getTempFileFromServer depends on.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, transfer.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (transfer.url.empty()) {
        // The login travels in its own options: never inside a URL that a log
        // line or an error text might show.
        curl_easy_setopt(handle, CURLOPT_USERNAME, transfer.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, transfer.password.c_str());
    } else {
        // Without this the error page of a web server, as for status 404, would count as a
        // successful download and be stored as the item.
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    }
    curl_easy_setopt(handle, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &target);
    target.reportProgress = transfer.reportProgress;
    // curl calls the progress function only with this set to 0. It stays so for transfers that
    // report no progress, since a quit during a silent wait is noticed there.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &target);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, transferTimeoutSeconds);
    // A server that accepts and then says nothing is given no longer than
    // the speed bound gives a server that sends too little.
    const long answerSeconds = limits.lowSpeedSeconds > 0 && limits.lowSpeedSeconds < ftpResponseTimeoutSeconds
                                   ? limits.lowSpeedSeconds
                                   : ftpResponseTimeoutSeconds;
    curl_easy_setopt(handle, CURLOPT_FTP_RESPONSE_TIMEOUT, answerSeconds);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, answerSeconds);
    // Comes after the folder was created, because statvfs fails on a path that does not exist and
    // the free space would then not count.
    target.sizeBounded = downloadBound(folder, limits.maxBytes, target.maxBytes);
    if (target.sizeBounded) {
        // A length announced above the bound ends the transfer before any data.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(target.maxBytes));
    }
    // curl needs both values: it gives up once the speed has stayed below the first for as long as
    // the second says. If either is 0, slowness alone does not end a transfer.
    if (limits.lowSpeedBytesPerSecond > 0 && limits.lowSpeedSeconds > 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    }
    curl_easy_setopt(handle, CURLOPT_VERBOSE, SystemFlags::VERBOSE_MODE_ENABLED ? 1L : 0L);
    const CURLcode code = curl_easy_perform(handle);
    double seconds = 0;
    // The elapsed time has to be read before the handle is cleaned up.
    curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME, &seconds);
    SystemFlags::cleanupHTTP(&handle);
    // Nothing came: for the host's file server that is a host that does not
    // answer, which no other account of it will do either.
    const bool unanswered = code == CURLE_OPERATION_TIMEDOUT && transfer.url.empty() && target.written == 0;
    if (code == CURLE_FILESIZE_EXCEEDED) {
        target.boundReason = sizeBoundReason(target.maxBytes);
    } else if (unanswered) {
        target.boundReason =
            "the host's file server did not answer within " + std::to_string(answerSeconds) + " seconds";
    } else if (code == CURLE_OPERATION_TIMEDOUT && seconds < transferTimeoutSeconds && limits.lowSpeedSeconds > 0) {
        // Reached only below the total limit: a timeout after 40 seconds is put down to speed,
        // while one at 3600 seconds keeps curl's own text.
        target.boundReason = "the download was slower than " + std::to_string(limits.lowSpeedBytesPerSecond) +
                             " bytes a second for " + std::to_string(limits.lowSpeedSeconds) + " seconds";
    }
    // The test for a quit keeps the file that writeToFile has just removed from being created
    // again.
    if (code == CURLE_OK && target.stream == nullptr && !getQuitStatus()) {
        // A complete transfer of nothing is an empty file.
        target.stream = fopen(target.fileName.c_str(), "wb");
    }
    // Buffered data may reach the disk only here, so a failed close counts as a failed download.
    // It also has to come first so that the check and the rename below see the complete file.
    const bool closed = target.stream != nullptr && fclose(target.stream) == 0;
    target.stream = nullptr;
    std::string refusal;
    // A map is checked under its temporary name, so a refused one never appears in the maps
    // folder. Archives are not checked here, because their check needs the unpacked folder.
    if (code == CURLE_OK && closed && transfer.kind == fceMap &&
        !passesDownloadCheck(transfer.kind, transfer.itemName, target.fileName, refusal)) {
        // The player knows the map by its name, not by its temporary file.
        replaceAllOccurrences(refusal, target.fileName, extractFileNameFromPath(transfer.destination));
        result = FtpClientResultPair(fcrNotInstalled, refusal);
        NETWORK_LOG("Download [%s] refused: %s", transfer.itemName.c_str(), refusal.c_str());
        return result;
    }
    // From here the caller owns the temporary file, and nothing has been placed under the
    // destination name.
    if (code == CURLE_OK && closed && archive != nullptr) {
        *archive = std::move(download);
        return FtpClientResultPair(fcrSuccess, "");
    }
    // The destination gets its name only after a complete transfer, a good close and, for a map, a
    // passed check, so nobody finds half a file there.
    if (code == CURLE_OK && closed && renameFile(target.fileName, transfer.destination)) {
        result = FtpClientResultPair(fcrSuccess, "");
        return result;
    }
    // The reason noted for a bound goes first, since curl would call a stop by writeToFile a mere
    // write error. CURLE_OK at this point means that opening, closing or renaming the local file
    // failed.
    result.second = !target.boundReason.empty() ? target.boundReason
                    : code == CURLE_OK          ? "the downloaded file cannot be written"
                                                : curl_easy_strerror(code);
    std::printf("curl FAILED with: %d [%s] attempting to remove folder contents [%s] szBuf [%s] ftpfile.isValidXfer = "
                "%d, pathCreated = %d\n",
                static_cast<int>(code), result.second.c_str(), folder.c_str(), address.c_str(), target.isValidXfer,
                pathCreated);
    NETWORK_LOG("curl FAILED with: %d [%s] attempting to remove folder contents [%s] szBuf [%s] ftpfile.isValidXfer = "
                "%d, pathCreated = %d",
                static_cast<int>(code), result.second.c_str(), folder.c_str(), address.c_str(), target.isValidXfer,
                pathCreated);
    // getMapAttempt turns countWrittenAsPartial off, so a map that breaks off with another error
    // than CURLE_PARTIAL_FILE stays fcrFail and the next place is tried.
    if (code == CURLE_PARTIAL_FILE || (transfer.countWrittenAsPartial && target.isValidXfer)) {
        result.first = fcrPartialFail;
    } else if (code == CURLE_COULDNT_CONNECT || unanswered) {
        result.first = fcrHostNotAccepting;
    }
    return result;
}

FtpClientResultPair FTPClientThread::getFileFromServer(const Transfer &transfer,
                                                      std::unique_ptr<DownloadFile> *archive) {
    bool pathCreated = false;
    const FtpClientResultPair result = fetch(transfer, pathCreated, archive);
    // Maps do not pass through here: getMapAttempt calls fetch directly, so a maps folder made for
    // a failed download stays.
    if (result.first != fcrSuccess && pathCreated) {
        ArchiveUnpacker::removeFolderTree(extractDirectoryPath(transfer.destination));
    }
    return result;
}

FtpClientResultPair FTPClientThread::unpack(FtpClientEventKind kind, const std::string &itemName,
                                            const std::string &archive, const std::string &keptArchive,
                                            const std::string &folder, bool asItem) {
    // asItem marks a tileset, tech tree or scenario, which gets progress events and the download
    // check. Other archives are unpacked with an empty name, no listener and no check.
    if (asItem) {
        std::lock_guard<std::recursive_mutex> lock(callbackMutex);
        if (callbackInterface != nullptr) {
            // Set under callbackMutex and before the tool starts, because the output lines are
            // reported under this name.
            extractItemName = itemName;
            callbackInterface->FTPClient_CallbackEvent(itemName, fceExtractProgress,
                                                       FtpClientResultPair(fcrSuccess, "extracting"), nullptr);
        }
    }
    std::string reason;
    // Captures by reference, so it may be used only while this call runs. A refusal comes back
    // through the unpacker as its reason.
    const ArchiveUnpacker::ItemCheck check = [&](const std::string &unpackedFolder, std::string &checkReason) {
        return passesDownloadCheck(kind, itemName, unpackedFolder, checkReason);
    };
    ArchiveUnpacker::Bounds bounds;
    bounds.maxBytes = unpackedBound(archive);
    bounds.maxEntries = limits.maxUnpackedEntries;
    // A worker told to quit stops the tool: the game does not wait for it.
    bounds.cancelled = [this]() { return getQuitStatus(); };
    if (!unpacker.unpack(archive, folder, asItem ? itemName : std::string(), asItem ? this : nullptr, reason,
                         asItem ? check : ArchiveUnpacker::ItemCheck(), bounds, keptArchive)) {
        NETWORK_LOG("Archive [%s] not unpacked: %s", archive.c_str(), reason.c_str());
        return FtpClientResultPair(fcrNotInstalled, reason);
    }
    return FtpClientResultPair(fcrSuccess, "");
}

// Gives the smaller of the fixed limit and a multiple of the archive's size; 0 means no bound.
// With a factor of 100 and a limit of 2000000000, an archive of 5000 bytes gives 500000, raised to
// 1048576, while one of 50000000 bytes gives 5000000000 and so ends at the limit.
unsigned long long FTPClientThread::unpackedBound(const std::string &archive) const {
    // A small archive may always unpack to this much: its own headers can
    // outweigh what it holds.
    const unsigned long long smallArchiveBytes = 1ull << 20;
    const int64_t archiveSize = getFileSizeBytes(archive);
    unsigned long long bound = limits.maxUnpackedBytes;
    // A factor of 0 turns the multiple off and also must not reach the division below. A negative
    // size, from a file that cannot be measured, leaves the fixed limit alone.
    if (limits.unpackedSizeFactor > 0 && archiveSize >= 0) {
        const unsigned long long size = static_cast<unsigned long long>(archiveSize);
        // The division tests for overflow before multiplying; a product that does not fit becomes
        // the largest value instead of wrapping to a small one.
        unsigned long long multiple =
            size > ~0ull / limits.unpackedSizeFactor ? ~0ull : size * limits.unpackedSizeFactor;
        if (multiple < smallArchiveBytes) {
            multiple = smallArchiveBytes;
        }
        // The raised minimum applies to the multiple only: a fixed limit of 500000 stays 500000
        // even for a tiny archive.
        if (bound == 0 || multiple < bound) {
            bound = multiple;
        }
    }
    return bound;
}

// A refused archive holds nothing worth keeping: its download file goes with
// whatever the tool wrote, and a new request fetches it afresh.
FtpClientResultPair FTPClientThread::unpackDownload(FtpClientEventKind kind, const std::string &itemName,
                                                    std::unique_ptr<DownloadFile> archive,
                                                    const std::string &destination, const std::string &folder,
                                                    bool asItem) {
    // The archive was passed by value, so its DownloadFile is destroyed on return, after a success
    // as well as after a failure. The destination goes along as the name meant for the archive
    // itself.
    return unpack(kind, itemName, archive->path(), destination, folder, asItem);
}

FtpClientResultPair FTPClientThread::getMapAttempt(const Request &request, const std::string &fileName,
                                                   const std::string &user) {
    Transfer transfer;
    transfer.kind = fceMap;
    // Events carry the name as it was requested, while the destination below uses the file name
    // with its extension. A receiver that asked for "hills" thus hears of "hills", not of
    // "hills.qvm".
    transfer.itemName = request.first;
    transfer.url = request.second;
    transfer.remotePath = fileName;
    transfer.user = user;
    transfer.password = ftpPassword;
    transfer.destination = secondFolder(mapsPath) + fileName;
    // The lobby draws the map's bar from these reports.
    transfer.reportProgress = true;
    // Keeps an attempt that broke off after some data from ending the search in getMapFromServer.
    transfer.countWrittenAsPartial = false;
    bool pathCreated = false;
    return fetch(transfer, pathCreated, nullptr);
}

void FTPClientThread::getMapFromServer(const Request &request) {
    if (refuseUnlistedName(fceMap, request)) {
        return;
    }
    FtpClientResultPair result(fcrFail, "");
    if (!Shared::Util::isSafePathComponent(request.first)) {
        result = FtpClientResultPair(fcrNotInstalled, "the map name is not a plain file name");
    } else if (!request.second.empty()) {
        // An address gets a single attempt without an account, and the name already ends in a map
        // extension, as refuseUnlistedName has let it through.
        result = getMapAttempt(request, request.first, "");
    } else {
        const std::string &name = request.first;
        // For "hills" the order is hills.qvm and hills.xqm from maps_custom, then both from maps.
        // A name that has an extension is used unchanged in each attempt.
        const bool hasExtension = textEndsWith(name, ".qvm") || textEndsWith(name, ".xqm");
        const std::vector<std::pair<std::string, std::string>> attempts = {
            {"maps_custom", hasExtension ? name : name + ".qvm"},
            {"maps_custom", hasExtension ? name : name + ".xqm"},
            {"maps", hasExtension ? name : name + ".qvm"},
            {"maps", hasExtension ? name : name + ".xqm"}};
        for (const auto &attempt : attempts) {
            result = getMapAttempt(request, attempt.second, attempt.first);
            // A map refused by the check does not end the search either, since another place may
            // hold one that passes. Success, a partial file or a host that does not answer does
            // end it, and only the last result is reported.
            if ((result.first != fcrFail && result.first != fcrNotInstalled) || getQuitStatus()) {
                break;
            }
        }
    }
    raiseEvent(request.first, fceMap, result, nullptr);
}

FtpClientResultPair FTPClientThread::getArchiveItem(FtpClientEventKind kind, const Request &request,
                                                    const std::string &folder,
                                                    const std::vector<std::string> &accounts) {
    if (!Shared::Util::isSafePathComponent(request.first)) {
        return FtpClientResultPair(fcrNotInstalled, "the name is not a plain file name");
    }
    // Such a name belongs to the unpacker's own working folders, and an item installed under it
    // could be mistaken for one of them.
    if (ArchiveUnpacker::isStagingName(request.first)) {
        return FtpClientResultPair(fcrNotInstalled, ArchiveUnpacker::stagingNameReason(request.first));
    }
    // Asked before the download, so that nothing is fetched that could not be unpacked afterwards.
    if (!unpacker.isToolAvailable()) {
        return FtpClientResultPair(fcrNotInstalled, unpacker.missingToolReason());
    }
    Transfer transfer;
    transfer.kind = kind;
    transfer.itemName = request.first;
    transfer.url = request.second;
    transfer.remotePath = request.first + fileArchiveExtension;
    transfer.password = ftpPassword;
    transfer.destination = folder + request.first + fileArchiveExtension;
    FtpClientResultPair result(fcrFail, "");
    std::unique_ptr<DownloadFile> archive;
    // Accounts exist only on the host's FTP server. An address gets one pass with an empty user,
    // for which the password is cleared too.
    const std::vector<std::string> users = request.second.empty() ? accounts : std::vector<std::string>{""};
    for (const std::string &user : users) {
        transfer.user = user;
        if (user.empty()) {
            transfer.password.clear();
        }
        result = getFileFromServer(transfer, &archive);
        // Only a plain fcrFail leads to the next account. A partial file or a silent host ends the
        // loop, so the player does not wait out the same timeout for each account.
        if (result.first != fcrFail || getQuitStatus()) {
            break;
        }
    }
    if (result.first == fcrSuccess) {
        // The pointer is filled only when fetch succeeded, so it must not be used on any other
        // result.
        result = unpackDownload(kind, request.first, std::move(archive), transfer.destination, folder, true);
    }
    return result;
}

void FTPClientThread::getTilesetFromServer(const Request &request) {
    if (refuseUnlistedName(fceTileset, request)) {
        return;
    }
    // Accounts are tried in this order. The first is listed twice, so a plain failure there is
    // tried once more before the third account gets its turn.
    const FtpClientResultPair result = getArchiveItem(fceTileset, request, secondFolder(tilesetsPath),
                                                      {"tilesets_custom", "tilesets_custom", "tilesets"});
    raiseEvent(request.first, fceTileset, result, nullptr);
}

void FTPClientThread::getTechtreeFromServer(const Request &request) {
    if (refuseUnlistedName(fceTechtree, request)) {
        return;
    }
    // The account for custom content comes first and hides an item of the same name under the
    // second one.
    const FtpClientResultPair result = getArchiveItem(fceTechtree, request, secondFolder(techtreesPath),
                                                      {"techtrees_custom", "techtrees"});
    raiseEvent(request.first, fceTechtree, result, nullptr);
}

void FTPClientThread::getScenarioFromServer(const Request &request) {
    if (refuseUnlistedName(fceScenario, request)) {
        return;
    }
    // The host's file server keeps scenarios under accounts of their own, as
    // it does tilesets and tech trees; an address is fetched without one.
    const FtpClientResultPair result =
        getArchiveItem(fceScenario, request, secondFolder(scenariosPath), {"scenarios_custom", "scenarios"});
    raiseEvent(request.first, fceScenario, result, nullptr);
}

void FTPClientThread::getUrlFileFromServer(const Request &request) {
    FtpClientResultPair result(fcrFail, "");
    const std::string &destination = request.first;
    const bool archive = isArchiveName(destination);
    // Apart from these tests the folder is taken as given, and fetch creates it when it does not
    // exist. "../a.dat" is refused, "data/a.dat" is not.
    if (destination.empty() || hasParentStep(destination) || extractFileNameFromPath(destination).empty()) {
        result.second = "the destination is not a plain file path";
    } else if (archive && !unpacker.isToolAvailable()) {
        result = FtpClientResultPair(fcrNotInstalled, unpacker.missingToolReason());
    } else {
        Transfer transfer;
        transfer.kind = fceUrlFile;
        transfer.itemName = destination;
        transfer.url = request.second;
        transfer.destination = destination;
        std::unique_ptr<DownloadFile> download;
        // Has to be caught here, because fetch takes an empty url for a request to the host's FTP
        // server.
        result = transfer.url.empty() ? FtpClientResultPair(fcrFail, "no address")
                                      : getFileFromServer(transfer, archive ? &download : nullptr);
        if (result.first == fcrSuccess && archive) {
            // An archive is unpacked into the folder it was meant for: "data/pack.7z" goes to
            // "data" when ".7z" is the archive extension.
            result = unpackDownload(fceUrlFile, destination, std::move(download), destination,
                                    extractDirectoryPath(destination), false);
        }
    }
    raiseEvent(destination, fceUrlFile, result, nullptr);
}

void FTPClientThread::getTempFileFromServer(const Request &request) {
    FtpClientResultPair result(fcrFail, "");
    const std::string &fileName = request.first;
    const std::string &source = request.second;
    const bool archive = isArchiveName(fileName);
    std::string folder = tempFilesPath;
    ensureTrailingSlash(folder);
    // Filled in before the name is tested, which is harmless because nothing is fetched until the
    // tests below have passed.
    Transfer transfer;
    transfer.kind = fceTempFile;
    transfer.itemName = fileName;
    transfer.destination = folder + fileName;
    const bool byUrl = textStartsWith(source, "http://");
    if (!Shared::Util::isSafePathComponent(fileName)) {
        result.second = "the file name is not a plain file name";
    } else if (byUrl && !isFromHost(source)) {
        // The host names where its own file lies: anywhere but the host itself
        // is not where it lies.
        result.second = "the file is not on the host";
    } else if (archive && !unpacker.isToolAvailable()) {
        result = FtpClientResultPair(fcrNotInstalled, unpacker.missingToolReason());
    } else {
        if (byUrl) {
            transfer.url = source;
            // The host was compared for this address only, so the transfer must not be led on to
            // another one.
            transfer.followRedirects = false;
        } else {
            transfer.remotePath = source;
            // There is one account for these files, so a failure is final and no loop over
            // accounts is needed.
            transfer.user = "temp";
            transfer.password = ftpPassword;
        }
        std::unique_ptr<DownloadFile> download;
        result = getFileFromServer(transfer, archive ? &download : nullptr);
        if (result.first == fcrSuccess && archive) {
            result = unpackDownload(fceTempFile, fileName, std::move(download), transfer.destination, folder, false);
        }
    }
    // Refused requests end here too, so the receiver hears of the outcome under the name it asked
    // for.
    raiseEvent(fileName, fceTempFile, result, nullptr);
}

}}  // namespace Shared::Platform
