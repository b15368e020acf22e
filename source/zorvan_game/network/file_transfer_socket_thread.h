#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Shared { namespace Platform {
class Socket;
}}

namespace Zorvan { namespace Game {

// What a transfer thread is built from.
struct FileTransferSetup {
    // 1: the sending side (the host); 0: the receiving side (a client).
    int hostType = 0;
    // The host's dotted address; empty on the sending side.
    std::string serverIp;
    // The game connection's port; the transfer runs on the port 100 above it.
    int serverPort = 0;
    // The file as the content check names it: the file to write, or the name
    // asked for.
    std::string fileName;
    // Receiving side: the only places it may write, the folders of the match's
    // tileset and tech tree and the match's map file. A host names the file,
    // so nothing else below the player's folders may be replaced.
    std::vector<std::string> writableFolders;
    std::vector<std::string> writableFiles;
};

// One file fetched from the host on a connection of its own, beside the game
// connection, on the game port + 100: the receiving side of the file transfer
// (the host serves every request from one FileTransferServer).
//
// The file arrives in a hidden temporary file beside the destination, and only
// a whole file of the announced size whose checksum (over its bytes and the
// destination's name, as the content check sums it) matches replaces the old
// one: a cut or forged transfer leaves the old file as it was.
class FileTransferSocketThread {
public:
    enum Outcome {
        outcomeRunning,
        outcomeReceived,
        // The name lies outside the places it may write: nothing was opened.
        outcomeRefusedName,
        outcomeNoConnection,
        // The host sent no file, a size out of range, a cut stream or bytes
        // that do not give the checksum it announced.
        outcomeFailed
    };

    // The largest file a host may send.
    static const int64_t maxFileSize = int64_t(256) << 20;
    // How long the receiving side keeps trying to reach the host's listener.
    static const int connectRetryMillis = 10000;

    explicit FileTransferSocketThread(const FileTransferSetup &setup);
    // Asks the transfer to stop and waits for it (each read is bounded).
    ~FileTransferSocketThread();
    FileTransferSocketThread(const FileTransferSocketThread &) = delete;
    FileTransferSocketThread &operator=(const FileTransferSocketThread &) = delete;

    void start();
    bool isDone() const { return outcome.load() != outcomeRunning; }
    Outcome getOutcome() const { return outcome.load(); }
    std::string getOutcomeText() const;
    const std::string &getFileName() const { return fileName; }
    int getTransferPort() const { return transferPort; }

    // The receiving side's whole transfer, on the calling thread.
    void execute();

private:
    std::unique_ptr<Shared::Platform::Socket> connectToHost();
    Outcome receiveFile(Shared::Platform::Socket *socket, const std::string &destination);
    void finish(Outcome result, const std::string &text);

    const int hostType;
    const std::string serverIp;
    const int transferPort;
    const std::string fileName;
    const std::vector<std::string> writableFolders;
    const std::vector<std::string> writableFiles;

    std::atomic<Outcome> outcome{outcomeRunning};
    std::atomic<bool> stopRequested{false};
    mutable std::mutex textMutex;
    std::string outcomeText;
    std::thread thread;
};

}}  // namespace Zorvan::Game
