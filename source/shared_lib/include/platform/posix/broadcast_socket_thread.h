#pragma once

#include <string>
#include <vector>

#include "platform/common/base_thread.h"

namespace Shared { namespace Platform {

// Announces a listening game on every local IPv4 network: one 1024-byte UDP
// datagram a second in all, to the broadcast address of each local network (or
// to the local host when there is none), on Socket::broadcastPort. The text is
// "host:address:port" for every local address, as far as 1023 bytes allow.
class BroadCastSocketThread : public Shared::PlatformCommon::BaseThread {
public:
    static constexpr int datagramSize = 1024;

    explicit BroadCastSocketThread(int announcedPort);
    ~BroadCastSocketThread() override;

    void execute() override;
    bool canShutdown(bool deleteSelfIfShutdownDelayed = false) override;
    void setPauseBroadcast(bool value);
    bool getPauseBroadcast();

    // The announcement text of a host: at most datagramSize - 1 bytes.
    static std::string buildAnnouncement(const std::string &hostName, const std::vector<std::string> &addresses,
                                         int port);

private:
    struct Target;
    void announce();
    static std::vector<std::string> broadcastTargets(const std::vector<std::string> &addresses);
    static void openTarget(Target &target);

    Mutex *pauseMutex;
    bool pauseBroadcast = false;
    int announcedPort;
};

}}  // namespace Shared::Platform
