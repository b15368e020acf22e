/*
 * Finds a UPnP gateway on the local network, forwards TCP ports through it and keeps those
 * forwards alive. upnp_init must succeed first: it stores the router's control URL, which adding
 * and deleting a mapping both need. Once a mapping with a limited lease is added, a background
 * thread asks for the kept mappings again at half the lease until none are left or the router data
 * is freed. Router data is guarded by dataLock() and the thread's state by a lock of its own; the
 * thread takes them one after the other, never together.
 */
#include "platform/posix/upnp_tools.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/miniwget.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/posix/network_log.h"
#include "platform/posix/server_socket.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Platform {

using Shared::Util::SystemFlags;

// When false, upnp_init skips the search and reports failure to its callback.
bool UPNP_Tools::isUPNP = true;
// Set once a search finds a control URL; AddUPNPPortForward then goes ahead without searching
// again.
std::atomic<bool> UPNP_Tools::gatewayReady{false};
// Polled by upnp_init between its network steps, so a cancel takes effect when the current step
// returns, not in the middle of it.
std::atomic<bool> UPNP_Tools::cancelDiscovery{false};
// Total for the whole search: 5000 gives each of the 4 device types 1250 ms. A type gets at least
// 100 ms, so totals below 400 are exceeded.
int UPNP_Tools::searchTimeMillis = 5000;
// Empty leaves the choice of interface to the library.
std::string UPNP_Tools::multicastInterface;
// Zero or less asks the gateway for a permanent mapping.
int UPNP_Tools::leaseDurationSeconds = 3600;
std::string UPNP_Tools::mappingDescription = "Talvor - https://zorvan.example.org";

namespace {

// The device types the library's search asks for one after the other: the
// gateway device, its IP and PPP connection services and any root device.
const int searchedDeviceTypes = 4;

// UPnP error of a gateway that takes permanent mappings only.
const int onlyPermanentLeasesSupported = 725;

// The router found by the last discovery and the mappings this process holds
// on it, all under dataLock().
struct RouterData {
    // Its strings are allocated by GetUPNPUrls and owned here; urlsValid tells whether they still
    // have to be freed.
    UPNPUrls urls{};
    IGDdatas data{};
    // Room for the longest dotted IPv4 address, 15 characters, and its terminator.
    char lanAddress[16] = {};
    bool urlsValid = false;
    // (external, internal) pairs currently forwarded, renewed while kept.
    std::vector<std::pair<int, int>> mappings;
    // Longest lease granted since the data was last reset. Zero means there is nothing to renew:
    // no mapping was added or all are permanent.
    int leaseInUse = 0;
};

RouterData &router() {
    static RouterData data;
    return data;
}

std::recursive_mutex &dataLock() {
    static std::recursive_mutex lock;
    return lock;
}

struct LeaseRenewal {
    // A process that ends with mappings still kept stops renewing them here.
    ~LeaseRenewal() {
        {
            // The flag changes under the lock so that the thread can't test it, miss the change
            // and then sleep through the wake-up.
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

LeaseRenewal &renewal() {
    static LeaseRenewal state;
    return state;
}

void verbosePrint(const char *text) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("%s\n", text);
    }
}

// The caller holds dataLock(). Zeroing after the free makes hasControlUrl answer false until the
// next successful search. The list of mappings is left to the caller.
void freeUrlsLocked(RouterData &data) {
    if (data.urlsValid) {
        FreeUPNPUrls(&data.urls);
        data.urlsValid = false;
    }
    std::memset(&data.urls, 0, sizeof(data.urls));
    std::memset(&data.data, 0, sizeof(data.data));
    std::memset(data.lanAddress, 0, sizeof(data.lanAddress));
    data.leaseInUse = 0;
}

bool hasControlUrl(const RouterData &data) {
    return data.urls.controlURL != nullptr && data.urls.controlURL[0] != '\0';
}

// Prefers the first device that calls itself an internet gateway or gives no type, and otherwise
// takes the head of the list. The result is null only for an empty list and points into that list,
// so it must not be used after the list is freed.
const UPNPDev *chooseDevice(const UPNPDev *devices) {
    for (const UPNPDev *device = devices; device != nullptr; device = device->pNext) {
        if (device->st == nullptr || std::strstr(device->st, "InternetGatewayDevice") != nullptr) {
            return device;
        }
    }
    return devices;
}

}  // namespace

// Returns 1 when a gateway is ready, 0 when there is none and -1 when cancelled; a cancelled
// search doesn't call the callback. dataLock() is held during the whole search, so other users of
// the router data wait until it ends.
int UPNP_Tools::upnp_init(UPNPInitInterface *callback) {
    std::unique_lock<std::recursive_mutex> lock(dataLock());
    RouterData &data = router();
    // Earlier mappings are only forgotten here; no delete request goes to the gateway.
    data.mappings.clear();
    freeUrlsLocked(data);
    NETWORK_LOG("isUPNP = %d callback = %p", isUPNP, static_cast<void *>(callback));
    if (isUPNP) {
        NETWORK_LOG("Searching for UPnP devices for automatic port forwarding...");
        verbosePrint("Searching for UPnP devices for automatic port forwarding...");
        int upnpError = 0;
        // The library asks for each of its device types in turn, waiting the
        // given time for each: the search time is shared among them so that
        // the whole search stays within it.
        const int perTypeMillis = std::max(100, searchTimeMillis / searchedDeviceTypes);
        UPNPDev *devices = upnpDiscover(perTypeMillis, multicastInterface.empty() ? nullptr : multicastInterface.c_str(),
                                        nullptr, 0, 0, 2, &upnpError);
        NETWORK_LOG("UPnP discover returned upnp_error = %d.", upnpError);
        NETWORK_LOG("UPnP device search finished devlist = %p.", static_cast<void *>(devices));
        if (cancelDiscovery) {
            freeUPNPDevlist(devices);
            return -1;
        }
        if (devices == nullptr) {
            NETWORK_LOG("No UPnP devices found.");
            verbosePrint("No UPnP devices found.");
        } else {
            for (const UPNPDev *device = devices; device != nullptr; device = device->pNext) {
                NETWORK_LOG("UPnP discover deviceList [%s].", device->st != nullptr ? device->st : "null");
            }
            const UPNPDev *chosen = chooseDevice(devices);
            NETWORK_LOG("UPnP device found: %s %s", chosen->descURL, chosen->st);
            int descriptionSize = 0;
            int statusCode = 0;
            // Besides fetching the description, this fills in the local address that reached the
            // device. addMapping later names it as the target of the forwards.
            char *description = static_cast<char *>(miniwget_getaddr(
                chosen->descURL, &descriptionSize, data.lanAddress, sizeof(data.lanAddress), 0, &statusCode));
            NETWORK_LOG("LAN address: %s", data.lanAddress);
            if (description != nullptr) {
                parserootdesc(description, descriptionSize, &data.data);
                std::free(description);
                GetUPNPUrls(&data.urls, &data.data, chosen->descURL, 0);
                data.urlsValid = true;
            }
            // Freed only now because chosen points into the list and its descURL was needed for
            // building the URLs.
            freeUPNPDevlist(devices);
            if (cancelDiscovery) {
                return -1;
            }
            if (hasControlUrl(data)) {
                char externalAddress[40] = {};
                // The external address is only logged, so a failed query doesn't fail the search.
                UPNP_GetExternalIPAddress(data.urls.controlURL, data.data.first.servicetype, externalAddress);
                NETWORK_LOG("UPnP device found at: [%s] callback [%p]", externalAddress, static_cast<void *>(callback));
                gatewayReady = true;
                // Released before the callback, so that its code doesn't run with the router data
                // locked.
                lock.unlock();
                if (callback != nullptr) {
                    callback->UPNPInitStatus(true);
                }
                return 1;
            }
            lock.unlock();
            if (callback != nullptr) {
                callback->UPNPInitStatus(false);
            }
            return 0;
        }
    } else {
        NETWORK_LOG("UPnP detection routine disabled by user.");
    }
    if (cancelDiscovery) {
        return -1;
    }
    lock.unlock();
    if (callback != nullptr) {
        callback->UPNPInitStatus(false);
    }
    return 0;
}

// The caller holds dataLock() and has checked hasControlUrl. It doesn't touch the list of
// mappings, so renewLeases can call it while walking that list.
bool UPNP_Tools::addMapping(int externalPort, int internalPort) {
    RouterData &data = router();
    char externalAddress[40] = {};
    UPNP_GetExternalIPAddress(data.urls.controlURL, data.data.first.servicetype, externalAddress);
    const std::string externalText = std::to_string(externalPort);
    const std::string internalText = std::to_string(internalPort);
    int lease = std::max(0, leaseDurationSeconds);
    int result = UPNP_AddPortMapping(data.urls.controlURL, data.data.first.servicetype, externalText.c_str(),
                                     internalText.c_str(), data.lanAddress, mappingDescription.c_str(), "TCP",
                                     nullptr, std::to_string(lease).c_str());
    // With a lease of 3600, a gateway answering 725 is asked once more with 0; a request that
    // already had 0 is not repeated.
    if (result == onlyPermanentLeasesSupported && lease != 0) {
        lease = 0;
        result = UPNP_AddPortMapping(data.urls.controlURL, data.data.first.servicetype, externalText.c_str(),
                                     internalText.c_str(), data.lanAddress, mappingDescription.c_str(), "TCP",
                                     nullptr, "0");
    }
    if (result != 0) {
        NETWORK_LOG("AddPortMapping(%s, %s, %s) failed", externalText.c_str(), internalText.c_str(),
                    data.lanAddress);
        return false;
    }
    data.leaseInUse = std::max(data.leaseInUse, lease);
    return true;
}

// The pair is external port first, then internal. Returns false when no gateway is known or the
// gateway refuses.
bool UPNP_Tools::upnp_add_redirect(const std::pair<int, int> &externalInternal, bool mutexLock) {
    NETWORK_LOG("upnp_add_redir(%d : %d)", externalInternal.first, externalInternal.second);
    if (mutexLock) {
        // The caller may run while a search is under way: it is cancelled first.
        ServerSocket::waitForDiscoveryThread();
    }
    bool added = false;
    bool leased = false;
    {
        std::lock_guard<std::recursive_mutex> lock(dataLock());
        RouterData &data = router();
        if (!hasControlUrl(data)) {
            return false;
        }
        added = addMapping(externalInternal.first, externalInternal.second);
        if (added) {
            auto &mappings = data.mappings;
            // Adding the same pair again refreshes it on the gateway but keeps one entry, so it is
            // renewed once per round.
            if (std::find(mappings.begin(), mappings.end(), externalInternal) == mappings.end()) {
                mappings.push_back(externalInternal);
            }
            leased = data.leaseInUse > 0;
        }
    }
    if (leased) {
        startLeaseRenewal();
    }
    return added;
}

void UPNP_Tools::upnp_rem_redirect(int externalPort) {
    NETWORK_LOG("upnp_rem_redir(%d)", externalPort);
    ServerSocket::waitForDiscoveryThread();
    bool noneLeft;
    {
        std::lock_guard<std::recursive_mutex> lock(dataLock());
        RouterData &data = router();
        if (hasControlUrl(data)) {
            const std::string portText = std::to_string(externalPort);
            const int result = UPNP_DeletePortMapping(data.urls.controlURL, data.data.first.servicetype,
                                                      portText.c_str(), "TCP", nullptr);
            if (SystemFlags::VERBOSE_MODE_ENABLED) {
                std::printf("#1 DEBUGGING urls.controlURL [%s]\n", data.urls.controlURL);
                std::printf("#1 DEBUGGING data.first.servicetype [%s]\n", data.data.first.servicetype);
                std::printf("#2 DEBUGGING urls.controlURL [%s]\n", data.urls.controlURL);
                std::printf("result = %d\n", result);
            }
        }
        // The entry goes even if the gateway refused the delete or none is known; otherwise the
        // next renewal would ask for the port again.
        auto &mappings = data.mappings;
        mappings.erase(std::remove_if(mappings.begin(), mappings.end(),
                                      [externalPort](const std::pair<int, int> &m) { return m.first == externalPort; }),
                       mappings.end());
        noneLeft = mappings.empty();
    }
    // Stopping joins the renewal thread, which may be waiting for dataLock(), so it must happen
    // after that lock is released.
    if (noneLeft) {
        stopLeaseRenewal();
    }
}

// Takes a flat list of external and internal ports in turn: {8000, 9000, 8001, 9001} forwards 8000
// to 9000 and 8001 to 9001. Returns the external ports that succeeded; one failure doesn't stop
// the rest.
std::vector<int> UPNP_Tools::NETaddRedirects(const std::vector<int> &ports, bool mutexLock) {
    if (ports.size() % 2 != 0) {
        throw talvor_runtime_error("UPNPPortForwardList.size() MUST BE divisable by 2");
    }
    std::vector<int> added;
    for (std::size_t i = 0; i < ports.size(); i += 2) {
        if (upnp_add_redirect(std::make_pair(ports[i], ports[i + 1]), mutexLock)) {
            added.push_back(ports[i]);
        }
    }
    return added;
}

void UPNP_Tools::NETremRedirects(int externalPort) { upnp_rem_redirect(externalPort); }

void UPNP_Tools::AddUPNPPortForward(int internalPort, int externalPort) {
    NETWORK_LOG("internalPort = %d, externalPort = %d", internalPort, externalPort);
    bool addPorts = gatewayReady;
    if (!addPorts) {
        addPorts = upnp_init(nullptr) != 0;
    }
    NETWORK_LOG("internalPort = %d, externalPort = %d, addPorts = %d", internalPort, externalPort, addPorts);
    if (addPorts) {
        // The order turns round here: this method takes the internal port first, the pair holds
        // the external one first.
        upnp_add_redirect(std::make_pair(externalPort, internalPort), true);
    }
}

void UPNP_Tools::RemoveUPNPPortForward(int /*internalPort*/, int externalPort) { upnp_rem_redirect(externalPort); }

void UPNP_Tools::freeRouterData() {
    // Must come before taking dataLock(): joining a thread that waits for a lock held here would
    // never end.
    stopLeaseRenewal();
    std::lock_guard<std::recursive_mutex> lock(dataLock());
    freeUrlsLocked(router());
    router().mappings.clear();
}

std::vector<int> UPNP_Tools::getForwardedPorts() {
    std::lock_guard<std::recursive_mutex> lock(dataLock());
    std::vector<int> ports;
    for (const auto &mapping : router().mappings) {
        ports.push_back(mapping.first);
    }
    return ports;
}

void UPNP_Tools::startLeaseRenewal() {
    LeaseRenewal &state = renewal();
    std::lock_guard<std::mutex> lock(state.lock);
    // A joinable thread is already renewing the whole list, so one thread serves all mappings.
    if (state.thread.joinable()) {
        return;
    }
    state.stop = false;
    state.thread = std::thread(renewLeases);
}

void UPNP_Tools::stopLeaseRenewal() {
    LeaseRenewal &state = renewal();
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        // The renewal thread can't join itself, so a call from that thread does nothing.
        if (!state.thread.joinable() || state.thread.get_id() == std::this_thread::get_id()) {
            return;
        }
        state.stop = true;
        // Moved out under the lock, so a second caller finds nothing to join, and joined after it,
        // because the thread needs the lock to see the flag and leave.
        finished = std::move(state.thread);
    }
    state.wake.notify_all();
    finished.join();
}

// Asks the gateway again for every kept mapping at half its lease, so that a
// running game keeps its ports and an ended or crashed one loses them soon.
void UPNP_Tools::renewLeases() {
    pthread_setname_np(pthread_self(), "upnpLeaseRenew");
    LeaseRenewal &state = renewal();
    std::unique_lock<std::mutex> lock(state.lock);
    while (!state.stop) {
        // At least 1, which makes the shortest wait 500 ms and keeps the loop from spinning; 3600
        // gives 1800 seconds.
        const int lease = std::max(1, leaseDurationSeconds);
        const auto interval = std::chrono::milliseconds(lease * 1000 / 2);
        // True only when stop is set; a timeout gives false and goes on to a renewal.
        if (state.wake.wait_for(lock, interval, [&state]() { return state.stop; })) {
            break;
        }
        // Dropped during the network requests so that starting or stopping need not wait for them
        // just to take the lock.
        lock.unlock();
        {
            std::lock_guard<std::recursive_mutex> dataGuard(dataLock());
            RouterData &data = router();
            if (hasControlUrl(data)) {
                for (const auto &mapping : data.mappings) {
                    // The result is not used: a mapping that fails stays in the list and is tried
                    // again next round.
                    addMapping(mapping.first, mapping.second);
                }
            }
        }
        lock.lock();
    }
}

}}  // namespace Shared::Platform
