#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "child_process.h"
#include "loopback_pair.h"
#include "network/network_message.h"
#include "platform/posix/socket.h"

namespace ZorvanTest {

// The host's end of a game connection for client tests: a listener on a free
// port of 127.0.0.1 and the one connection it accepted, over which the test
// speaks the host's side of the protocol message by message.
class TestHost {
public:
    // backlog 0 with the queue filled makes a host that never answers a connect.
    explicit TestHost(int backlog = 4) : listener(listenOnLoopback(backlog, port)) {}
    ~TestHost() { ::close(listener); }
    TestHost(const TestHost &) = delete;
    TestHost &operator=(const TestHost &) = delete;

    bool accept(int timeoutMillis = 5000) {
        pollfd entry{listener, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMillis) != 1) {
            return false;
        }
        const int handle = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle < 0) {
            return false;
        }
        connection = std::make_unique<Shared::Platform::Socket>(handle);
        connection->setBlocking(false);
        return true;
    }

    void send(Zorvan::Game::NetworkMessage &message) { message.send(connection.get()); }
    bool hasData(int waitMillis) { return connection->hasDataToReadWithWait(waitMillis * 1000); }
    // The next message from the client, null when none came within 3 seconds.
    std::unique_ptr<Zorvan::Game::NetworkMessage> read() { return readMessage(connection.get()); }
    template <typename Message>
    std::unique_ptr<Message> readAs() {
        std::unique_ptr<Zorvan::Game::NetworkMessage> message = read();
        Message *typed = dynamic_cast<Message *>(message.get());
        if (typed == nullptr) {
            return nullptr;
        }
        message.release();
        return std::unique_ptr<Message>(typed);
    }

    int port = 0;
    int listener = -1;
    std::unique_ptr<Shared::Platform::Socket> connection;
};

}  // namespace ZorvanTest
