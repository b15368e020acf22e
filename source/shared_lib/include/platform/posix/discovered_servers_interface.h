#pragma once

#include <string>
#include <vector>

namespace Shared { namespace Platform {

// Receives the result of one LAN search, on the listener's thread: texts of the
// form "address:port".
class DiscoveredServersInterface {
public:
    virtual void DiscoveredServers(std::vector<std::string> serverList) = 0;
    virtual ~DiscoveredServersInterface() = default;
};

}}  // namespace Shared::Platform
