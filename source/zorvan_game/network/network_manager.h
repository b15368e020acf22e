#pragma once

#include <atomic>
#include <functional>

namespace Zorvan { namespace Game {

class ClientInterface;
class GameNetworkInterface;
class ServerInterface;

// This machine's part in a network match; the values travel in no message.
enum NetworkRole {
    nrServer = 0,
    nrClient = 1,
    nrNoRole = 2
};

// The one owner of the network side of the process: its role and the one
// interface that serves it. Menus start a role when the player hosts or
// joins and end it when they leave; the main loop drives the interface on
// every update; the match, the computer players and the menus reach the
// interface through the typed getters, also from their worker threads, which
// only run while the interface exists.
class NetworkManager {
public:
    // Makes the host's interface (given the publish flag).
    typedef std::function<GameNetworkInterface *(bool publishEnabled)> ServerInterfaceFactory;

    static NetworkManager &getInstance();
    virtual ~NetworkManager();
    NetworkManager(const NetworkManager &) = delete;
    NetworkManager &operator=(const NetworkManager &) = delete;

    // Starts a role; callers end the previous one first. A failure to build
    // the interface passes to the caller and leaves the role as it was, so no
    // role is ever held without its interface. The message statistics start
    // afresh either way.
    void init(NetworkRole role, bool publishEnabled = false);
    void end();
    // One network step; nothing without a role.
    void update();

    // With throwErrorOnNull, a missing interface raises "gameNetworkInterface==NULL"
    // and, for the typed getters, a role of the other kind "networkRole!=nrServer"
    // or "networkRole!=nrClient"; otherwise such a call answers null.
    GameNetworkInterface *getGameNetworkInterface(bool throwErrorOnNull = true);
    ServerInterface *getServerInterface(bool throwErrorOnNull = true);
    ClientInterface *getClientInterface(bool throwErrorOnNull = true);

    NetworkRole getRole() const { return networkRole.load(); }
    // True on a client, and on a host that holds at least one player slot
    // (connected or not); with connected clients: a host whose slot has a
    // client past the handshake.
    bool isNetworkGame();
    bool isNetworkGameWithConnectedClients();

    // The host's interface is made by the game server, which registers its
    // maker here.
    static void setServerInterfaceFactory(ServerInterfaceFactory factory);

private:
    NetworkManager() = default;

    GameNetworkInterface *gameNetworkInterface = nullptr;
    std::atomic<NetworkRole> networkRole{nrNoRole};
};

}}  // namespace Zorvan::Game
