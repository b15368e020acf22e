/*
 * Runs a real FTP server thread on loopback and checks, over the wire, who may log in, what can be
 * fetched and how the server reacts to switches changed while it runs. A fixture builds the served
 * folders in a temporary directory and picks a port; a test then starts the server and talks to it
 * through a scripted client or curl. The server thread calls back into a validation stub, so the
 * test and server threads share its state. The last test replaces the normal start with a port
 * that is already occupied and measures output and CPU time.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "ftp_test_client.h"
#include "platform/posix/miniftpserver.h"
#include "temp_dir.h"

using Shared::Platform::FTPClientValidationInterface;
using Shared::Platform::FTPServerThread;
using ZorvanTest::ChildProcess;
using ZorvanTest::FtpTestClient;
using ZorvanTest::TempDir;

namespace {

const char *const password = "test-password";

class Validation : public FTPClientValidationInterface {
public:
    bool isTrustedClient(uint32_t clientIp) override { return trust && clientIp == 0x7f000001; }
    // Refuses any path containing "secret" and allows the rest, whatever the account. The account
    // is recorded before the verdict, so a refused request also changes what askedAccount()
    // returns.
    bool isClientAllowedToGetFile(uint32_t, const char *accountName, const char *realPath) override {
        std::lock_guard<std::mutex> lock(mutex);
        lastAccount = accountName;
        return std::string(realPath).find("secret") == std::string::npos;
    }
    // The account the file server last asked about, from its own thread.
    std::string askedAccount() {
        std::lock_guard<std::mutex> lock(mutex);
        return lastAccount;
    }
    // Atomic because a test flips it while the server thread may be reading it.
    std::atomic<bool> trust{true};

private:
    std::mutex mutex;
    std::string lastAccount;
};

// Seven served folders, each holding one file named after its account.
class FileServer : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body but still run TearDown, which is why
    // TearDown has to cope with a null server.
    void SetUp() override {
        for (const char *name : {"maps", "maps_custom", "tilesets", "tilesets_custom", "techtrees",
                                 "techtrees_custom", "temp"}) {
            mkdir(dir.file(name).c_str(), 0755);
            dir.write(std::string(name) + "/" + name + ".bin", std::string("content of ") + name);
        }
        dir.write("maps/secret.bin", "not for peers");
        port = ZorvanTest::freeLoopbackPortBlock(22);
        ASSERT_GT(port, 0);
    }

    // The server is stopped before the fixture's members go away, since it was given a raw pointer
    // to validation and paths inside dir. The pointer is null when SetUp failed or when a test has
    // already reset it.
    void TearDown() override {
        if (server) {
            server->shutdownAndWait();
            server.reset();
        }
    }

    void start(bool internet, bool tilesetsOnInternet, bool techtreesOnInternet,
               FTPClientValidationInterface *validation) {
        server = std::make_unique<FTPServerThread>(
            FTPServerThread::FolderPair(dir.file("maps"), dir.file("maps_custom")),
            FTPServerThread::FolderPair(dir.file("tilesets"), dir.file("tilesets_custom")),
            FTPServerThread::FolderPair(dir.file("techtrees"), dir.file("techtrees_custom")), internet,
            tilesetsOnInternet, techtreesOnInternet, port, 8, validation, dir.file("temp"), password);
        server->start();
        ASSERT_TRUE(ZorvanTest::waitUntilServing(port)) << "the file server never listened";
    }

    // The reply to PASS after USER account.
    std::string login(const std::string &account, const std::string &secret = password) {
        // Each call opens its own connection, so no login state carries over between checks. The
        // greeting has to be read first, or each later reply would be taken for the answer to the
        // wrong command.
        FtpTestClient client(port);
        client.reply();
        client.command("USER " + account);
        return client.command("PASS " + secret);
    }

    // Members are destroyed in reverse order, so server goes first and the folder and validation
    // it uses outlive it. Keep server declared last.
    TempDir dir;
    int port = 0;
    Validation validation;
    std::unique_ptr<FTPServerThread> server;
};

TEST_F(FileServer, ServesEveryFolderReadOnlyOnTheLan) {
    start(false, false, false, &validation);
    for (const char *account : {"maps", "maps_custom", "tilesets", "tilesets_custom", "techtrees",
                                "techtrees_custom", "temp"}) {
        EXPECT_EQ(login(account), "230 Login successful") << account;
        // The temp account takes any password: it names the session, whose
        // files the owner judges one by one.
        EXPECT_EQ(login(account, "wrong"), std::string(account) == "temp" ? "230 Login successful" : "530 Login failed")
            << account;
        // A fresh directory for each account, so a file left by an earlier download cannot pass
        // for this one.
        TempDir out;
        // curl gives up by itself after 30 seconds, well inside the 60000 ms wait below, so a
        // stalled transfer shows up as a nonzero exit code.
        ChildProcess curl({"curl", "-sS", "--max-time", "30", "-u", std::string(account) + ":" + password,
                           "ftp://127.0.0.1:" + std::to_string(port) + "/" + account + ".bin", "-o",
                           out.file("got")});
        int exitCode = -1;
        ASSERT_TRUE(curl.waitForExit(60000, &exitCode));
        EXPECT_EQ(exitCode, 0) << account;
        EXPECT_EQ(ZorvanTest::readFileBytes(out.file("got")), std::string("content of ") + account);
    }
    // The loop ends with the temp download, so that is the last account asked about. This has to
    // be checked before the secret.bin request below, which is made as maps.
    EXPECT_EQ(validation.askedAccount(), "temp");
    EXPECT_EQ(login("other"), "530 Login failed");

    FtpTestClient client(port);
    client.reply();
    client.command("USER maps");
    client.command(std::string("PASS ") + password);
    // All six go through one logged-in session, so a refused write must also leave the connection
    // usable for the next command.
    for (const char *write : {"STOR x.bin", "DELE maps.bin", "MKD new", "RMD sub", "XMKD new", "XRMD sub"}) {
        EXPECT_EQ(client.command(write), "550 Permission denied.") << write;
    }
    client.command("PASV");
    // SetUp did create secret.bin in the maps folder, so the refusal is not due to a missing file.
    EXPECT_EQ(client.command("RETR secret.bin"), "550 Invalid path");
}

TEST_F(FileServer, InternetPublishingServesContentOnlyAsItsSwitchesAllow) {
    start(true, false, true, &validation);
    EXPECT_EQ(login("tilesets"), "530 Login failed");
    EXPECT_EQ(login("tilesets_custom"), "530 Login failed");
    EXPECT_EQ(login("techtrees"), "230 Login successful");
    // The switch is changed on the running server: tilesets, refused a moment ago, must be
    // accepted at the next login without a restart, and refused again once it is turned back.
    server->setInternetEnabled(false);
    EXPECT_FALSE(server->getInternetEnabled());
    EXPECT_EQ(login("tilesets"), "230 Login successful");
    server->setInternetEnabled(true);
    EXPECT_EQ(login("tilesets"), "530 Login failed");
    EXPECT_EQ(login("maps"), "230 Login successful");
}

TEST_F(FileServer, SwitchingToTheInternetRemovesTechTreesWhenNotAllowed) {
    start(false, true, false, &validation);
    EXPECT_EQ(login("techtrees"), "230 Login successful");
    server->setInternetEnabled(true);
    EXPECT_EQ(login("techtrees"), "530 Login failed");
    EXPECT_EQ(login("techtrees_custom"), "530 Login failed");
    EXPECT_EQ(login("tilesets"), "230 Login successful");
    EXPECT_EQ(login("maps_custom"), "230 Login successful");
}

TEST_F(FileServer, WithoutAValidationInterfaceNobodyIsServed) {
    start(false, true, true, nullptr);
    FtpTestClient client(port);
    EXPECT_EQ(client.reply(), "<closed>");
}

TEST_F(FileServer, UntrustedPeersAreDropped) {
    start(false, true, true, &validation);
    validation.trust = false;
    FtpTestClient client(port);
    EXPECT_EQ(client.reply(), "<closed>");
}

TEST_F(FileServer, PassiveRepliesAnnounceTheAddressAPlayerReachedTheHostBy) {
    start(false, true, true, &validation);
    FTPServerThread::setServerAddressForClient(0x7f000001, 0xc0a8010a);
    EXPECT_EQ(FTPServerThread::getServerAddressForClient(0x7f000001), 0xc0a8010au);
    EXPECT_EQ(FTPServerThread::getServerAddressForClient(0x7f000002), 0u);
    FtpTestClient client(port);
    client.reply();
    client.command("USER maps");
    client.command(std::string("PASS ") + password);
    EXPECT_EQ(client.command("PASV").rfind("227 Entering passive mode (192,168,1,10,", 0), 0u);
    // The address table is reached through static calls, so shutdown has to empty it or entries
    // would leak into the next server in this process. TearDown then calls shutdownAndWait a
    // second time.
    EXPECT_TRUE(server->shutdownAndWait());
    EXPECT_EQ(FTPServerThread::getServerAddressForClient(0x7f000001), 0u);
}

}  // namespace

namespace {

// The CPU time of this process so far, in clock ticks (user and system).
long processCpuTicks() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses and may itself hold spaces or
    // parentheses, so splitting starts after the last one. In "12 (a b) R 1", the text left is "R
    // 1", whose first word is field 3; utime and stime are fields 14 and 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

}  // namespace

// Another program holds the file server's port: the server says once that
// downloads from this host are off, and its thread waits instead of spinning
// a core (this process is otherwise asleep while its CPU time is taken).
TEST_F(FileServer, APortTakenByAnotherProgramIsReportedOnceAndCostsNoCore) {
    const int taker = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taker, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(0, ::bind(taker, reinterpret_cast<sockaddr *>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(taker, 1));
    // Capture begins before the server exists and ends after it is destroyed, so it holds
    // everything the server thread prints.
    testing::internal::CaptureStdout();
    // Built by hand because start() asserts that the server is serving on the port, which it
    // cannot do here.
    server = std::make_unique<FTPServerThread>(
        FTPServerThread::FolderPair(dir.file("maps"), dir.file("maps_custom")),
        FTPServerThread::FolderPair(dir.file("tilesets"), dir.file("tilesets_custom")),
        FTPServerThread::FolderPair(dir.file("techtrees"), dir.file("techtrees_custom")), false, false, false, port,
        8, &validation, dir.file("temp"), password);
    server->start();
    // Lets startup and the first failed attempt to listen pass, so that their cost stays out of
    // the measurement.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = processCpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long used = processCpuTicks() - before;
    // With 100 ticks per second the limit below is 100 * 3 / 4 = 75 ticks, a quarter of one core
    // over three seconds, while a spinning thread would use about 300.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    server->shutdownAndWait();
    server.reset();
    const std::string out = testing::internal::GetCapturedStdout();
    ::close(taker);
    // A spinning thread takes all three seconds; a waiting one next to none.
    EXPECT_LT(used, ticksPerSecond * 3 / 4) << used << " ticks in 3 s";
    const std::string told = "The file server cannot listen on port " + std::to_string(port) +
                             " (taken by another program?): downloads from this host are off.";
    const std::size_t first = out.find(told);
    EXPECT_NE(std::string::npos, first) << out;
    // Searches on from just past the first match. If there was none, first + 1 wraps to 0 and the
    // whole text is searched again in vain, so only the check above fails.
    EXPECT_EQ(std::string::npos, out.find(told, first + 1)) << "told more than once:\n" << out;
}
