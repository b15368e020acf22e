#include "network/network_manager.h"

#include "network/client_interface.h"
#include "network/game_network_interface.h"
#include "network/network_message.h"
#include "network/server_interface.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

NetworkManager::ServerInterfaceFactory &serverInterfaceFactory() {
    static NetworkManager::ServerInterfaceFactory factory;
    return factory;
}

}  // namespace

NetworkManager &NetworkManager::getInstance() {
    static NetworkManager instance;
    return instance;
}

NetworkManager::~NetworkManager() { end(); }

void NetworkManager::setServerInterfaceFactory(ServerInterfaceFactory factory) {
    serverInterfaceFactory() = std::move(factory);
}

void NetworkManager::init(NetworkRole role, bool publishEnabled) {
    NetworkMessage::resetPacketStats();
    GameNetworkInterface *created = nullptr;
    if (role == nrServer) {
        if (!serverInterfaceFactory()) {
            throw talvor_runtime_error("The host's network interface is not available");
        }
        created = serverInterfaceFactory()(publishEnabled);
    } else if (role == nrClient) {
        created = new ClientInterface();
    }
    // Only now that the interface exists: a failed construction above keeps
    // the old role, never a role without its interface.
    if (created != nullptr) {
        gameNetworkInterface = created;
    }
    networkRole.store(role);
}

void NetworkManager::end() {
    delete gameNetworkInterface;
    gameNetworkInterface = nullptr;
    networkRole.store(nrNoRole);
}

void NetworkManager::update() {
    if (gameNetworkInterface != nullptr) {
        gameNetworkInterface->update();
    }
}

GameNetworkInterface *NetworkManager::getGameNetworkInterface(bool throwErrorOnNull) {
    if (throwErrorOnNull && gameNetworkInterface == nullptr) {
        throw talvor_runtime_error("gameNetworkInterface==NULL");
    }
    return gameNetworkInterface;
}

ServerInterface *NetworkManager::getServerInterface(bool throwErrorOnNull) {
    if (throwErrorOnNull) {
        if (gameNetworkInterface == nullptr) {
            throw talvor_runtime_error("gameNetworkInterface==NULL");
        }
        if (getRole() != nrServer) {
            throw talvor_runtime_error("networkRole!=nrServer");
        }
    }
    return getRole() == nrServer ? dynamic_cast<ServerInterface *>(gameNetworkInterface) : nullptr;
}

ClientInterface *NetworkManager::getClientInterface(bool throwErrorOnNull) {
    if (throwErrorOnNull) {
        if (gameNetworkInterface == nullptr) {
            throw talvor_runtime_error("gameNetworkInterface==NULL");
        }
        if (getRole() != nrClient) {
            throw talvor_runtime_error("networkRole!=nrClient");
        }
    }
    return getRole() == nrClient ? dynamic_cast<ClientInterface *>(gameNetworkInterface) : nullptr;
}

bool NetworkManager::isNetworkGame() {
    if (getRole() == nrServer) {
        getServerInterface(true);
    }
    return getRole() == nrClient;
}

bool NetworkManager::isNetworkGameWithConnectedClients() { return getRole() == nrClient; }

}}  // namespace Zorvan::Game
