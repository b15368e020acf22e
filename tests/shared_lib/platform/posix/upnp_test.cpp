#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "platform/posix/server_socket.h"
#include "platform/posix/upnp_init_interface.h"
#include "platform/posix/upnp_tools.h"
#include "private_network.h"
#include "temp_dir.h"

using Shared::Platform::ServerSocket;
using Shared::Platform::UPNP_Tools;
using Shared::Platform::UPNPInitInterface;
using ZorvanTest::ChildProcess;

namespace {

int64_t millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class StatusRecorder : public UPNPInitInterface {
public:
    void UPNPInitStatus(bool result) override {
        calls++;
        lastResult = result;
    }
    // Atomic, so that a report may arrive on another thread than the one reading the values.
    std::atomic<int> calls{0};
    std::atomic<bool> lastResult{false};
};

// One SOAP action as the stand-in gateway saw it.
struct GatewayCall {
    std::string action;
    std::map<std::string, std::string> args;
};

GatewayCall parseCall(const std::string &line) {
    GatewayCall call;
    std::string::size_type position = line.find(' ');
    call.action = line.substr(0, position);
    while (position != std::string::npos) {
        const std::string::size_type next = line.find(' ', position + 1);
        // position stands on the space before the word. In "A x=1 y=2" it is 1 and next is 5, so
        // the word has 5 - 1 - 1 = 3 characters, "x=1". For the last word next is npos, which
        // takes the rest of the line and then ends the loop.
        const std::string pair = line.substr(position + 1, next == std::string::npos ? std::string::npos : next - position - 1);
        // Only the first equals sign splits the word, so a value may contain more of them. A word
        // without one is passed over.
        const std::string::size_type equals = pair.find('=');
        if (equals != std::string::npos) {
            call.args[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        position = next;
    }
    return call;
}

// Searches go out on loopback only, to the test's own stand-in gateway.
class UPnPTest : public ::testing::Test {
protected:
    void SetUp() override {
        UPNP_Tools::multicastInterface = "127.0.0.1";
        UPNP_Tools::isUPNP = true;
        // Saved before the skip below, because TearDown runs for a skipped test as well and would
        // otherwise write back zeros.
        savedLease = UPNP_Tools::leaseDurationSeconds;
        savedSearch = UPNP_Tools::searchTimeMillis;
        // The searches here go to a stand-in gateway on loopback, and the
        // game socket's search beside them: still, a search of the network.
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    }
    void TearDown() override {
        // Drops the gateway that was found, so the next test does not begin with this one's
        // router.
        UPNP_Tools::freeRouterData();
        UPNP_Tools::multicastInterface.clear();
        UPNP_Tools::leaseDurationSeconds = savedLease;
        UPNP_Tools::searchTimeMillis = savedSearch;
        ServerSocket::externalPort = 61357;
        ServerSocket::ftpServerPort = 61358;
        ServerSocket::maxPlayerCount = -1;
    }

    // Collects the gateway's action lines until the predicate holds.
    bool collectCalls(ChildProcess &gateway, std::vector<GatewayCall> &calls,
                      const std::function<bool(const std::vector<GatewayCall> &)> &done, int timeoutMillis) {
        const auto start = std::chrono::steady_clock::now();
        std::string rest;
        while (!done(calls)) {
            const int remaining = timeoutMillis - static_cast<int>(millisSince(start));
            if (remaining <= 0 || !gateway.waitForLine("CALL ", rest, remaining)) {
                return false;
            }
            calls.push_back(parseCall(rest));
        }
        return true;
    }

    static int countOf(const std::vector<GatewayCall> &calls, const std::string &action) {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&action](const GatewayCall &c) { return c.action == action; }));
    }

    int savedLease = 0;
    int savedSearch = 0;
};

std::string responderScript() { return ZorvanTest::testSourceDir() + "/shared_lib/platform/posix/upnp_responder.py"; }

}  // namespace

TEST_F(UPnPTest, WithoutAGatewayTheSearchEndsWithinItsTimeOut) {
    StatusRecorder recorder;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(UPNP_Tools::upnp_init(&recorder), 0);
    EXPECT_LT(millisSince(start), UPNP_Tools::searchTimeMillis + 4000);
    // The listener hears of a failed search too, and exactly once.
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_FALSE(recorder.lastResult);
    EXPECT_FALSE(UPNP_Tools::gatewayReady);
    EXPECT_FALSE(UPNP_Tools::upnp_add_redirect({61357, 61357}, false)) << "no router, nothing to ask";

    UPNP_Tools::isUPNP = false;
    const auto disabledStart = std::chrono::steady_clock::now();
    EXPECT_EQ(UPNP_Tools::upnp_init(&recorder), 0);
    EXPECT_LT(millisSince(disabledStart), 1000) << "a disabled search sends nothing";
    // A disabled search still reports to its listener, which takes the count from 1 to 2.
    EXPECT_EQ(recorder.calls, 2);
}

TEST_F(UPnPTest, GameSocketForwardsItsPortsWithALeaseRenewsThemAndGivesThemBack) {
    ChildProcess gateway({"python3", responderScript()});
    std::string httpPort;
    ASSERT_TRUE(gateway.waitForLine("READY ", httpPort, 120000)) << gateway.transcript();
    // Time for a slow machine's stand-in to answer each searched type.
    UPNP_Tools::searchTimeMillis = 8000;
    // A lease this short makes the renewal fall within the test. The same number must show up in
    // each request below.
    UPNP_Tools::leaseDurationSeconds = 2;
    ServerSocket::externalPort = 40555;
    ServerSocket::ftpServerPort = 40556;
    ServerSocket::maxPlayerCount = 2;
    std::vector<GatewayCall> calls;
    {
        // The inner block sets the socket's lifetime: leaving it destroys the socket, and that is
        // what brings the deletions awaited after it.
        ServerSocket game(false);
        game.setBindPort(40600);
        game.NETdiscoverUPnPDevices();
        ASSERT_TRUE(collectCalls(gateway, calls, [](const std::vector<GatewayCall> &c) { return countOf(c, "AddPortMapping") >= 4; },
                                 30000))
            << gateway.transcript();
        // The game port is the only one mapped to a different number, from 40555 outside to the
        // bound 40600. Then come the file port 40556 and one port for each of the two players,
        // 40556 + 1 and 40556 + 2, each mapped to itself.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"40555", "40600"}, {"40556", "40556"}, {"40557", "40557"}, {"40558", "40558"}};
        std::vector<std::pair<std::string, std::string>> seen;
        for (const GatewayCall &call : calls) {
            if (call.action != "AddPortMapping") {
                continue;
            }
            seen.emplace_back(call.args.at("NewExternalPort"), call.args.at("NewInternalPort"));
            EXPECT_EQ(call.args.at("NewProtocol"), "TCP");
            EXPECT_EQ(call.args.at("NewInternalClient"), "127.0.0.1");
            EXPECT_EQ(call.args.at("NewLeaseDuration"), "2");
            EXPECT_EQ(call.args.at("NewPortMappingDescription").rfind("Talvor%20-%20", 0), 0u);
        }
        // The order counts here. Collecting stopped at the fourth request, so no renewal can have
        // slipped into the list.
        EXPECT_EQ(seen, expected);
        EXPECT_GE(countOf(calls, "GetExternalIPAddress"), 1);
        EXPECT_TRUE(UPNP_Tools::gatewayReady);

        // Half a lease later every mapping is asked for again.
        ASSERT_TRUE(collectCalls(gateway, calls, [](const std::vector<GatewayCall> &c) { return countOf(c, "AddPortMapping") >= 8; },
                                 20000))
            << gateway.transcript();
        EXPECT_EQ(countOf(calls, "DeletePortMapping"), 0);
    }
    ASSERT_TRUE(collectCalls(gateway, calls, [](const std::vector<GatewayCall> &c) { return countOf(c, "DeletePortMapping") >= 4; },
                             30000))
        << gateway.transcript();
    std::vector<std::string> removed;
    for (const GatewayCall &call : calls) {
        if (call.action == "DeletePortMapping") {
            removed.push_back(call.args.at("NewExternalPort"));
            EXPECT_EQ(call.args.at("NewProtocol"), "TCP");
        }
    }
    // Sorted first, because the order in which the mappings are given back does not matter.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"40555", "40556", "40557", "40558"}));
    EXPECT_TRUE(UPNP_Tools::getForwardedPorts().empty());
}

TEST_F(UPnPTest, AGatewayTakingOnlyPermanentMappingsGetsThem) {
    ChildProcess gateway({"python3", responderScript(), "--permanent-only"});
    std::string httpPort;
    ASSERT_TRUE(gateway.waitForLine("READY ", httpPort, 120000)) << gateway.transcript();
    // Time for a slow machine's stand-in to answer each searched type.
    UPNP_Tools::searchTimeMillis = 8000;
    // This call searches directly and returns 1 when a gateway was found. A null listener is
    // accepted.
    ASSERT_EQ(UPNP_Tools::upnp_init(nullptr), 1);
    EXPECT_TRUE(UPNP_Tools::upnp_add_redirect({40700, 40701}, true));
    std::vector<GatewayCall> calls;
    ASSERT_TRUE(collectCalls(gateway, calls, [](const std::vector<GatewayCall> &c) { return countOf(c, "AddPortMapping") >= 2; },
                             30000))
        << gateway.transcript();
    std::vector<std::string> leases;
    for (const GatewayCall &call : calls) {
        if (call.action == "AddPortMapping") {
            leases.push_back(call.args.at("NewLeaseDuration"));
        }
    }
    // The first request asks for the default lease of 3600 seconds. The gateway turns it down, and
    // the second asks for 0, which in UPnP means a mapping without an end.
    EXPECT_EQ(leases, (std::vector<std::string>{"3600", "0"}));
    EXPECT_EQ(UPNP_Tools::getForwardedPorts(), std::vector<int>{40700});
    // The two ports are given in the opposite order to upnp_add_redirect: there the external port
    // 40700 came first, here it comes second.
    UPNP_Tools::RemoveUPNPPortForward(40701, 40700);
    ASSERT_TRUE(collectCalls(gateway, calls, [](const std::vector<GatewayCall> &c) { return countOf(c, "DeletePortMapping") >= 1; },
                             30000))
        << gateway.transcript();
    EXPECT_EQ(calls.back().args.at("NewExternalPort"), "40700");
    EXPECT_TRUE(UPNP_Tools::getForwardedPorts().empty());
}

// A program that ends with its gateway search still held (the hosting socket
// never ended, the search running or done) ends normally: the search is
// ended at exit, within a bound, and never aborts the program.
TEST(UPnPExitTest, AProgramEndingWithASearchStillHeldExitsNormallyAndSoon) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    for (const bool searching : {false, true}) {
        const auto start = std::chrono::steady_clock::now();
        // The child gets its own copy of the static settings, so changing them there leaves the
        // other tests alone. An abort in it also shows up as a status here instead of ending the
        // test run.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UPNP_Tools::isUPNP = searching;
            UPNP_Tools::searchTimeMillis = 3000;
            // Deliberately not deleted, so the search is still held when the program ends.
            ServerSocket *leftOver = new ServerSocket(false);
            leftOver->NETdiscoverUPnPDevices();
            // 300 ms is far less than the search time of 3000, so an enabled search is still
            // running at this point, while a disabled one has had time to finish.
            usleep(300000);
            // std::exit runs the exit handlers and static destructors, which is where the search
            // has to be ended; _exit would skip them.
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (searching ? "while searching" : "after the search") << ": status " << status
            << (WIFSIGNALED(status) ? " signal " + std::to_string(WTERMSIG(status)) : std::string());
        // The bound is the full search time plus five seconds for a slow machine.
        EXPECT_LT(millisSince(start), 3000 + 5000);
    }
}
