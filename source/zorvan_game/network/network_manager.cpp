#include "network/network_manager.h"

#include "network/client_interface.h"
#include "network/game_network_interface.h"
#include "network/network_message.h"
#include "network/server_interface.h"
#include "network/server_publishing.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

NetworkManager::ServerInterfaceFactory &serverInterfaceFactory() {
    static NetworkManager::ServerInterfaceFactory factory;
    return factory;
}

const char *const missingInterfaceText = "gameNetworkInterface==NULL";

// The interface as the kind that serves the wanted role; null for another role.
template <typename Interface>
Interface *interfaceOfRole(GameNetworkInterface *interface, NetworkRole role, NetworkRole wanted,
                           const char *wrongRoleText, bool throwErrorOnNull) {
    if (throwErrorOnNull) {
        if (interface == nullptr) {
            throw talvor_runtime_error(missingInterfaceText);
        }
        if (role != wanted) {
            throw talvor_runtime_error(wrongRoleText);
        }
    }
    return role == wanted ? dynamic_cast<Interface *>(interface) : nullptr;
}

}  // namespace

NetworkManager &NetworkManager::getInstance() {
    static NetworkManager instance;
    return instance;
}

NetworkManager::~NetworkManager() {
    // Only the static destructors of an ending process get here with a role
    // left (start-up ends it before): no request may start now, the HTTP
    // library may already be gone.
    ServerPublishing::refuseRequests();
    end();
}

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
        throw talvor_runtime_error(missingInterfaceText);
    }
    return gameNetworkInterface;
}

ServerInterface *NetworkManager::getServerInterface(bool throwErrorOnNull) {
    return interfaceOfRole<ServerInterface>(gameNetworkInterface, getRole(), nrServer, "networkRole!=nrServer",
                                            throwErrorOnNull);
}

ClientInterface *NetworkManager::getClientInterface(bool throwErrorOnNull) {
    return interfaceOfRole<ClientInterface>(gameNetworkInterface, getRole(), nrClient, "networkRole!=nrClient",
                                            throwErrorOnNull);
}

bool NetworkManager::isNetworkGame() {
    if (getRole() == nrServer) {
        // A host with a slot opened for a network player plays by key frames,
        // whether a client holds the slot yet or not.
        ServerInterface *server = getServerInterface(true);
        return server != nullptr && server->getSlotCount() > 0;
    }
    return getRole() == nrClient;
}

bool NetworkManager::isNetworkGameWithConnectedClients() {
    if (getRole() == nrServer) {
        ServerInterface *server = getServerInterface(true);
        return server != nullptr && server->getConnectedSlotCount(true) > 0;
    }
    return getRole() == nrClient;
}

}}  // namespace Zorvan::Game
