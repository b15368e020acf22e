#include "menu/lobby/menu_state_join_game.h"

#include <chrono>
#include <exception>
#include <thread>

#include "global/config.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/main_menu.h"
#include "network/client_interface.h"
#include "network/network_manager.h"

namespace Zorvan { namespace Game {

namespace {
const char *const cameraName = "join-game";
const char *const container = "JoinGame";
}  // namespace

MenuStateJoinGame::MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool connect,
                                     const std::string &serverAddress, int portNumberOverride)
    : MenuStateStandIn(program, mainMenu, cameraName, container, "JoinGame"),
      connect(connect),
      serverAddress(serverAddress),
      portNumberOverride(portNumberOverride) {}

MenuStateJoinGame::MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool autoFindHost)
    : MenuStateStandIn(program, mainMenu, cameraName, container, "JoinGame"), autoFindHost(autoFindHost) {}

void MenuStateJoinGame::update() {
    if (!connect || connectTried || serverAddress.empty() || serverAddress == "0.0.0.0") return;
    connectTried = true;
    connectToServer();
    if (!connectError.empty()) console.addLine(connectError);
}

void MenuStateJoinGame::connectToServer() {
    NetworkManager &networkManager = NetworkManager::getInstance();
    networkManager.end();
    networkManager.init(nrClient);
    ClientInterface *client = networkManager.getClientInterface();
    const int port = portNumberOverride > 0 ? portNumberOverride : Config::getInstance().getInt("PortServer", "61357");
    try {
        client->connect(Shared::Platform::IpAddress(serverAddress), port);
        // The greeting is awaited here, on the main thread, as a player
        // waits on the join screen; a host that never greets is left.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(handshakeTimeoutMillis);
        while (client->isConnected() && !client->getIntroReplySent() && std::chrono::steady_clock::now() < until) {
            client->updateLobby();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } catch (const std::exception &error) {
        connectError = error.what();
    }
    if (client->isConnected() && client->getIntroReplySent()) {
        mainMenu->setState(new MenuStateConnectedGame(program, mainMenu, 0));
        return;
    }
    if (connectError.empty()) connectError = text("CouldNotConnect");
    client->close();
}

}}  // namespace Zorvan::Game
