/*
 * Serves files to peers from one listening socket, with a worker thread for each accepted
 * connection. A request enters the list through addRequest; listen accepts connections and hands
 * each to serve, which reads the asked name, takes the matching request and sends the file through
 * sendFile. The request list is shared between threads and guarded by requestMutex, while the
 * worker list belongs to the listener thread until the destructor has joined it. The stop flag is
 * looked at between steps, so shutdown waits for the step under way to end.
 */
#include "network/file_transfer_server.h"

#include <algorithm>
#include <chrono>

#include "network/file_transfer_paths.h"
#include "network/file_transfer_record.h"
#include "network/file_transfer_socket_thread.h"
#include "platform/posix/server_socket.h"
#include "util/system_flags.h"

using Shared::Platform::ServerSocket;
using Shared::Platform::Socket;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The text can hold names sent by a peer, so it is passed as an argument and not as the format.
void logTransfer(const std::string &text) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "File transfer server: %s\n", text.c_str());
    }
}

}  // namespace

FileTransferServer::FileTransferServer(int gamePort, const std::string &bindAddress, const std::string &baseFolder,
                                       int acceptTimeoutMillis)
    : port(gamePort + 100),
      baseFolder(baseFolder),
      acceptTimeoutMillis(acceptTimeoutMillis),
      listener(new ServerSocket(true)) {
    listener->setBindAddress(bindAddress);
    listener->setBlocking(false);
    listener->bind(port);
    listener->listen(8);
    // Started last, once the socket listens: when a step above throws, no thread is left running
    // on a half-built object.
    listenerThread = std::thread([this] { listen(); });
}

FileTransferServer::~FileTransferServer() {
    stopRequested.store(true);
    // Wakes workers waiting in takeRequest, so they see the flag without sitting out their wait.
    requestAdded.notify_all();
    if (listenerThread.joinable()) {
        listenerThread.join();
    }
    // Only after the listener has ended, since until then it may still add to or erase from the
    // worker list.
    joinFinishedWorkers(true);
}

void FileTransferServer::addRequest(const std::string &peerAddress, const std::string &fileName,
                                    const std::vector<std::string> &servableNames,
                                    const std::vector<std::string> &contentFolders) {
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        // The deadline is fixed here: a request added at 5000 ms with a time-out of 10000 is
        // dropped once the clock reads 15000 or more. Equal requests are kept apart, so each can
        // serve one connection.
        requests.push_back(Request{peerAddress, fileName, servableNames, contentFolders,
                                   FileTransferRecord::steadyMillis() + acceptTimeoutMillis});
    }
    requestAdded.notify_all();
}

std::size_t FileTransferServer::getPendingRequestCount() {
    std::lock_guard<std::mutex> lock(requestMutex);
    dropExpiredRequests();
    return requests.size();
}

// The caller must hold requestMutex; the erase also invalidates iterators into the list.
void FileTransferServer::dropExpiredRequests() {
    const int64_t now = FileTransferRecord::steadyMillis();
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [now](const Request &request) { return request.deadlineMillis <= now; }),
                   requests.end());
}

void FileTransferServer::listen() {
    while (!stopRequested.load()) {
        joinFinishedWorkers(false);
        // The wait is bounded so that the loop comes back to the stop flag and to finished workers
        // even when nobody connects. Idle rounds also clear out requests nobody came for.
        if (!listener->hasDataToReadWithWait(100000)) {
            std::lock_guard<std::mutex> lock(requestMutex);
            dropExpiredRequests();
            continue;
        }
        Socket *accepted = listener->accept(false);
        if (accepted == nullptr) {
            continue;
        }
        // The entry is made first and then filled in place. A std::list keeps its elements where
        // they are when others are added or erased, so the reference the thread holds stays valid
        // until its own entry is erased.
        workers.emplace_back();
        Worker &worker = workers.back();
        worker.thread = std::thread([this, accepted, &worker] {
            serve(accepted);
            delete accepted;
            // The last thing the thread does with its entry: after this the listener may join the
            // thread and erase it.
            worker.done.store(true);
        });
    }
}

// With all set it waits for every worker; otherwise it joins just those that have set done, so the
// accept loop is not held up by a long transfer.
void FileTransferServer::joinFinishedWorkers(bool all) {
    for (auto it = workers.begin(); it != workers.end();) {
        if (all || it->done.load()) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

// A client may reach the listener before its slot has read the request from
// the game connection, so a connection waits a while for its request.
bool FileTransferServer::takeRequest(const std::string &peerAddress, const std::string &fileName,
                                     Request &request) {
    std::unique_lock<std::mutex> lock(requestMutex);
    const int64_t deadline = FileTransferRecord::steadyMillis() + acceptTimeoutMillis;
    while (!stopRequested.load() && FileTransferRecord::steadyMillis() < deadline) {
        // Dropping comes before the search, so an expired request is not handed out.
        dropExpiredRequests();
        const auto found = std::find_if(requests.begin(), requests.end(), [&](const Request &pending) {
            return pending.peerAddress == peerAddress && pending.fileName == fileName;
        });
        if (found != requests.end()) {
            // Copied out before the erase, under the same hold of the lock, so two connections
            // cannot take the same request.
            request = *found;
            requests.erase(found);
            return true;
        }
        // Releases the lock while waiting, which lets addRequest in. The 100 ms limit brings the
        // loop back to its deadline even without a notification.
        requestAdded.wait_for(lock, std::chrono::milliseconds(100));
    }
    return false;
}

void FileTransferServer::serve(Socket *socket) {
    FileTransferRecord asked;
    // The first record must ask for a file. Each early end below counts as refused, a broken
    // connection as well as a name nobody requested.
    if (!asked.receive(socket) || asked.code != FileTransferRecord::codeFileInfo) {
        ++refusedCount;
        return;
    }
    const std::string peer = socket->getIpAddress();
    Request request;
    if (!takeRequest(peer, asked.fileName, request)) {
        logTransfer("no request of [" + peer + "] for [" + asked.fileName + "]");
        ++refusedCount;
        return;
    }
    FileTransferRecord acknowledge = asked;
    acknowledge.code = FileTransferRecord::codeAcknowledge;
    if (!acknowledge.send(socket)) {
        ++refusedCount;
        return;
    }
    if (sendFile(socket, request)) {
        ++servedCount;
    } else {
        ++refusedCount;
    }
}

bool FileTransferServer::sendFile(Socket *socket, const Request &request) {
    const bool listed = std::find(request.servableNames.begin(), request.servableNames.end(), request.fileName) !=
                        request.servableNames.end();
    // The list is searched for the name as it was asked for, while the folder test uses the
    // resolved path; both must pass.
    const std::string path = FileTransferPaths::canonicalPath(request.fileName, baseFolder);
    if (!listed || !FileTransferPaths::isConfined(path, request.contentFolders)) {
        logTransfer("refused [" + request.fileName + "] to [" + request.peerAddress + "]");
        return false;
    }
    // The whole file is read before it is announced, so the size and checksum describe the very
    // bytes sent, even if the file changes on disk meanwhile.
    std::string bytes;
    if (!FileTransferRecord::readFile(path, FileTransferSocketThread::maxFileSize, bytes)) {
        logTransfer("cannot read [" + path + "]");
        return false;
    }
    FileTransferRecord info;
    info.code = FileTransferRecord::codeFileInfo;
    info.fileName = request.fileName;
    info.fileSize = static_cast<int64_t>(bytes.size());
    info.fileCRC = FileTransferRecord::checksumOf(request.fileName, bytes);
    FileTransferRecord reply;
    if (!info.send(socket) || !reply.receive(socket)) {
        return false;
    }
    const std::size_t chunk = FileTransferRecord::chunkSize;
    // Ends at the first chunk shorter than 512, so offset never passes the end: 1300 bytes go as
    // 512, 512 and 276, and 1024 bytes as 512, 512 and an empty one. The empty chunk sends
    // nothing, but its acknowledgement is still awaited.
    for (std::size_t offset = 0;; offset += chunk) {
        const std::size_t size = std::min(chunk, bytes.size() - offset);
        if (stopRequested.load()) {
            return false;
        }
        if (size > 0 && socket->send(bytes.data() + offset, static_cast<int>(size)) != static_cast<int>(size)) {
            return false;
        }
        if (!reply.receive(socket)) {
            return false;
        }
        if (size < chunk) {
            return true;
        }
    }
}

}}  // namespace Zorvan::Game
