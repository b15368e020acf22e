/*
 * Runs the socket classes against real peers on loopback: a python script started in one of
 * several modes, and a socat echo. Client tests start the peer, learn its port, connect through a
 * shared helper, and then watch what send, receive and peek return and whether the handle stays
 * valid. Server tests turn this round and let the script connect to a ServerSocket. The client
 * side reports trouble through return values and socket state, while bind and accept on a
 * ServerSocket throw with the error text in the message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "platform/posix/client_socket.h"
#include "platform/posix/ip_address.h"
#include "platform/posix/server_socket.h"
#include "platform/posix/socket.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::ClientSocket;
using Shared::Platform::IpAddress;
using Shared::Platform::ServerSocket;
using Shared::Platform::Socket;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::ChildProcess;

namespace {

const std::string localhost = "127.0.0.1";

// The steady clock keeps the time bounds in these tests free of changes to the system time.
int64_t millisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

std::string peerScript() { return ZorvanTest::testSourceDir() + "/shared_lib/platform/posix/tcp_peer.py"; }

// The bytes the python peer sends.
std::string peerMessage() {
    // Byte i is (i * 7 + 3) % 251, so the row starts 3, 10, 17, and i = 36 wraps to 255 - 251 = 4.
    // Since 7 and 251 share no factor, the 100 bytes all differ, and a lost, repeated or swapped
    // byte shows in a comparison. The script must use the same formula.
    std::string message;
    for (int i = 0; i < 100; ++i) {
        message.push_back(static_cast<char>((i * 7 + 3) % 251));
    }
    return message;
}

// A python peer listening on loopback in one of its modes.
struct ListeningPeer {
    // Waits up to two minutes for the script to print its port. If the line does not come, port
    // stays 0, so tests check for that before they connect.
    explicit ListeningPeer(const std::string &mode) : process({"python3", peerScript(), mode}) {
        std::string portText;
        if (process.waitForLine("PORT ", portText, 120000)) {
            port = std::stoi(portText);
        }
    }
    ChildProcess process;
    int port = 0;
};

// Sets the socket non-blocking before it connects. The socket is returned whether or not the
// connection came about, so the caller has to ask isConnected().
std::unique_ptr<ClientSocket> connectTo(int port) {
    auto socket = std::make_unique<ClientSocket>();
    socket->setBlocking(false);
    socket->connect(IpAddress(localhost), port);
    return socket;
}

}  // namespace

TEST(IpAddress, ParsesDottedTextsAsTheNetworkLayerReadsThem) {
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {{"192.168.1", "192.168.1.192"}, {"localhost", "0.0.0.0"}, {"", "0.0.0.0"},
                 {"300.1.2.3", "44.1.2.3"},      {"1.2.3.4.5", "1.2.3.4"},  {"10.0.0.1", "10.0.0.1"}};
    for (const auto &c : cases) {
        EXPECT_EQ(IpAddress(c.text).getString(), c.expected) << c.text;
    }
}

TEST(SocketErrors, TextsCarryTheNumbersTheLogsShow) {
    // The number is handed in by pointer, so the expected text does not depend on which error the
    // last system call left behind.
    const int refused = 10061;
    EXPECT_EQ(Socket::getLastSocketErrorText(&refused), "(Error: 10061 - [: Connection refused (10061)])");
    const int unknown = 12345;
    EXPECT_EQ(Socket::getLastSocketErrorText(&unknown), "(Error: 12345 - [: unknown socket error (12345)])");
    char buffer[16];
    EXPECT_EQ(Shared::Platform::ipNumberToText(0xC0A8000Au, buffer), 12);
    EXPECT_STREQ(buffer, "192.168.0.10");
    Socket socket;
    EXPECT_EQ(socket.getIpAddressAsNumber("192.168.0.10"), 0xC0A8000Au);
    EXPECT_EQ(socket.getIpAddressAsNumber("not an address"), 0xFFFFFFFFu);
}

// A slot's worker waits on a socket's handle without the socket's lock; the
// socket may be closed meanwhile. That is no error to report: nothing is left
// to read.
TEST(SocketErrors, WaitingOnAHandleClosedMeanwhileIsQuietAndFindsNothing) {
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    ::close(ends[0]);
    ::close(ends[1]);
    testing::internal::CaptureStdout();
    const bool hasData = Socket::hasDataToReadWithWait(ends[0], 1000);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(hasData);
    EXPECT_EQ(std::string::npos, printed.find("ERROR SELECTING SOCKET DATA")) << printed;
}

TEST(SocketPeer, ExchangesDataWithAnEchoingSocat) {
    const int port = ZorvanTest::freeLoopbackPort();
    ChildProcess socat({"socat", "-T", "20", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
                        "PIPE"});
    std::unique_ptr<ClientSocket> socket;
    const auto start = std::chrono::steady_clock::now();
    // The test does not wait for a sign that socat is listening, so early tries may be refused. It
    // tries every 50 ms for up to ten seconds, with a new socket each time, because a refused
    // connect leaves the old one without a valid handle.
    do {
        socket = connectTo(port);
        if (socket->isConnected()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (millisSince(start) < 10000);
    ASSERT_TRUE(socket->isConnected());
    const std::string message = "hello over the wire";
    ASSERT_EQ(socket->send(message.data(), static_cast<int>(message.size())), static_cast<int>(message.size()));
    char reply[64] = {};
    ASSERT_EQ(socket->receive(reply, static_cast<int>(message.size()), true), static_cast<int>(message.size()));
    EXPECT_EQ(std::string(reply, message.size()), message);
    EXPECT_TRUE(socket->isConnected());
}

TEST(SocketPeer, ConnectToAPortNobodyListensOnIsRefused) {
    const int port = ZorvanTest::freeLoopbackPort();
    // The refusal does not throw. It shows only in the state of the returned socket, whose handle
    // is already invalid.
    auto socket = connectTo(port);
    EXPECT_FALSE(socket->isConnected());
    EXPECT_FALSE(socket->isHandleValid());
}

TEST(SocketPeer, PeerClosingMidMessageGivesThePartAndClosesTheSocket) {
    ListeningPeer peer("close_mid");
    ASSERT_NE(peer.port, 0) << peer.process.transcript();
    auto socket = connectTo(peer.port);
    ASSERT_TRUE(socket->isConnected());
    std::string line;
    // Waiting for the accept first keeps a slow start of the script from using up the retries
    // inside receive.
    ASSERT_TRUE(peer.process.waitForLine("ACCEPTED", line, 120000));
    char buffer[100] = {};
    // The call asks for 100 bytes and the peer closes after 40. The result is the short count and
    // not an error, so a caller that needs the whole message has to compare the count with the
    // size it asked for.
    EXPECT_EQ(socket->receive(buffer, 100, true), 40);
    EXPECT_EQ(std::string(buffer, 40), peerMessage().substr(0, 40));
    EXPECT_FALSE(socket->isHandleValid());
    // A send on the closed socket gives 0, not a negative number, so a caller testing only for
    // less than zero would miss it.
    EXPECT_EQ(socket->send("x", 1), 0);
}

TEST(SocketPeer, TrickledBytesAreGatheredUntilTheSizeIsMet) {
    ListeningPeer peer("trickle");
    ASSERT_NE(peer.port, 0) << peer.process.transcript();
    auto socket = connectTo(peer.port);
    ASSERT_TRUE(socket->isConnected());
    std::string line;
    ASSERT_TRUE(peer.process.waitForLine("ACCEPTED", line, 120000));
    char buffer[30] = {};
    // With true as the last argument, receive goes on collecting across several arrivals until all
    // 30 bytes are there. A single read could return fewer.
    ASSERT_EQ(socket->receive(buffer, 30, true), 30);
    EXPECT_EQ(std::string(buffer, 30), peerMessage().substr(0, 30));
    EXPECT_TRUE(socket->isConnected());
}

TEST(SocketPeer, SendsToAPeerThatStopsReadingTimeOutAndDisconnect) {
    ListeningPeer peer("no_read");
    ASSERT_NE(peer.port, 0) << peer.process.transcript();
    const int savedSendBuffer = Socket::defaultSendBufferSize;
    // The default is static and shared by all sockets, so it is lowered only around connectTo and
    // put back before any assertion can leave the test. The small buffer makes sends stall after
    // less data.
    Socket::defaultSendBufferSize = 4096;
    auto socket = connectTo(peer.port);
    Socket::defaultSendBufferSize = savedSendBuffer;
    ASSERT_TRUE(socket->isConnected());
    // At most 400 chunks of 64 KiB, 25 MiB in all, are offered. A peer that does not read must
    // stall the sender well before that, which is why reaching 400 counts as a failure.
    const std::string chunk(64 * 1024, 'z');
    int result = 0;
    int chunks = 0;
    const auto start = std::chrono::steady_clock::now();
    while (chunks < 400 && millisSince(start) < 30000) {
        result = socket->send(chunk.data(), static_cast<int>(chunk.size()));
        ++chunks;
        if (result != static_cast<int>(chunk.size())) {
            break;
        }
    }
    EXPECT_LT(result, 0) << "a send cut short is a failure, never a short count";
    EXPECT_FALSE(socket->isHandleValid());
    EXPECT_LT(chunks, 400);
}

TEST(SocketPeer, ReceiveWithoutDataGivesUpAfterItsRetries) {
    ListeningPeer peer("no_read");
    ASSERT_NE(peer.port, 0) << peer.process.transcript();
    auto socket = connectTo(peer.port);
    ASSERT_TRUE(socket->isConnected());
    char probe = 0;
    int error = 0;
    // A peek with nothing to read gives -1 and fills in the error number but keeps the connection.
    // A peek of length 0 gives 0, so neither result means that the peer has gone.
    EXPECT_EQ(socket->peek(&probe, 1, false, &error), -1);
    EXPECT_EQ(error, 10035);
    EXPECT_EQ(socket->peek(&probe, 0, false), 0);
    EXPECT_TRUE(socket->isConnected());
    char buffer[10];
    const auto start = std::chrono::steady_clock::now();
    // Unlike peek, a receive that runs out of retries closes the socket. The retries take about
    // three seconds: the lower bound of 2900 ms proves that it waited, and the upper one leaves
    // room for a slow machine.
    EXPECT_LT(socket->receive(buffer, 10), 0);
    EXPECT_GE(millisSince(start), 2900);
    EXPECT_LT(millisSince(start), 20000);
    EXPECT_FALSE(socket->isHandleValid());
}

TEST(ServerSocketPeer, BlockedAddressIsRefusedAtAccept) {
    ServerSocket server(true);
    server.setBindAddress(localhost);
    server.setBindPort(ZorvanTest::freeLoopbackPort());
    server.listen(5);
    server.setBlocking(false);
    EXPECT_EQ(server.accept(false), nullptr) << "nothing pending";

    // The address is entered twice, yet the single removal further down must leave the list empty,
    // so duplicates may not pile up.
    server.addIPAddressToBlockedList(localhost);
    server.addIPAddressToBlockedList(localhost);
    EXPECT_TRUE(server.hasBlockedIPAddresses());
    EXPECT_TRUE(server.isIPAddressBlocked(localhost));
    {
        ChildProcess peer({"python3", peerScript(), "connect", std::to_string(server.getBindPort())});
        std::string line;
        ASSERT_TRUE(peer.readLine(line, 120000));
        ASSERT_EQ(line, "CONNECTED");
        Socket *accepted = nullptr;
        const auto start = std::chrono::steady_clock::now();
        // The peer has already printed CONNECTED, because the system completes a connection while
        // it is still queued for accept. The block therefore shows only now: accept keeps giving
        // null, and the peer sees its connection closed.
        while (accepted == nullptr && millisSince(start) < 2000) {
            accepted = server.accept(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(accepted, nullptr);
        ASSERT_TRUE(peer.readLine(line, 120000));
        EXPECT_EQ(line, "CLOSED");
    }
    server.removeBlockedIPAddress(localhost);
    EXPECT_FALSE(server.hasBlockedIPAddresses());
    ChildProcess peer({"python3", peerScript(), "connect", std::to_string(server.getBindPort())});
    std::string line;
    ASSERT_TRUE(peer.readLine(line, 120000));
    std::unique_ptr<Socket> accepted;
    const auto start = std::chrono::steady_clock::now();
    while (!accepted && millisSince(start) < 5000) {
        // The accepted socket comes as a raw pointer, and the test takes ownership of it here.
        accepted.reset(server.accept(false));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->getIpAddress(), localhost);
    EXPECT_EQ(accepted->send("hi", 2), 2);
    ASSERT_TRUE(peer.readLine(line, 120000));
    EXPECT_EQ(line, "DATA");
}

TEST(ServerSocketPeer, BindAndAcceptErrorsCarryTheSocketErrorText) {
    ListeningPeer holder("echo");
    ASSERT_NE(holder.port, 0);
    ServerSocket server(true);
    server.setBindAddress(localhost);
    try {
        server.bind(holder.port);
        FAIL() << "bind to a port in use succeeded";
    } catch (const talvor_runtime_error &error) {
        const std::string text = error.what();
        // The message is checked in pieces, since the socket number between them differs from run
        // to run.
        EXPECT_NE(text.find("Error binding socket sock = "), std::string::npos) << text;
        EXPECT_NE(text.find("address [127.0.0.1] port = " + std::to_string(holder.port)), std::string::npos) << text;
        EXPECT_NE(text.find("Address already in use (10048)"), std::string::npos) << text;
    }
    EXPECT_FALSE(server.isPortBound());
    server.listen(0);
    try {
        // An invalid socket makes accept throw, while null is kept for nothing pending or a
        // blocked peer. Only the start of the text is compared, because the error number after it
        // can vary.
        server.accept(true);
        FAIL() << "accept on a closed socket did not throw";
    } catch (const talvor_runtime_error &error) {
        EXPECT_EQ(std::string(error.what()).rfind("socket is invalid! (Error: ", 0), 0u) << error.what();
    }
}
