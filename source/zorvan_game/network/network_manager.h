#pragma once

#include <atomic>

namespace Zorvan { namespace Game {

// This machine's part in a network match; the values travel in no message.
enum NetworkRole {
    nrServer = 0,
    nrClient = 1,
    nrIdle = 2
};

// The one network manager of the process. Until the network issue brings the
// game's network interfaces, it only knows the role (idle: no network game);
// the computer players read it on their threads.
class NetworkManager {
public:
    static NetworkManager &getInstance();

    NetworkRole getNetworkRole() const { return role.load(); }
    void setNetworkRole(NetworkRole value) { role.store(value); }

private:
    NetworkManager() = default;
    std::atomic<NetworkRole> role{nrIdle};
};

}}  // namespace Zorvan::Game
