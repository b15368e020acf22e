#pragma once

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix/socket.h"
#include "platform/posix/upnp_init_interface.h"

namespace Shared { namespace Platform {

class BroadCastSocketThread;

// A TCP socket that binds, listens and accepts. In basic mode (the admin status
// port) it does nothing else; in full mode (the game port, the file transfer)
// listening also announces the game on the LAN, and a discovery may ask the
// internet gateway to forward the game's ports, which are given back when the
// socket goes. Connections from blocked addresses are refused at accept.
class ServerSocket : public Socket, public UPNPInitInterface {
public:
    explicit ServerSocket(bool basicMode = false);
    ~ServerSocket() override;

    void disconnectSocket() override;

    void setBindPort(int port) { boundPort = port; }
    int getBindPort() const { return boundPort; }
    void setBindAddress(const std::string &address) { bindAddress = address; }
    bool isPortBound() const { return portBound; }
    bool isBasicMode() const { return basicMode; }

    // Throws talvor_runtime_error when the address or port cannot be bound.
    void bind(int port);
    // A queue size above 0 listens (binding again when needed), 0 or less closes
    // the listening handle and pauses the LAN announcement.
    void listen(int connectionQueueSize = 5);
    // The next pending connection (owned by the caller), or none: nothing
    // pending, a blocked peer, or an error without throwOnError.
    Socket *accept(bool throwOnError = true);

    void addIPAddressToBlockedList(const std::string &ipAddress);
    bool isIPAddressBlocked(const std::string &ipAddress) const;
    void removeBlockedIPAddress(const std::string &ipAddress);
    bool hasBlockedIPAddresses() const;
    void clearBlockedIPAddressList();

    void startBroadCastThread();
    void stopBroadCastThread();
    bool isBroadCastThreadRunning();

    // Starts a gateway search for this socket on a thread of its own.
    void NETdiscoverUPnPDevices();
    void UPNPInitStatus(bool result) override;
    // The (external, internal) port pairs a found gateway is asked to forward.
    std::vector<std::pair<int, int>> mappingList() const;

    static int externalPort;
    static int ftpServerPort;
    static int maxPlayerCount;

private:
    static void waitForDiscoveryThread();
    static void endDiscoveryAtExit();
    void endUPnPWork();

    bool portBound = false;
    int boundPort = 0;
    std::string bindAddress;
    BroadCastSocketThread *broadCastThread = nullptr;
    std::vector<std::string> blockedIPList;
    mutable Mutex blockedListMutex;
    bool basicMode;
    // External ports this socket had forwarded, given back by its destructor.
    std::vector<int> forwardedPorts;
    Mutex forwardedPortsMutex;

    // The running or finished gateway search, at most one in the process;
    // guarded by the lock of upnpThreadLock().
    static std::thread upnpdiscoverThread;

    friend class UPNP_Tools;
};

}}  // namespace Shared::Platform
