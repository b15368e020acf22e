#pragma once

// A TCP port of loopback that is free at this moment, for a host's settings.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZorvanBench {

inline int freeLoopbackPort() {
    const int handle = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (bind(handle, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        getsockname(handle, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(handle);
    return port;
}

}  // namespace ZorvanBench
