#pragma once

namespace Shared { namespace Platform {

// Brackets the use of sockets in the process. POSIX needs no socket library to
// be started, so it only logs; its place in start-up stays the same on every
// platform.
class SocketManager {
public:
    SocketManager();
    ~SocketManager();
    SocketManager(const SocketManager &) = delete;
    SocketManager &operator=(const SocketManager &) = delete;
};

}}  // namespace Shared::Platform
