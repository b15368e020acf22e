#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/posix/broadcast_client_socket_thread.h"
#include "platform/posix/broadcast_socket_thread.h"
#include "platform/posix/client_socket.h"
#include "platform/posix/server_socket.h"
#include "platform/posix/socket.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::BroadCastClientSocketThread;
using Shared::Platform::BroadCastSocketThread;
using Shared::Platform::ClientSocket;
using Shared::Platform::DiscoveredServersInterface;
using Shared::Platform::ServerSocket;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::ChildProcess;

namespace {

const int announcedGamePort = 40123;
const char *const roleVariable = "ZORVAN_LAN_ROLE";

// Collects the one report of a search.
class FoundServers : public DiscoveredServersInterface {
public:
    void DiscoveredServers(std::vector<std::string> serverList) override {
        std::lock_guard<std::mutex> lock(mutex);
        servers = serverList;
        reports++;
        changed.notify_all();
    }
    bool waitForReport(int timeoutMillis) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [this]() { return reports > 0; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> servers;
    int reports = 0;
};

std::string joined(const std::vector<std::string> &texts) {
    std::string result;
    for (const std::string &text : texts) {
        result += (result.empty() ? "" : ",") + text;
    }
    return result;
}

bool inRole(const char *role) { return ZorvanTest::inTestRole(roleVariable, role); }

}  // namespace

TEST(LanAnnouncement, TextListsEveryAddressWithThePortWithinTheDatagram) {
    EXPECT_EQ(BroadCastSocketThread::buildAnnouncement("HOST1", {"192.168.1.5", "10.0.0.7"}, 61357),
              "HOST1:192.168.1.5:61357:10.0.0.7:61357");
    EXPECT_EQ(BroadCastSocketThread::buildAnnouncement("HOST1", {}, 61357), "HOST1");
    std::vector<std::string> many(80, "123.123.123.123");
    const std::string text = BroadCastSocketThread::buildAnnouncement(std::string(200, 'h'), many, 61357);
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.compare(0, 200, std::string(200, 'h')), 0);
}

TEST(LanAnnouncement, ListenerTakesTheSenderAndTheFirstAnnouncedPort) {
    EXPECT_EQ(BroadCastClientSocketThread::serverFromAnnouncement("192.168.1.5", "HOST1:192.168.1.5:61357:10.0.0.7:61357"),
              "192.168.1.5:61357");
    EXPECT_EQ(BroadCastClientSocketThread::serverFromAnnouncement("10.0.0.9", "HOST1"),
              "10.0.0.9:" + std::to_string(Socket::broadcastPort));
    for (const char *port : {"0", "-5", "65536", "70000"}) {
        EXPECT_EQ(BroadCastClientSocketThread::serverFromAnnouncement("10.0.0.9", std::string("H:1.2.3.4:") + port), "")
            << port;
    }
    EXPECT_EQ(BroadCastClientSocketThread::serverFromAnnouncement("10.0.0.9", "H:1.2.3.4:65535"), "10.0.0.9:65535");
    EXPECT_THROW(BroadCastClientSocketThread::serverFromAnnouncement("10.0.0.9", "H:1.2.3.4:port"),
                 talvor_runtime_error);
}

// Datagrams from an independent sender on loopback: one announcing a port no
// game can have and one whose port is no number are passed over (the second
// arrives right before the real one, so a search that stopped at it would
// find nothing), and one far larger than the receive buffer is read within it.
TEST(LanDiscovery, PassesOverUnusablePortsAndReadsAnOversizedDatagramWithinItsBuffer) {
    const int savedPort = Socket::broadcastPort;
    Socket::broadcastPort = ZorvanTest::freeLoopbackPort(true);
    const std::string sender =
        "import socket, time\n"
        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
        "big = b'BIG:10.9.9.9:5555:' + b'x' * 30000\n"
        "for i in range(200):\n"
        "    s.sendto(b'BAD:10.9.9.9:70000', ('127.0.0.1', " + std::to_string(Socket::broadcastPort) + "))\n"
        "    time.sleep(0.05)\n"
        "    s.sendto(b'NAN:10.9.9.9:port', ('127.0.0.1', " + std::to_string(Socket::broadcastPort) + "))\n"
        "    s.sendto(big, ('127.0.0.1', " + std::to_string(Socket::broadcastPort) + "))\n"
        "    time.sleep(0.2)\n";
    ChildProcess python({"python3", "-c", sender});
    // The sender may start late on a busy machine: a few searches in a row.
    std::vector<std::string> servers;
    for (int attempt = 0; attempt < 8 && servers.empty(); ++attempt) {
        FoundServers found;
        ClientSocket::discoverServers(&found);
        EXPECT_TRUE(found.waitForReport(15000));
        ClientSocket::stopBroadCastClientThread();
        servers = found.servers;
    }
    Socket::broadcastPort = savedPort;
    EXPECT_EQ(joined(servers), "127.0.0.1:5555");
}

TEST(LanDiscovery, AStoppedSearchReportsNothing) {
    const int savedPort = Socket::broadcastPort;
    Socket::broadcastPort = ZorvanTest::freeLoopbackPort(true);
    FoundServers found;
    ClientSocket::discoverServers(&found);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ClientSocket::isBroadCastClientThreadRunning());
    const auto start = std::chrono::steady_clock::now();
    {
        ClientSocket connecting;  // choosing a game ends the search
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(ClientSocket::isBroadCastClientThreadRunning());
    Socket::broadcastPort = savedPort;
    EXPECT_EQ(found.reports, 0);
}

// The two roles of the test below, run in processes of their own.
TEST(LanRole, Announce) {
    if (!inRole("announce")) {
        GTEST_SKIP() << "runs only inside the LAN discovery test";
    }
    ServerSocket server(false);
    server.setBindPort(announcedGamePort);
    server.listen(3);
    std::cout << "ANNOUNCING" << std::endl;
    // Ended by the test once the search has reported.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(LanRole, Listen) {
    if (!inRole("listen")) {
        GTEST_SKIP() << "runs only inside the LAN discovery test";
    }
    // A busy machine may start the announcer late: a few searches in a row.
    std::vector<std::string> servers;
    for (int attempt = 0; attempt < 6 && servers.empty(); ++attempt) {
        FoundServers found;
        ClientSocket::discoverServers(&found);
        ASSERT_TRUE(found.waitForReport(15000));
        ClientSocket::stopBroadCastClientThread();
        servers = found.servers;
    }
    std::cout << "FOUND " << joined(servers) << std::endl;
}

// A host announcing and a player searching, each in its own process, in a
// network namespace of the test's own: with a virtual Ethernet pair the search
// goes over a real broadcast network; where the machine does not allow one,
// over loopback, where the announcer's only target is the local host.
TEST(LanDiscovery, AHostIsFoundByASearchInAnotherProcess) {
    const std::string self = ZorvanTest::ownProgramPath();
    ChildProcess probe({"unshare", "-rn", "true"});
    int probeExit = -1;
    if (!probe.waitForExit(30000, &probeExit) || probeExit != 0) {
        GTEST_SKIP() << "this machine allows no network namespace of the test's own";
    }
    const std::string script =
        "ip link set lo up || exit 3\n"
        "mode=loopback\n"
        "if ip link add zv0 type veth peer name zv1 2>/dev/null; then\n"
        "  ip addr add 10.77.0.1/24 brd + dev zv0 && ip link set zv0 up && ip link set zv1 up && mode=veth\n"
        "fi\n"
        "echo MODE $mode\n"
        "ZORVAN_LAN_ROLE=announce \"$0\" --gtest_filter=LanRole.Announce &\n"
        "announcer=$!\n"
        "ZORVAN_LAN_ROLE=listen \"$0\" --gtest_filter=LanRole.Listen\n"
        "if [ $mode = veth ]; then\n"
        "  python3 -c \"import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); "
        "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(('', 61357)); s.settimeout(30); "
        "d, a = s.recvfrom(65536); print('DATAGRAM', len(d), a[0], d.split(b'\\\\0')[0].decode(), flush=True)\"\n"
        "fi\n"
        "kill $announcer\n"
        "wait\n";
    ChildProcess run({"unshare", "-rn", "sh", "-c", script, self}, true);
    std::string mode;
    ASSERT_TRUE(run.waitForLine("MODE ", mode, 30000)) << run.transcript();
    std::string foundText;
    ASSERT_TRUE(run.waitForLine("FOUND ", foundText, 120000)) << run.transcript();
    std::string line;
    while (run.readLine(line, 30000)) {
    }
    EXPECT_TRUE(run.waitForExit(10000)) << run.transcript();
    std::cout << "LAN discovery ran over " << (mode == "veth" ? "a virtual Ethernet pair" : "loopback") << std::endl;
    RecordProperty("lan_mode", mode);
    if (mode == "veth") {
        EXPECT_EQ(foundText, "10.77.0.1:" + std::to_string(announcedGamePort)) << run.transcript();
        const std::string transcript = run.transcript();
        EXPECT_NE(transcript.find("DATAGRAM 1024 10.77.0.1 "), std::string::npos) << transcript;
        EXPECT_NE(transcript.find(":10.77.0.1:" + std::to_string(announcedGamePort) + "\n"), std::string::npos)
            << transcript;
    } else {
        // Only the host name is announced: the search takes the broadcast port.
        EXPECT_EQ(foundText, "127.0.0.1:" + std::to_string(Socket::broadcastPort)) << run.transcript();
    }
}
