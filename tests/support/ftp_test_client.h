#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace ZorvanTest {

// A raw control connection to an FTP server on loopback, for what the real
// clients never send (pipelined lines, overlong lines, idle sessions). Every
// read is bounded.
class FtpTestClient {
public:
    // serverAddress in host order: any 127.x.y.z reaches a server listening
    // on every address of this machine.
    explicit FtpTestClient(int port, uint32_t serverAddress = INADDR_LOOPBACK) {
        handle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(serverAddress);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected = ::connect(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~FtpTestClient() { ::close(handle); }
    FtpTestClient(const FtpTestClient &) = delete;
    FtpTestClient &operator=(const FtpTestClient &) = delete;

    bool isConnected() const { return connected; }

    void send(const std::string &bytes) { ::send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // The next reply line without CR LF; "" on time-out, "<closed>" when the
    // server closed the connection.
    std::string reply(int timeoutMillis = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
        for (;;) {
            const std::size_t end = pending.find("\r\n");
            if (end != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            pollfd waiting = {handle, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
                return "";
            }
            char buffer[4096];
            const ssize_t count = ::recv(handle, buffer, sizeof(buffer), 0);
            if (count <= 0) {
                return "<closed>";
            }
            pending.append(buffer, static_cast<std::size_t>(count));
        }
    }

    std::string command(const std::string &line) {
        send(line + "\r\n");
        return reply();
    }

private:
    int handle = -1;
    bool connected = false;
    std::string pending;
};

// Waits until a file server started on its own thread serves: a peer is
// greeted (or, untrusted, dropped). A client started before then finds nobody
// listening. False when it never listened within about four seconds.
inline bool waitUntilServing(int port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        FtpTestClient probe(port);
        if (probe.isConnected()) {
            probe.reply(2000);
            return true;
        }
        ::usleep(20000);
    }
    return false;
}

}  // namespace ZorvanTest
