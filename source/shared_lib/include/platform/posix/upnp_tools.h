#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/upnp_init_interface.h"

namespace Shared { namespace Platform {

// Port forwarding on the internet gateway through UPnP (miniupnpc). The router
// found by the last discovery is process-wide. Mappings are asked for with a
// lease where the gateway takes one, renewed while they are kept, and removed
// with upnp_rem_redirect.
class UPNP_Tools {
public:
    // 1 router found, 0 none (or UPnP not allowed), -1 dropped on cancellation.
    static int upnp_init(UPNPInitInterface *callback);
    static bool upnp_add_redirect(const std::pair<int, int> &externalInternal, bool mutexLock = true);
    static void upnp_rem_redirect(int externalPort);
    // Pairs of ports, external first; throws talvor_runtime_error for an odd list.
    static std::vector<int> NETaddRedirects(const std::vector<int> &ports, bool mutexLock = false);
    static void NETremRedirects(int externalPort);
    static void AddUPNPPortForward(int internalPort, int externalPort);
    static void RemoveUPNPPortForward(int internalPort, int externalPort);

    // Forgets the router (its URLs freed) and stops renewing leases.
    static void freeRouterData();
    // External ports currently forwarded by this process.
    static std::vector<int> getForwardedPorts();

    static bool isUPNP;
    // Set by the discovery thread, read by the game's threads.
    static std::atomic<bool> gatewayReady;
    static std::atomic<bool> cancelDiscovery;
    // Settings: the search time, the local address the search is sent from
    // (empty: the system's choice), and the lease asked for, in seconds (0 asks
    // for a permanent mapping).
    static int searchTimeMillis;
    static std::string multicastInterface;
    static int leaseDurationSeconds;
    static std::string mappingDescription;

private:
    static bool addMapping(int externalPort, int internalPort);
    static void startLeaseRenewal();
    static void stopLeaseRenewal();
    static void renewLeases();
};

}}  // namespace Shared::Platform
