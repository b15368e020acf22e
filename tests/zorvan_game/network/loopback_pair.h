#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "network/network_message.h"
#include "network/network_message_factory.h"
#include "platform/posix/socket.h"

namespace ZorvanTest {

// Two ends of one TCP connection on 127.0.0.1, both non-blocking as the game
// uses them: what one end sends, the other receives.
struct LoopbackPair {
    LoopbackPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
        const int server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        a = std::make_unique<Shared::Platform::Socket>(client);
        b = std::make_unique<Shared::Platform::Socket>(server);
        a->setBlocking(false);
        b->setBlocking(false);
    }

    // Exactly count bytes that reached b (fewer when the time ran out).
    std::string receive(std::size_t count) {
        std::string bytes(count, '\0');
        const int got = count == 0 ? 0 : b->receive(&bytes[0], static_cast<int>(count), true);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

    // Whether anything more than what was read so far arrived at b.
    bool moreWaiting() { return b->getDataToRead() > 0; }

    void sendRaw(const std::string &bytes) { a->send(bytes.data(), static_cast<int>(bytes.size())); }

    std::unique_ptr<Shared::Platform::Socket> a;
    std::unique_ptr<Shared::Platform::Socket> b;
};

// Reads one message as a receiver does: the type byte, then the body by the
// class the byte names. Null when the body did not arrive.
inline std::unique_ptr<Zorvan::Game::NetworkMessage> readMessage(Shared::Platform::Socket *socket) {
    int8_t type = 0;
    if (socket->receive(&type, 1, true) != 1) {
        return nullptr;
    }
    std::unique_ptr<Zorvan::Game::NetworkMessage> message = Zorvan::Game::createEmptyNetworkMessage(type);
    if (!message->receive(socket, static_cast<Zorvan::Game::NetworkMessageType>(type))) {
        return nullptr;
    }
    return message;
}

// Switches the process to one encoding for a scope.
struct WireForm {
    explicit WireForm(bool packed) : before(Zorvan::Game::NetworkMessage::useRawStructWireForm()) {
        Zorvan::Game::NetworkMessage::setRawStructWireForm(!packed);
    }
    ~WireForm() { Zorvan::Game::NetworkMessage::setRawStructWireForm(before); }
    bool before;
};

}  // namespace ZorvanTest
