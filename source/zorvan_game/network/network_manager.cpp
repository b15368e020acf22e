#include "network/network_manager.h"

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

NetworkManager &NetworkManager::getInstance() {
    static NetworkManager instance;
    return instance;
}

GameNetworkInterface *NetworkManager::getGameNetworkInterface(bool mustExist) const {
    if (gameNetworkInterface == nullptr && mustExist) {
        throw Shared::Platform::talvor_runtime_error("No game network interface");
    }
    return gameNetworkInterface;
}

}}  // namespace Zorvan::Game
