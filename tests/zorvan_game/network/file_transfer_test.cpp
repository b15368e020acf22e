/*
 * Runs real transfers over loopback between a FileTransferServer and FileTransferSocketThread
 * receivers, and checks the control record's byte layout without a socket. Most tests write files
 * below a temporary host tree, queue a request on the server, run a receiver for the same name and
 * game port, then compare the outcome, the files on disk and the server's counters. Tests that use
 * relative names first move the whole process into the client tree, since both sides live in one
 * process. Forged transfers come from a Python child process that takes the server's place on the
 * transfer port.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "network/file_transfer_record.h"
#include "network/file_transfer_server.h"
#include "network/file_transfer_socket_thread.h"
#include "temp_dir.h"
#include "util/checksum.h"

using namespace Zorvan::Game;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;
using ZorvanTest::readFileBytes;

namespace {

// Repeatable content whose pattern repeats every 251 bytes, so blocks at power-of-two offsets
// differ and a repeated or swapped one shows. With seed 2, byte 0 is 14 and byte 512 is (15872 +
// 14) % 251 = 73.
std::string bytesOf(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) % 251);
    }
    return bytes;
}

// cmp exits with 0 only for equal contents, so a missing file, a difference or a run past five
// seconds all count as not the same.
bool sameFiles(const std::string &a, const std::string &b) {
    ChildProcess cmp({"cmp", a, b}, true);
    int exitCode = -1;
    return cmp.waitForExit(5000, &exitCode) && exitCode == 0;
}

// Counts its 10 ms sleeps, not the clock, so the real wait can run somewhat over millis. The last
// isDone() also catches a transfer that ended during the final sleep.
bool waitDone(const FileTransferSocketThread &transfer, int millis) {
    for (int waited = 0; !transfer.isDone() && waited < millis; waited += 10) {
        usleep(10000);
    }
    return transfer.isDone();
}

std::string transferScript() { return ZorvanTest::testSourceDir() + "/zorvan_game/network/transfer_host.py"; }

// The working folder changed for a scope: relative names of the content
// check resolve below it.
class InFolder {
public:
    explicit InFolder(const std::string &folder) {
        char buffer[4096];
        before = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
        // EXPECT, not ASSERT: gtest's fatal assertions return from the function and cannot be used
        // in a constructor or destructor.
        EXPECT_EQ(0, chdir(folder.c_str()));
    }
    ~InFolder() { EXPECT_EQ(0, chdir(before.c_str())); }

private:
    std::string before;
};

// A host's content and a client's, each with a tech tree folder.
class FileTransferTest : public testing::Test {
protected:
    void SetUp() override {
        // Both paths rely on path() ending in a slash and end in one themselves, so tests append
        // bare file names.
        hostTech = host.path() + "techs/ember/";
        clientTech = client.path() + "techs/ember/";
        host.write("techs/ember/.keep", "");
        // Besides putting the folder in place, this file is part of the exact listing that the
        // forged transfer test expects.
        client.write("techs/ember/.keep", "");
    }

    // A receiving side that may write into the client's tech tree only.
    std::unique_ptr<FileTransferSocketThread> receiver(const std::string &fileName, int gamePort) {
        // The receiver comes back not started: start() runs it beside the test, execute() runs it
        // in the calling thread. A relative fileName needs an InFolder on the client tree to land
        // in clientTech.
        FileTransferSetup setup;
        setup.serverIp = "127.0.0.1";
        setup.serverPort = gamePort;
        setup.fileName = fileName;
        setup.writableFolders = {clientTech};
        return std::unique_ptr<FileTransferSocketThread>(new FileTransferSocketThread(setup));
    }

    // A free port for the transfer, given as the game port below it.
    static int freeGamePort() { return ZorvanTest::freeLoopbackPort() - 100; }

    TempDir host;
    TempDir client;
    std::string hostTech;
    std::string clientTech;
};

TEST_F(FileTransferTest, RequestedFilesArriveWholeFromOneListener) {
    const int gamePort = freeGamePort();
    // The requested names are relative and the working folder will be the client's, so the server
    // is given the host tree explicitly.
    FileTransferServer server(gamePort, "", host.path());
    EXPECT_EQ(gamePort + 100, server.getPort());
    // Chunk edges: empty, one short chunk, exactly two chunks, and an XML file
    // whose checksum leaves layout and comments out.
    const struct {
        const char *name;
        std::string bytes;
    } files[] = {{"empty.bin", ""},
                 {"short.bin", bytesOf(1000, 1)},
                 {"two.bin", bytesOf(1024, 2)},
                 {"unit.xml", "<unit>\n  <!-- a note -->\n  <hp value=\"10\"/>\n</unit>\n"}};
    std::vector<std::string> names;
    for (const auto &file : files) {
        host.write(std::string("techs/ember/") + file.name, file.bytes);
        names.push_back(std::string("techs/ember/") + file.name);
    }
    std::vector<std::unique_ptr<FileTransferSocketThread>> transfers;
    InFolder inClient(client.path());
    for (const std::string &name : names) {
        // The request is queued before its receiver starts, and all four are started before the
        // first wait, so the one listener has to cope with overlapping transfers.
        server.addRequest("127.0.0.1", name, names, {hostTech});
        transfers.push_back(receiver(name, gamePort));
        transfers.back()->start();
    }
    for (auto &transfer : transfers) {
        EXPECT_TRUE(waitDone(*transfer, 15000));
        EXPECT_EQ(FileTransferSocketThread::outcomeReceived, transfer->getOutcome())
            << transfer->getFileName() << ": " << transfer->getOutcomeText();
    }
    for (const auto &file : files) {
        EXPECT_TRUE(sameFiles(hostTech + file.name, clientTech + file.name)) << file.name;
    }
    EXPECT_EQ(4, server.getServedCount());
    EXPECT_EQ(0u, server.getPendingRequestCount());
}

// The host serves what a slot's player asked for and nothing else: not to
// another address, not a file outside the slot's list, not through a link
// that leads out of the content folders.
TEST_F(FileTransferTest, TheHostServesOnlyTheAskingPlayersListedFiles) {
    const int gamePort = freeGamePort();
    FileTransferServer server(gamePort);
    const std::string secret = host.write("settings/zorvanuser.ini", "Password=x\n");
    const std::string listed = host.write("techs/ember/listed.bin", "abc");
    const std::string unlisted = host.write("techs/ember/unlisted.bin", "def");
    ASSERT_EQ(0, symlink(secret.c_str(), (hostTech + "link.ini").c_str()));
    // The link is on the list and lies in the allowed folder by name, so only where it leads can
    // rule it out.
    const std::vector<std::string> servable = {listed, hostTech + "link.ini"};
    const struct {
        std::string peer;
        std::string name;
    } refused[] = {{"127.0.0.2", listed}, {"127.0.0.1", unlisted}, {"127.0.0.1", hostTech + "link.ini"},
                   {"127.0.0.1", secret}};
    for (const auto &request : refused) {
        server.addRequest(request.peer, request.name, servable, {hostTech});
        FileTransferSetup setup;
        setup.serverIp = "127.0.0.1";
        setup.serverPort = gamePort;
        setup.fileName = request.name;
        // The receiver may write anywhere in the host tree, so its own name check does not get in
        // the way. The expected outcomeFailed, not outcomeRefusedName, then shows that the host
        // did the refusing.
        setup.writableFolders = {host.path()};
        std::unique_ptr<FileTransferSocketThread> transfer(new FileTransferSocketThread(setup));
        transfer->start();
        EXPECT_TRUE(waitDone(*transfer, 15000));
        EXPECT_EQ(FileTransferSocketThread::outcomeFailed, transfer->getOutcome()) << request.name;
    }
    EXPECT_EQ(0, server.getServedCount());
    // The receiver was allowed to write to this very path, so this also shows that a refused
    // transfer leaves an existing destination untouched.
    EXPECT_EQ("Password=x\n", readFileBytes(secret));
}

// The client connects right after its request went out on the game
// connection, maybe before the host listens, and keeps trying; the host
// gives up on a request nobody comes for, and on a connection nobody asked for.
TEST_F(FileTransferTest, BothSidesWaitForEachOtherOnlyAWhile) {
    const int gamePort = freeGamePort();
    const std::string name = "techs/ember/late.bin";
    host.write(name, bytesOf(600, 3));
    InFolder inClient(client.path());
    std::unique_ptr<FileTransferSocketThread> transfer = receiver(name, gamePort);
    transfer->start();
    // Nothing listens yet; a receiver that gave up at its first failed connect would be done by
    // now.
    usleep(1500000);
    EXPECT_FALSE(transfer->isDone());
    // The last argument is the accept time in milliseconds, kept short so that the expiry checks
    // below need little waiting.
    FileTransferServer server(gamePort, "", host.path(), 500);
    server.addRequest("127.0.0.1", name, {name}, {hostTech});
    // No receiver is ever started for this name, so the request can leave the queue only by
    // expiring.
    server.addRequest("127.0.0.1", "techs/ember/nobody.bin", {"techs/ember/nobody.bin"}, {hostTech});
    EXPECT_TRUE(waitDone(*transfer, 15000));
    EXPECT_EQ(FileTransferSocketThread::outcomeReceived, transfer->getOutcome()) << transfer->getOutcomeText();
    EXPECT_TRUE(sameFiles(hostTech + "late.bin", clientTech + "late.bin"));
    // 700 ms is longer than the 500 ms accept time, so the unclaimed request must have run out.
    usleep(700000);
    EXPECT_EQ(0u, server.getPendingRequestCount()) << "a request nobody came for is dropped";

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FileTransferSocketThread> unasked = receiver("techs/ember/unasked.bin", gamePort);
    // Run in this thread, so the elapsed time below covers the whole attempt.
    unasked->execute();
    EXPECT_EQ(FileTransferSocketThread::outcomeFailed, unasked->getOutcome());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500))
        << "closed after the accept time, before a read of the client gives up";
}

// A host that lies about the file: the old file stays as it was.
TEST_F(FileTransferTest, AForgedOrCutTransferLeavesTheOldFile) {
    const std::string content = client.write("content.bin", bytesOf(3000, 5));
    const std::string destination = client.write("techs/ember/model.bin", "the old model");
    // The order matters: "ok" replaces the old file and must come last, because each case before
    // it checks that the old model is still there. The large size is 2 to the power 62, still
    // positive in a signed 64-bit value, so a test for negative sizes alone would let it through.
    const struct {
        const char *mode;
        FileTransferSocketThread::Outcome outcome;
    } cases[] = {{"size=-1", FileTransferSocketThread::outcomeFailed},
                 {"size=4611686018427387904", FileTransferSocketThread::outcomeFailed},
                 {"cut", FileTransferSocketThread::outcomeFailed},
                 {"badcrc", FileTransferSocketThread::outcomeFailed},
                 {"ok", FileTransferSocketThread::outcomeReceived}};
    const int gamePort = freeGamePort();
    std::vector<std::string> argv = {"python3", transferScript(), std::to_string(gamePort + 100), content};
    for (const auto &one : cases) {
        // The script gets the modes in table order, and the receivers below run in that same
        // order.
        argv.push_back(one.mode);
    }
    ChildProcess python(argv);
    std::string rest;
    ASSERT_TRUE(python.waitForLine("listening", rest, 20000)) << python.transcript();
    for (const auto &one : cases) {
        std::unique_ptr<FileTransferSocketThread> transfer = receiver(destination, gamePort);
        transfer->start();
        EXPECT_TRUE(waitDone(*transfer, 15000)) << one.mode;
        EXPECT_EQ(one.outcome, transfer->getOutcome()) << one.mode << ": " << transfer->getOutcomeText();
        // Waiting for the script to finish a case before starting the next receiver keeps each
        // connection matched to its own mode.
        EXPECT_TRUE(python.waitForLine("done", rest, 10000)) << python.transcript();
        if (one.outcome != FileTransferSocketThread::outcomeReceived) {
            EXPECT_EQ("the old model", readFileBytes(destination)) << one.mode;
        }
    }
    EXPECT_TRUE(sameFiles(content, destination));
    // Nothing of the attempts is left beside the file.
    std::vector<std::string> left;
    // -A lists hidden names too, so a leftover temporary file starting with a dot would also show
    // up.
    ChildProcess list({"ls", "-A", clientTech});
    std::string line;
    while (list.readLine(line, 5000)) {
        left.push_back(line);
    }
    EXPECT_EQ((std::vector<std::string>{".keep", "model.bin"}), left);
}

// Names a host must not make a client write: refused before any connection.
TEST_F(FileTransferTest, TheReceiverWritesOnlyInsideItsPlaces) {
    const std::string outside = client.write("zorvanuser.ini", "Password=x\n");
    // Makes "up/zorvanuser.ini" look like a path inside the tech tree although it leads to the
    // file in the client's root.
    ASSERT_EQ(0, symlink(client.path().c_str(), (clientTech + "up").c_str()));
    // Two steps up from techs/ember/ is the client's root, where the outside file lies; the
    // backslash form tries the same climb. The last name has 243 characters, one more than the
    // control record can hold.
    const std::string names[] = {clientTech + "../../zorvanuser.ini", outside, clientTech + "up/zorvanuser.ini",
                                 clientTech + "..\\..\\zorvanuser.ini", "", std::string(243, 'a')};
    for (const std::string &name : names) {
        std::unique_ptr<FileTransferSocketThread> transfer = receiver(name, freeGamePort());
        const auto start = std::chrono::steady_clock::now();
        transfer->execute();
        EXPECT_EQ(FileTransferSocketThread::outcomeRefusedName, transfer->getOutcome()) << name;
        // No host runs here, and a receiver that got as far as connecting would keep retrying for
        // longer than this.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no connection was tried";
    }
    EXPECT_EQ("Password=x\n", readFileBytes(outside));
}

// Byte 0 is the code, 1 to 243 the name with its zero, 244 to 251 the size and 252 to 255 the
// checksum, both numbers lowest byte first. Both ends of a transfer depend on these places.
TEST(FileTransferRecord, TheControlRecordHoldsItsFieldsAtTheirPlaces) {
    FileTransferRecord record;
    record.code = FileTransferRecord::codeFileInfo;
    // Longer than the field on purpose: the name is cut to 242 characters, and reading it back
    // gives the cut name, not the original.
    record.fileName = std::string(300, 'n');
    // Every byte of the size and of the checksum differs, so a wrong byte order cannot pass
    // unnoticed.
    record.fileSize = 0x0102030405060708LL;
    record.fileCRC = 0xA1B2C3D4u;
    const auto bytes = record.toBytes();
    EXPECT_EQ(32, bytes[0]);
    EXPECT_EQ('n', bytes[242]);
    EXPECT_EQ(0, bytes[243]) << "242 characters and the zero";
    EXPECT_EQ(0x08, bytes[244]);
    EXPECT_EQ(0x01, bytes[251]);
    EXPECT_EQ(0xD4, bytes[252]);
    EXPECT_EQ(0xA1, bytes[255]);
    const FileTransferRecord back = FileTransferRecord::fromBytes(bytes);
    EXPECT_EQ(std::string(242, 'n'), back.fileName);
    EXPECT_EQ(record.fileSize, back.fileSize);
    EXPECT_EQ(record.fileCRC, back.fileCRC);

    // The checksum of a file's bytes is the content check's of the file.
    TempDir folder;
    // An XML file with layout and a comment, because for such files the content check does not
    // simply sum the raw bytes.
    const std::string xml = folder.write("a.xml", "<a>\n <!-- x -->\n <b/>\n</a>\n");
    Shared::Util::Checksum checksum;
    checksum.addFile(xml);
    EXPECT_EQ(checksum.getSum(), FileTransferRecord::checksumOf(folder.path() + "a.xml", readFileBytes(xml)));
}

}  // namespace
