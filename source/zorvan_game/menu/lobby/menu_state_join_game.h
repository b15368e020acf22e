#pragma once

#include <string>

#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The LAN and direct join screen: not built yet; the screen says so and
// leads back to the top menu. It keeps what it was opened with: whether to
// connect at once, the address and the port override (-1 for none), or
// whether to look for a host on the local network. Opened to connect to an
// address, it connects at its first update, waits for the host's greeting
// and opens the joining player's lobby.
class MenuStateJoinGame : public MenuStateStandIn {
public:
    MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool connect, const std::string &serverAddress,
                      int portNumberOverride = -1);
    MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool autoFindHost);

    bool getConnect() const { return connect; }
    const std::string &getServerAddress() const { return serverAddress; }
    int getPortNumberOverride() const { return portNumberOverride; }
    bool getAutoFindHost() const { return autoFindHost; }
    // The connect's outcome when it did not reach the lobby; empty otherwise.
    const std::string &getConnectError() const { return connectError; }

    void update() override;

private:
    // How long the host has to greet a player who connected.
    static constexpr int handshakeTimeoutMillis = 10000;

    void connectToServer();

    bool connect = false;
    std::string serverAddress = "0.0.0.0";
    int portNumberOverride = -1;
    bool autoFindHost = false;
    bool connectTried = false;
    std::string connectError;
};

}}  // namespace Zorvan::Game
