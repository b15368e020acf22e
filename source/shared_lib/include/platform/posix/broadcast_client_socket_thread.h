#pragma once

#include <string>
#include <vector>

#include "platform/common/base_thread.h"
#include "platform/posix/discovered_servers_interface.h"

namespace Shared { namespace Platform {

// One LAN search: listens up to 5 seconds on Socket::broadcastPort for a game
// announcement and reports its sender with the announced port ("address:port"),
// or an empty list. The callback is not called when the search was told to quit.
class BroadCastClientSocketThread : public Shared::PlatformCommon::BaseThread {
public:
    // Bytes of a received datagram that are looked at; longer ones are cut.
    static constexpr int receiveBufferSize = 10024;

    explicit BroadCastClientSocketThread(DiscoveredServersInterface *discoveredServersCB);
    ~BroadCastClientSocketThread() override;

    void execute() override;

    // The server text of one datagram from the sender, or empty when the
    // datagram announces no usable port (outside 1 to 65535). Throws
    // talvor_runtime_error when the port field is no number.
    static std::string serverFromAnnouncement(const std::string &senderAddress, const std::string &text);

private:
    std::vector<std::string> listen();
    // The server a received datagram announces; empty, with the error logged,
    // when its port field is no number.
    std::string serverFromDatagram(const char *senderAddress, const char *text) const;

    DiscoveredServersInterface *discoveredServersCB;
};

}}  // namespace Shared::Platform
