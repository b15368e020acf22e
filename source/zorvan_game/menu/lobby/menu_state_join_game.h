#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "game/console/chat_manager.h"
#include "menu/lobby/server_history.h"
#include "menu/menu_state.h"
#include "platform/posix/discovered_servers_interface.h"

namespace Zorvan { namespace Game {

class ClientInterface;

// The screen through which a player joins a game hosted elsewhere: at a
// typed address, at a server joined before (the history "servers.ini") or
// at one found by LAN discovery. It connects, waits for the host's greeting
// while the window keeps drawing and answering, remembers the server and
// hands over to the joining player's lobby.
//
// LAN discovery reports on its own thread; the report is only stored there
// and applied by the next update on the main thread. Every way out of the
// screen, the destructor too, stops discovery, so that no report reaches a
// screen that is gone.
class MenuStateJoinGame : public MenuState, public Shared::Platform::DiscoveredServersInterface {
public:
    static const char *const container;
    enum ServerType { serverTypeNew = 0, serverTypePrevious = 1, serverTypeFound = 2 };
    // How long the host has to greet a player who connected.
    static constexpr int handshakeTimeoutMillis = 10000;

    // Opened to connect at once (connect true) to the address and port
    // (-1: the field's or the "PortServer" setting's), or idle with the last
    // used address (connect false).
    MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool connect, const std::string &serverAddress,
                      int portNumberOverride = -1);
    // Opened to search the LAN at once (autoFindHost true).
    MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool autoFindHost);
    ~MenuStateJoinGame() override;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override;
    bool textInput(const std::string &text) override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyPress(SDL_KeyboardEvent key) override;
    bool isCapturingKeys() override { return chatInput.getEditEnabled(); }
    void reloadUI() override;

    // On the discovery thread: kept for the next update.
    void DiscoveredServers(std::vector<std::string> serverList) override;

    // One connection attempt from the field; false when the field names no
    // usable port or nobody answered. The greeting is then awaited by the
    // updates that follow.
    bool connectToServer();

    bool getConnect() const { return connectAtStart; }
    const std::string &getServerAddress() const { return startAddress; }
    int getPortNumberOverride() const { return portNumberOverride; }
    bool getAutoFindHost() const { return autoFindHost; }
    // Why the last attempt did not reach the lobby; empty otherwise.
    const std::string &getConnectError() const { return connectError; }
    bool isAwaitingGreeting() const { return awaitingGreeting; }
    bool isSearching() const { return !buttonAutoFindServers.getEnabled(); }
    const std::string &getSavedServersPath() const { return savedServersPath; }

    const GraphicLabel &getLabelServerIp() const { return labelServerIp; }
    const GraphicLabel &getLabelServerPort() const { return labelServerPort; }
    const GraphicLabel &getLabelStatus() const { return labelStatus; }
    const GraphicLabel &getLabelInfo() const { return labelInfo; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }
    const GraphicButton &getButtonConnect() const { return buttonConnect; }
    const GraphicButton &getButtonAutoFindServers() const { return buttonAutoFindServers; }
    const GraphicButton &getButtonCreateGame() const { return buttonCreateGame; }
    const GraphicListBox &getListBoxServerType() const { return listBoxServerType; }
    const GraphicListBox &getListBoxServers() const { return listBoxServers; }
    const GraphicListBox &getListBoxFoundServers() const { return listBoxFoundServers; }

private:
    static constexpr size_t fieldLimit = 22;

    void setupScreen();
    void placeWidgets();
    void setTexts();
    void setServerTypeItems();
    void loadHistory();
    // The client role is taken at the first update or input, not at
    // construction: the screen this one replaces may still use its network
    // until it is deleted.
    ClientInterface &client();
    void startDiscovery();
    void stopDiscovery();
    void applyDiscoveryReport();
    void chooseDiscoveredServer(const std::vector<std::string> &servers);
    void updateGreetingWait();
    void handOverToLobby();
    void failAttempt(const std::string &reason);
    void leaveTo(MenuState *next);
    void updatePortLabel();
    void updateStatus();
    bool isConnected();
    int defaultPort() const;
    // The address the field starts with: the last one connected to.
    std::string lastAddress() const;
    void rememberLastAddress(const std::string &host, const std::string &typed) const;
    GraphicComponent &shownAddressWidget();

    GraphicButton buttonReturn;
    GraphicButton buttonConnect;
    GraphicButton buttonAutoFindServers;
    GraphicButton buttonCreateGame;
    GraphicLabel labelServer;
    GraphicLabel labelServerType;
    GraphicLabel labelServerIp;
    GraphicLabel labelStatus;
    GraphicLabel labelInfo;
    GraphicListBox listBoxServerType;
    GraphicListBox listBoxServers;
    GraphicListBox listBoxFoundServers;
    GraphicLabel labelServerPort;
    GraphicLabel labelServerPortLabel;

    // The chat while connected and not yet handed over.
    ChatManager chatInput;
    ServerHistory savedServers;
    std::string savedServersPath;

    bool connectAtStart = false;
    std::string startAddress = "0.0.0.0";
    int portNumberOverride = -1;
    bool autoFindHost = false;
    bool clientRoleTaken = false;
    bool discoveryStartPending = false;
    bool searchStarted = false;
    bool connectPending = false;
    bool awaitingGreeting = false;
    std::chrono::steady_clock::time_point greetingWaitStart;
    // The history value of the address being connected to.
    std::string pendingHistoryValue;
    std::string connectError;

    // Shared with the discovery thread.
    std::mutex discoveryMutex;
    bool discoveryAborted = false;
    bool discoveryReported = false;
    std::vector<std::string> discoveryReport;
};

}}  // namespace Zorvan::Game
