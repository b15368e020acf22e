#include "network/network_manager.h"

namespace Zorvan { namespace Game {

NetworkManager &NetworkManager::getInstance() {
    static NetworkManager instance;
    return instance;
}

}}  // namespace Zorvan::Game
