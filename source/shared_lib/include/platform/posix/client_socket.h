#pragma once

#include "platform/posix/discovered_servers_interface.h"
#include "platform/posix/ip_address.h"
#include "platform/posix/socket.h"

namespace Shared { namespace Platform {

class BroadCastClientSocketThread;

// A TCP socket that connects out. Making or destroying one ends a LAN search in
// progress: a connection means the player has chosen.
class ClientSocket : public Socket {
public:
    ClientSocket();
    ~ClientSocket() override;

    // Never throws; the caller asks isConnected afterwards. A connection still
    // in progress is waited for up to 10 seconds.
    void connect(const IpAddress &ip, int port);

    static void discoverServers(DiscoveredServersInterface *cb);
    static void startBroadCastClientThread(DiscoveredServersInterface *cb);
    static void stopBroadCastClientThread();
    static bool isBroadCastClientThreadRunning();

private:
    static BroadCastClientSocketThread *broadCastClientThread;
};

}}  // namespace Shared::Platform
