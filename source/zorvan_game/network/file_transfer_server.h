#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Shared { namespace Platform {
class ServerSocket;
class Socket;
}}

namespace Zorvan { namespace Game {

// The host's side of the file transfer between peers: one listening socket on
// the game port + 100 for every transfer of the match (a second listener on
// the same port cannot be had on every system), serving only what a player's
// slot asked for on the game connection. Each accepted connection is matched
// to a pending request by the peer's address and the name it asks for; a
// request is served once, and one that no connection takes within the accept
// time (10 seconds unless given) is dropped; a connection whose request does
// not come within that time is closed. A request may name only files of the slot's
// own content check list that, links resolved, lie below the match's content
// folders; anything else is refused before a byte of it is read.
class FileTransferServer {
public:
    static const int defaultAcceptTimeoutMillis = 10000;

    // Binds and listens at once; a port that cannot be bound raises
    // talvor_runtime_error. An empty bind address listens on all of them.
    // Relative names are those of the content check, below the working
    // folder unless baseFolder names another.
    explicit FileTransferServer(int gamePort, const std::string &bindAddress = "", const std::string &baseFolder = "",
                                int acceptTimeoutMillis = defaultAcceptTimeoutMillis);
    // Stops listening and waits for the transfers under way (their reads and
    // writes are bounded).
    ~FileTransferServer();
    FileTransferServer(const FileTransferServer &) = delete;
    FileTransferServer &operator=(const FileTransferServer &) = delete;

    // A player at peerAddress asked for fileName; servableNames is that slot's
    // content check list and contentFolders the folders its files must lie in.
    void addRequest(const std::string &peerAddress, const std::string &fileName,
                    const std::vector<std::string> &servableNames, const std::vector<std::string> &contentFolders);

    int getPort() const { return port; }
    std::size_t getPendingRequestCount();
    int getServedCount() const { return servedCount.load(); }
    int getRefusedCount() const { return refusedCount.load(); }

private:
    struct Request {
        std::string peerAddress;
        std::string fileName;
        std::vector<std::string> servableNames;
        std::vector<std::string> contentFolders;
        int64_t deadlineMillis;
    };
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void listen();
    void serve(Shared::Platform::Socket *socket);
    bool takeRequest(const std::string &peerAddress, const std::string &fileName, Request &request);
    bool sendFile(Shared::Platform::Socket *socket, const Request &request);
    void dropExpiredRequests();
    void joinFinishedWorkers(bool all);

    const int port;
    const std::string baseFolder;
    const int acceptTimeoutMillis;
    std::unique_ptr<Shared::Platform::ServerSocket> listener;
    std::mutex requestMutex;
    std::condition_variable requestAdded;
    std::vector<Request> requests;
    std::list<Worker> workers;
    std::atomic<bool> stopRequested{false};
    std::atomic<int> servedCount{0};
    std::atomic<int> refusedCount{0};
    std::thread listenerThread;
};

}}  // namespace Zorvan::Game
