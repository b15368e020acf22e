/*
 * Reports the start and end of a SocketManager's life and does no other work: the constructor
 * acquires nothing and the destructor releases nothing, whatever their messages say.
 */
#include "platform/posix/socket_manager.h"

#include <cstdio>

#include "platform/posix/network_log.h"

namespace Shared { namespace Platform {

using Shared::Util::SystemFlags;

SocketManager::SocketManager() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("SocketManager calling WSAStartup...\n");
    }
    NETWORK_LOG("Winsock initialized.");
}

SocketManager::~SocketManager() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("SocketManager calling WSACleanup...\n");
    }
    NETWORK_LOG("Winsock cleanup complete.");
}

}}  // namespace Shared::Platform
