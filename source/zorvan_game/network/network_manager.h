#pragma once

#include <atomic>

namespace Zorvan { namespace Game {

class GameNetworkInterface;

// This machine's part in a network match; the values travel in no message.
enum NetworkRole {
    nrServer = 0,
    nrClient = 1,
    nrIdle = 2
};

// The one network manager of the process. Until the network issue brings the
// game's network interfaces, it knows the role (idle: no network game), which
// the computer players read on their threads, and the interface it is given.
class NetworkManager {
public:
    static NetworkManager &getInstance();

    NetworkRole getNetworkRole() const { return role.load(); }
    void setNetworkRole(NetworkRole value) { role.store(value); }

    // The interface of the running network game, set by whoever runs it (null
    // outside one). With mustExist a missing interface raises
    // talvor_runtime_error. Main thread only.
    GameNetworkInterface *getGameNetworkInterface(bool mustExist = true) const;
    void setGameNetworkInterface(GameNetworkInterface *value) { gameNetworkInterface = value; }

private:
    NetworkManager() = default;
    std::atomic<NetworkRole> role{nrIdle};
    GameNetworkInterface *gameNetworkInterface = nullptr;
};

}}  // namespace Zorvan::Game
