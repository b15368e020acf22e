/*
 * Announces this server over UDP until the thread is told to quit. The body calls announce(),
 * which reads the local addresses once, derives the broadcast targets from them, opens a socket
 * for each and builds a single datagram that is sent unchanged from then on. Its loop takes the
 * targets in turn, sends at most once per clock second and closes the sockets on the way out.
 * Other threads can suspend sending through the pause flag, which is guarded by its own mutex,
 * while the quit status ends the loop.
 */
#include "platform/posix/broadcast_socket_thread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>

#include "platform/common/chrono.h"
#include "platform/posix/network_log.h"
#include "platform/posix/socket.h"

namespace Shared { namespace Platform {

using Shared::PlatformCommon::ThreadRunningGuard;
using Shared::PlatformCommon::ThreadTaskGuard;
using Shared::PlatformCommon::sleepMillis;

namespace {

// Limits how many local addresses are looked at, not how many distinct targets result.
const std::size_t maxTargets = 10;
const unsigned int targetPauseMillis = 100;
const char *const anyTarget = "*";

}  // namespace

// One destination with its socket. It has no destructor, so copies made as the vector grows do not
// close the handle; announce() closes it at the end.
struct BroadCastSocketThread::Target {
    std::string text;
    sockaddr_in address{};
    // A negative value marks a target whose socket could not be opened; the send and close loops
    // skip it.
    int handle = -1;
};

BroadCastSocketThread::BroadCastSocketThread(int announcedPort)
    : pauseMutex(new Mutex(CODE_AT_LINE)), announcedPort(announcedPort) {
    setThreadName("BroadCastSocketThread");
}

BroadCastSocketThread::~BroadCastSocketThread() {
    // Must come before the mutex is deleted, because the running loop locks it through
    // getPauseBroadcast().
    endBodyBeforeDestruction();
    delete pauseMutex;
}

bool BroadCastSocketThread::canShutdown(bool deleteSelfIfShutdownDelayed) {
    return canShutdownWhenIdle(deleteSelfIfShutdownDelayed);
}

void BroadCastSocketThread::setPauseBroadcast(bool value) {
    MutexLocker locker(pauseMutex, CODE_AT_LINE);
    pauseBroadcast = value;
}

bool BroadCastSocketThread::getPauseBroadcast() {
    MutexLocker locker(pauseMutex, CODE_AT_LINE);
    return pauseBroadcast;
}

// Joins the host name with one ":address:port" group per address. Host "h" with addresses a and b
// and port 61000 gives "h:a:61000:b:61000". Without addresses the text is the host name alone.
std::string BroadCastSocketThread::buildAnnouncement(const std::string &hostName,
                                                     const std::vector<std::string> &addresses, int port) {
    // Built apart from the datagram and cut to fit it, zero included.
    std::string text = hostName;
    for (const std::string &address : addresses) {
        text += ":" + address + ":" + std::to_string(port);
    }
    // Shortening drops characters from the end, so the last groups may be lost or cut in the
    // middle while the host name and first group are kept longest.
    if (text.size() > static_cast<std::size_t>(datagramSize - 1)) {
        text.resize(datagramSize - 1);
    }
    return text;
}

// Returns the distinct broadcast addresses of the local interfaces, or the single marker "*" when
// there are no local addresses. If every lookup gives an empty string, the list is empty and
// announce() merely idles until it is told to quit.
std::vector<std::string> BroadCastSocketThread::broadcastTargets(const std::vector<std::string> &addresses) {
    std::vector<std::string> targets;
    if (addresses.empty()) {
        NETWORK_LOG("NO Addresses found for broadCastAddress using INADDR_ANY");
        targets.push_back(anyTarget);
        return targets;
    }
    for (std::size_t i = 0; i < addresses.size() && i < maxTargets; ++i) {
        const std::string broadcast = Socket::getBroadcastAddressForInterface(addresses[i]);
        NETWORK_LOG("idx = %d broadCastAddress [%s]", static_cast<int>(i), broadcast.c_str());
        // Two local addresses in the same subnet share a broadcast address; a second entry would
        // only take up another turn in the send loop.
        if (!broadcast.empty() && std::find(targets.begin(), targets.end(), broadcast) == targets.end()) {
            targets.push_back(broadcast);
        }
    }
    return targets;
}

// Fills in the address and opens the socket. A failure is logged rather than thrown, so the
// remaining targets can still be used.
void BroadCastSocketThread::openTarget(Target &target) {
    target.address.sin_family = AF_INET;
    target.address.sin_port = htons(static_cast<uint16_t>(Socket::broadcastPort));
    if (target.text == anyTarget) {
        target.address.sin_addr.s_addr = htonl(INADDR_ANY);
        NETWORK_LOG("UDP Socket broadcast using INADDR_ANY");
    } else {
        // inet_addr already returns network byte order, hence no htonl as in the branch above.
        target.address.sin_addr.s_addr = ::inet_addr(target.text.c_str());
        NETWORK_LOG("UDP Socket broadcast using IP [%s]", target.text.c_str());
    }
    target.handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (target.handle >= 0) {
        int enable = 1;
        // The system refuses sends to a broadcast address on a socket without this option.
        if (::setsockopt(target.handle, SOL_SOCKET, SO_BROADCAST, &enable, sizeof(enable)) < 0) {
            NETWORK_LOG("Could not set socket to broadcast [%s]: %s", target.text.c_str(),
                        Socket::getLastSocketErrorText().c_str());
        }
    } else {
        NETWORK_LOG("Unable to allocate broadcast socket [%s]: %s", target.text.c_str(),
                    Socket::getLastSocketErrorText().c_str());
    }
    NETWORK_LOG("setting up broadcast on address [%s]", target.text.c_str());
}

void BroadCastSocketThread::execute() {
    setRunningStatus(true);
    ThreadRunningGuard runningGuard(this);
    setExecutingTask(true);
    // Declared after the running guard and therefore destroyed before it, so the task guard is
    // released while the running guard is still held.
    ThreadTaskGuard taskGuard(this);
    NETWORK_LOG("Broadcast thread is running");
    announce();
    NETWORK_LOG("In [%s::%s Line: %d] Broadcast thread is exiting", __FILE_NAME__, __FUNCTION__, __LINE__);
}

void BroadCastSocketThread::announce() {
    const std::vector<std::string> addresses = Socket::getLocalIPAddressList();
    std::vector<Target> targets;
    for (const std::string &text : broadcastTargets(addresses)) {
        targets.emplace_back();
        targets.back().text = text;
        openTarget(targets.back());
    }
    char datagram[datagramSize];
    const std::string text = buildAnnouncement(Socket::getHostName(), addresses, announcedPort);
    // The whole array is sent, not just the text, so the unused rest is zeroed. The text is at
    // most datagramSize - 1 long, which leaves a terminating zero for the logging too.
    std::memset(datagram, 0, sizeof(datagram));
    std::memcpy(datagram, text.data(), text.size());

    // One datagram a second in all, on whichever target's turn comes first.
    time_t lastSent = 0;
    while (!getQuitStatus()) {
        bool anyOpen = false;
        for (Target &target : targets) {
            if (getQuitStatus()) {
                break;
            }
            if (target.handle < 0) {
                continue;
            }
            anyOpen = true;
            try {
                const time_t now = std::time(nullptr);
                // lastSent is shared by all targets and starts at 0, so the first open target
                // sends at once. With three targets and 100 ms per turn, a pass takes about 300 ms
                // and most turns send nothing.
                if (now - lastSent >= 1 && !getQuitStatus()) {
                    // Updated before the pause check, so a paused second is used up and not made
                    // up for later.
                    lastSent = now;
                    if (!getPauseBroadcast()) {
                        NETWORK_LOG("Server is sending broadcast data [%s]", datagram);
                        const ssize_t sent =
                            ::sendto(target.handle, datagram, sizeof(datagram), 0,
                                     reinterpret_cast<const sockaddr *>(&target.address), sizeof(target.address));
                        if (sent == datagramSize) {
                            NETWORK_LOG("Broadcasting on port [%d] the message: [%s]", Socket::broadcastPort,
                                        datagram);
                        } else {
                            NETWORK_LOG("Sendto error: %s", Socket::getLastSocketErrorText().c_str());
                        }
                    }
                }
                if (getQuitStatus()) {
                    break;
                }
                // Sleeps after each open target, sent or not, to pace the loop.
                sleepMillis(targetPauseMillis);
            } catch (const std::exception &ex) {
                logThreadError(__FILE_NAME__, __FUNCTION__, __LINE__, ex.what());
                // An exception ends the announcing for all targets; the flag stops both loops and
                // the sockets are still closed below.
                setQuitStatus(true);
            }
        }
        // With no usable target the pass has no pause of its own.
        if (!anyOpen && !getQuitStatus()) {
            sleepMillis(targetPauseMillis);
        }
    }
    for (Target &target : targets) {
        if (target.handle >= 0) {
            ::close(target.handle);
        }
    }
}

}}  // namespace Shared::Platform
