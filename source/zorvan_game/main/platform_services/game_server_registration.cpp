/*
 * Gives NetworkManager a factory that makes a new ServerInterface on each call and passes
 * publishEnabled through to it.
 */
#include "main/platform_services/game_server_registration.h"

#include "network/network_manager.h"
#include "network/server_interface.h"

namespace Zorvan { namespace Game {

void registerGameServerInterface() {
    NetworkManager::setServerInterfaceFactory(
        [](bool publishEnabled) -> GameNetworkInterface * { return new ServerInterface(publishEnabled); });
}

}}  // namespace Zorvan::Game
