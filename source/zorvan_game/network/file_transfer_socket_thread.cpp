/*
 * Fetches one file from the host and puts it in place of the local one only after its checksum has
 * matched. The thread begun by start runs execute, which checks the destination, connects with
 * retries and lets receiveFile do the exchange. That goes in a fixed order: request,
 * acknowledgement, announcement, reply, then chunks that are each acknowledged. Other threads
 * follow it through the atomic outcome and the text behind textMutex, both set by finish. The stop
 * flag is looked at between connection attempts and before each chunk.
 */
#include "network/file_transfer_socket_thread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "network/file_transfer_paths.h"
#include "network/file_transfer_record.h"
#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "platform/posix/client_socket.h"
#include "platform/posix/ip_address.h"
#include "util/checksum.h"
#include "util/system_flags.h"

using Shared::Platform::ClientSocket;
using Shared::Platform::IpAddress;
using Shared::Platform::Socket;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Keeps the closing slash: "maps/a.map" gives "maps/". Without a slash find_last_of returns npos,
// and npos + 1 wraps to 0, so the result is empty.
std::string folderOf(const std::string &path) { return path.substr(0, path.find_last_of('/') + 1); }

// The counterpart of folderOf: "maps/a.map" gives "a.map", and a path without a slash comes back
// whole.
std::string lastStepOf(const std::string &path) { return path.substr(path.find_last_of('/') + 1); }

// A hidden name beside the destination: the folder scans of the content check
// skip names that start with '.', so a transfer in progress is never summed.
std::string temporaryPathFor(const std::string &destination) {
    // The process id and the counter keep names apart between processes and between threads of one
    // process: "maps/a.map" in process 812 first becomes "maps/.a.map.812.0.part". Staying in the
    // same folder lets the later rename replace the destination in one step.
    static std::atomic<unsigned> counter{0};
    return folderOf(destination) + "." + lastStepOf(destination) + "." + std::to_string(getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + ".part";
}

// A write may take fewer bytes than it was given, so the rest is offered again. A size of 0 makes
// no call and succeeds, as the empty last chunk needs.
bool writeAll(int descriptor, const unsigned char *data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(descriptor, data + done, size - done);
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The temporary file of one transfer, removed unless it was put in place.
class TemporaryFile {
public:
    // O_EXCL makes the open fail when the name exists, so no other file is overwritten; the
    // descriptor is then -1 and isOpen tells so.
    explicit TemporaryFile(const std::string &path)
        : path(path), descriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)) {}
    ~TemporaryFile() {
        closeFile();
        if (!kept) {
            ::unlink(path.c_str());
        }
    }
    // Not copyable: a copy would close the same descriptor and remove the same file a second time.
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return descriptor >= 0; }
    bool write(const unsigned char *data, std::size_t size) { return writeAll(descriptor, data, size); }
    // Reports a failed close, since an error in writing may show only there. A second call finds
    // -1 and returns true, so the destructor can call it again.
    bool closeFile() {
        const bool closed = descriptor < 0 || ::close(descriptor) == 0;
        descriptor = -1;
        return closed;
    }
    // rename replaces an existing destination in one step, so a reader finds either the old file
    // or the new one. If it fails, kept stays false and the destructor removes the temporary file.
    bool moveTo(const std::string &destination) {
        kept = ::rename(path.c_str(), destination.c_str()) == 0;
        return kept;
    }
    const std::string &getPath() const { return path; }

private:
    std::string path;
    int descriptor;
    bool kept = false;
};

}  // namespace

// The settings are copied into const members, so the transfer thread reads them without a lock. A
// game port of 7000 gives the transfer port 7100.
FileTransferSocketThread::FileTransferSocketThread(const FileTransferSetup &setup)
    : hostType(setup.hostType),
      serverIp(setup.serverIp),
      transferPort(setup.serverPort + 100),
      fileName(setup.fileName),
      writableFolders(setup.writableFolders),
      writableFiles(setup.writableFiles) {}

FileTransferSocketThread::~FileTransferSocketThread() {
    stopRequested.store(true);
    // Not joinable when start was never called, as when execute ran on the caller's thread.
    if (thread.joinable()) {
        thread.join();
    }
}

// To be called once at most: assigning to a std::thread that is still joinable terminates the
// program.
void FileTransferSocketThread::start() { thread = std::thread([this] { execute(); }); }

std::string FileTransferSocketThread::getOutcomeText() const {
    std::lock_guard<std::mutex> lock(textMutex);
    return outcomeText;
}

void FileTransferSocketThread::finish(Outcome result, const std::string &text) {
    {
        std::lock_guard<std::mutex> lock(textMutex);
        outcomeText = text;
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugNetwork).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "File transfer of [%s]: %s\n", fileName.c_str(),
                                 text.c_str());
    }
    // Stored after the text, so whoever sees isDone return true also reads the final text.
    outcome.store(result);
}

void FileTransferSocketThread::execute() {
    if (hostType != 0) {
        finish(outcomeFailed, "the sending side is served by the host's transfer server");
        return;
    }
    const std::string destination = FileTransferPaths::canonicalPath(fileName);
    // Checked before connecting, so a refused name costs no connection and creates no file.
    if (!FileTransferPaths::isConfined(destination, writableFolders, writableFiles)) {
        finish(outcomeRefusedName, "refused: the name lies outside the match's content folders");
        return;
    }
    std::unique_ptr<Socket> socket = connectToHost();
    if (socket == nullptr) {
        finish(outcomeNoConnection, "the host's transfer port could not be reached");
        return;
    }
    const Outcome result = receiveFile(socket.get(), destination);
    socket->disconnectSocket();
    if (result == outcomeReceived) {
        // The content check must read the new bytes, not a sum it remembers.
        Shared::Util::resetFolderCrcCaches();
        // Published after the caches are reset, so a content check begun on seeing this outcome
        // does not meet the old sum.
        finish(result, "received");
    } else if (outcome.load() == outcomeRunning) {
        finish(result, "failed");
    }
}

// The host starts serving a request only once it has read it on the game
// connection, so the first attempts may find nobody listening yet.
std::unique_ptr<Socket> FileTransferSocketThread::connectToHost() {
    const int64_t deadline = FileTransferRecord::steadyMillis() + connectRetryMillis;
    while (!stopRequested.load()) {
        // Each attempt gets a new socket; a failed one is closed out with its owner at the end of
        // the round.
        std::unique_ptr<ClientSocket> socket(new ClientSocket());
        socket->setBlocking(false);
        socket->connect(IpAddress(serverIp), transferPort);
        if (socket->isConnected()) {
            return socket;
        }
        // Tested after the attempt, so at least one is made unless a stop was asked for first.
        if (FileTransferRecord::steadyMillis() >= deadline) {
            break;
        }
        Shared::PlatformCommon::sleepMillis(100);
    }
    return nullptr;
}

FileTransferSocketThread::Outcome FileTransferSocketThread::receiveFile(Socket *socket,
                                                                        const std::string &destination) {
    FileTransferRecord request;
    request.code = FileTransferRecord::codeFileInfo;
    request.fileName = fileName;
    FileTransferRecord acknowledge;
    FileTransferRecord info;
    // The order matches the host's: it acknowledges the request first and announces the file in a
    // second record.
    if (!request.send(socket) || !acknowledge.receive(socket) || !info.receive(socket)) {
        finish(outcomeFailed, "the host sent no file");
        return outcomeFailed;
    }
    if (info.code != FileTransferRecord::codeFileInfo) {
        finish(outcomeFailed, "the host sent no file");
        return outcomeFailed;
    }
    // The size comes from the host, so it is tested before a folder or file is made. The limit is
    // 256 << 20, or 268435456 bytes, and a file of exactly that size passes.
    if (info.fileSize < 0 || info.fileSize > maxFileSize) {
        finish(outcomeFailed, "refused: the announced size " + std::to_string(info.fileSize) + " is out of range");
        return outcomeFailed;
    }
    FileTransferRecord reply;
    reply.code = FileTransferRecord::codeAcknowledge;
    if (!reply.send(socket)) {
        return outcomeFailed;
    }
    Shared::PlatformCommon::createDirectoryPaths(folderOf(destination));
    // From here on every return but the last leaves the destination untouched, and the destructor
    // removes the temporary file.
    TemporaryFile temporary(temporaryPathFor(destination));
    if (!temporary.isOpen()) {
        finish(outcomeFailed, "the temporary file could not be made");
        return outcomeFailed;
    }
    const int64_t fullChunks = info.fileSize / FileTransferRecord::chunkSize;
    const int rest = static_cast<int>(info.fileSize % FileTransferRecord::chunkSize);
    unsigned char chunk[FileTransferRecord::chunkSize];
    // One round more than there are full chunks: 1300 bytes give 2 and a rest of 276, read as 512,
    // 512 and 276. With 1024 bytes the rest is 0, and the third round reads nothing but still
    // sends the acknowledgement the host waits for.
    for (int64_t i = 0; i <= fullChunks; ++i) {
        const int size = i < fullChunks ? FileTransferRecord::chunkSize : rest;
        if (stopRequested.load()) {
            finish(outcomeFailed, "stopped");
            return outcomeFailed;
        }
        if (size > 0 && socket->receive(chunk, size, true) != size) {
            finish(outcomeFailed, "the connection broke off during the file");
            return outcomeFailed;
        }
        if (!temporary.write(chunk, static_cast<std::size_t>(size)) || !reply.send(socket)) {
            finish(outcomeFailed, "the file could not be written or acknowledged");
            return outcomeFailed;
        }
    }
    if (!temporary.closeFile()) {
        finish(outcomeFailed, "the file could not be written");
        return outcomeFailed;
    }
    std::string bytes;
    // Read back from the disk after closing, so the checksum covers what was really stored and not
    // just what arrived.
    if (!FileTransferRecord::readFile(temporary.getPath(), maxFileSize, bytes) ||
        FileTransferRecord::checksumOf(destination, bytes) != info.fileCRC) {
        finish(outcomeFailed, "refused: the bytes do not give the announced checksum");
        return outcomeFailed;
    }
    if (!temporary.moveTo(destination)) {
        finish(outcomeFailed, "the file could not be put in place");
        return outcomeFailed;
    }
    return outcomeReceived;
}

}}  // namespace Zorvan::Game
