/*
 * Lets a player reach a hosted game by typed address, saved server or LAN search, and carries the
 * attempt through to the lobby. Clicks and keys edit one address field, which connectToServer
 * reads whatever the source of the address. Work is spread over updates by flags: a pending search
 * starts, a stored report is applied, then either the greeting wait advances one step or a pending
 * connection is tried. The search thread shares only the report and its two flags, under
 * discoveryMutex. Leaving for another screen stops the search first and sets the new screen last.
 */
#include "menu/lobby/menu_state_join_game.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "global/config.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/lobby/join_address.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "platform/posix/client_socket.h"
#include "platform/posix/ip_address.h"
#include "platform/posix/socket.h"
#include "sound/sound_renderer.h"
#include "util/error_reason.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

// Each widget is registered under this name, and setupScreen copies it to containerName, which is
// what the custom properties and font reloads are looked up by.
const char *const MenuStateJoinGame::container = "JoinGame";

namespace {

const char *const cameraName = "join-game";

void trace(const std::string &line) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "Join screen: %s\n", line.c_str());
    }
}

// Without a newline, find returns npos and substr then yields the whole text, so one-line reasons
// pass unchanged.
std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// An empty folder stays empty: adding the slash would turn a bare file name, relative to the
// working directory, into one at the file system root.
std::string withSeparator(const std::string &folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// Follows the Linux link to the running executable, so "/opt/game/bin/play" gives "/opt/game/bin".
// The error_code overload reports failure without throwing; the result is then empty and
// loadHistory leaves that folder out.
std::string runningProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

// Takes the key symbol as an int because symbols of non-printing keys can lie far outside the
// range of a char; narrowing before this test could make one of them look like a digit.
bool isDigitOrSeparator(int character) {
    return (character >= '0' && character <= '9') || character == '.' || character == ':';
}

}  // namespace

// The start values are set in the initialiser list because setupScreen, called from the body,
// already reads them to fill the field. No network role is taken here; client() does that later.
MenuStateJoinGame::MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool connect,
                                     const std::string &serverAddress, int portNumberOverride)
    : MenuState(program, mainMenu, cameraName),
      buttonReturn(container, "buttonReturn"),
      buttonConnect(container, "buttonConnect"),
      buttonAutoFindServers(container, "buttonAutoFindServers"),
      buttonCreateGame(container, "buttonCreateGame"),
      labelServer(container, "labelServer"),
      labelServerType(container, "labelServerType"),
      labelServerIp(container, "labelServerIp"),
      labelStatus(container, "labelStatus"),
      labelInfo(container, "labelInfo"),
      listBoxServerType(container, "listBoxServerType"),
      listBoxServers(container, "listBoxServers"),
      listBoxFoundServers(container, "listBoxFoundServers"),
      labelServerPort(container, "labelServerPort"),
      labelServerPortLabel(container, "labelServerPortLabel"),
      connectAtStart(connect),
      startAddress(serverAddress),
      portNumberOverride(portNumberOverride) {
    setupScreen();
}

MenuStateJoinGame::MenuStateJoinGame(Program *program, MainMenu *mainMenu, bool autoFindHost)
    : MenuStateJoinGame(program, mainMenu, false, "0.0.0.0", -1) {
    this->autoFindHost = autoFindHost;
    if (autoFindHost) {
        buttonAutoFindServers.setEnabled(false);
        buttonConnect.setEnabled(false);
        discoveryStartPending = true;
    }
}

MenuStateJoinGame::~MenuStateJoinGame() {
    {
        // Setting the flag before waiting makes a report that arrives during the wait return
        // without storing anything.
        std::lock_guard<std::mutex> lock(discoveryMutex);
        discoveryAborted = true;
    }
    // Waits for a search of this screen's still under way, which then
    // reports nowhere; the lock is not held meanwhile, as the report takes
    // it. Another screen's search is left alone.
    if (searchStarted) Shared::Platform::ClientSocket::stopBroadCastClientThread();
}

// ---- Set-up ----

void MenuStateJoinGame::setupScreen() {
    containerName = container;
    // The history has to be loaded before its names are put into the list box below.
    loadHistory();
    placeWidgets();
    setTexts();
    setServerTypeItems();
    listBoxServers.setItems(savedServers.names());
    std::string field;
    if (connectAtStart) {
        field = startAddress;
        connectPending = true;
    } else if (portNumberOverride > 0) {
        // The port override is appended further down, so the plain "ServerIp" is used here;
        // lastAddress may return a value that already carries a port.
        field = Config::getInstance().getString("ServerIp");
    } else {
        field = lastAddress();
    }
    if (portNumberOverride > 0) field += ":" + std::to_string(portNumberOverride);
    labelServerIp.setText(field + cursorMark);
    updatePortLabel();
    chatInput.init(&console, -1, false, "");
    GraphicComponent::applyAllCustomProperties(containerName);
}

// Builds the candidate files in order of preference: the user's own data folder, the configured
// list folder, the program's folder, then the working directory. Whichever one is read,
// handOverToLobby writes to savedServersPath, so a list shipped beside the program is never
// overwritten unless the user's path names that same file.
void MenuStateJoinGame::loadHistory() {
    const Config &config = Config::getInstance();
    savedServersPath = withSeparator(config.getString("UserData_Root", "")) + ServerHistory::fileName;
    std::vector<std::string> paths = {savedServersPath};
    const std::string listFolder = config.getString("ServerListPath", "");
    if (!listFolder.empty()) paths.push_back(withSeparator(listFolder) + ServerHistory::fileName);
    const std::string ownFolder = runningProgramFolder();
    if (!ownFolder.empty()) paths.push_back(withSeparator(ownFolder) + ServerHistory::fileName);
    paths.push_back(ServerHistory::fileName);
    savedServers.loadFirstOf(paths);
}

void MenuStateJoinGame::placeWidgets() {
    buttonReturn.init(250, 300, 150, 22);
    buttonConnect.init(425, 300, 150, 22);
    buttonAutoFindServers.init(360, 250, 280, 22);
    buttonCreateGame.init(600, 300, 150, 22);
    labelServer.init(300, 460, 70, 20);
    labelServerType.init(300, 490, 70, 20);
    labelServerIp.init(480, 460, 70, 20);
    labelServerIp.setEditable(true);
    labelServerIp.setMaxEditWidth(static_cast<int>(fieldLimit));
    labelServerIp.setMaxEditRenderWidth(210);
    labelStatus.init(300, 400, 70, 20);
    labelInfo.init(300, 370, 70, 20);
    // The typed field and both address lists share the spot at 480, 460. Only the one matching the
    // selected server type is drawn and follows the mouse, so a change of position must be made to
    // all three.
    listBoxServerType.init(480, 490, 210, 22);
    listBoxServers.init(480, 460, 210, 22);
    listBoxFoundServers.init(480, 460, 210, 22);
    labelServerPort.init(480, 430, 70, 20);
    labelServerPortLabel.init(300, 430, 70, 20);
}

void MenuStateJoinGame::setTexts() {
    buttonReturn.setText(text("Return"));
    buttonConnect.setText(text("Connect"));
    buttonAutoFindServers.setText(text("FindLANGames"));
    buttonCreateGame.setText(text("HostGame"));
    labelServer.setText(text("Server"));
    labelServerType.setText(text("ServerType"));
    labelServerPortLabel.setText(text("ServerPort"));
}

// The order of the items must match the ServerType values, because the selected index is compared
// with them directly. Setting the items also returns the selection to the typed address.
void MenuStateJoinGame::setServerTypeItems() {
    listBoxServerType.setItems({text("ServerTypeNew"), text("ServerTypePrevious"), text("ServerTypeFound")});
    listBoxServerType.setSelectedItemIndex(serverTypeNew);
}

// "ServerIp" holds the dotted address alone; "ServerAddress" the field as it
// was connected, port included. The second is taken only while it names the
// same host, as "ServerIp" may have been set on its own.
std::string MenuStateJoinGame::lastAddress() const {
    const Config &config = Config::getInstance();
    const std::string host = config.getString("ServerIp");
    const std::string typed = config.getString("ServerAddress", "");
    return JoinAddress::fromField(typed, defaultPort()).host == host ? typed : host;
}

// Both settings are written together, since lastAddress compares one with the other. When neither
// has changed, the configuration file is not written again.
void MenuStateJoinGame::rememberLastAddress(const std::string &host, const std::string &typed) const {
    Config &config = Config::getInstance();
    if (config.getString("ServerIp") == host && config.getString("ServerAddress", "") == typed) return;
    config.setString("ServerIp", host);
    config.setString("ServerAddress", typed);
    config.save();
}

int MenuStateJoinGame::defaultPort() const { return Config::getInstance().getInt("PortServer", "61357"); }

// The label is derived from the field and does not follow it by itself, so code that changes
// labelServerIp calls this afterwards. An unusable address shows its port text as it was read,
// which lets the player see what was wrong with it.
void MenuStateJoinGame::updatePortLabel() {
    const JoinAddress address = JoinAddress::fromField(labelServerIp.getText(), defaultPort());
    labelServerPort.setText(address.isUsable() ? " (" + std::to_string(address.port) + ")"
                                               : " (" + address.portText + ")");
}

// The flag is tested first so that merely asking never takes the client role: client() would end
// whatever network role is still in use.
bool MenuStateJoinGame::isConnected() { return clientRoleTaken && client().isConnected(); }

// The first call replaces the network role and later calls only fetch the interface. Ending the
// old role has to come before init, and the flag keeps a later call from tearing down this
// screen's own connection.
ClientInterface &MenuStateJoinGame::client() {
    NetworkManager &network = NetworkManager::getInstance();
    if (!clientRoleTaken) {
        // A fresh client for this screen, whatever role was left before.
        network.end();
        network.init(nrClient);
        clientRoleTaken = true;
    }
    return *network.getClientInterface();
}

// ---- Discovery ----

void MenuStateJoinGame::startDiscovery() {
    // Called for its effect alone: the client role must be in place before the search begins.
    client();
    {
        // Drops what an earlier search may have left, so the next update cannot take an old report
        // for the new one. discoveryAborted is not reset here; the search button does that before
        // calling.
        std::lock_guard<std::mutex> lock(discoveryMutex);
        discoveryReported = false;
        discoveryReport.clear();
    }
    buttonAutoFindServers.setEnabled(false);
    buttonConnect.setEnabled(false);
    trace("searching the LAN");
    // Stays true for the life of the screen, telling the destructor that there may be a search of
    // its own to wait for.
    searchStarted = true;
    Shared::Platform::ClientSocket::discoverServers(this);
}

// The flag is set and the lock released before the wait, as the reporting thread needs the same
// lock to finish. The disabled buttons are not turned back on, since each caller goes on to set
// another screen.
void MenuStateJoinGame::stopDiscovery() {
    {
        std::lock_guard<std::mutex> lock(discoveryMutex);
        discoveryAborted = true;
    }
    Shared::Platform::ClientSocket::stopBroadCastClientThread();
}

// Runs outside the main thread, so it touches no widget and only stores the list. The flag is set
// in the same locked block, so applyDiscoveryReport never sees it without its list.
void MenuStateJoinGame::DiscoveredServers(std::vector<std::string> serverList) {
    std::lock_guard<std::mutex> lock(discoveryMutex);
    if (discoveryAborted) return;
    discoveryReport = std::move(serverList);
    discoveryReported = true;
}

void MenuStateJoinGame::applyDiscoveryReport() {
    std::vector<std::string> servers;
    {
        std::lock_guard<std::mutex> lock(discoveryMutex);
        if (!discoveryReported) return;
        discoveryReported = false;
        // The swap empties the shared list and keeps the lock short; the widgets and the choice of
        // server are then handled without holding up the search thread.
        servers.swap(discoveryReport);
    }
    // An empty report also gets here, so a search that found nothing still gives the buttons back.
    // A pending connection is dropped first because chooseDiscoveredServer may set a new one.
    connectPending = false;
    buttonAutoFindServers.setEnabled(true);
    buttonConnect.setEnabled(true);
    trace("the LAN search found " + std::to_string(servers.size()) + " servers");
    if (!servers.empty()) chooseDiscoveredServer(servers);
}

// The server on the machine's own network (the same first four characters as
// its first address) is preferred, else the last one. Each entry is checked
// alone: one that names no usable port is passed over, not raised.
void MenuStateJoinGame::chooseDiscoveredServer(const std::vector<std::string> &servers) {
    std::vector<std::string> usable;
    for (const std::string &server : servers) {
        const JoinAddress address = JoinAddress::fromField(server, defaultPort());
        if (address.isUsable()) {
            // The port is written out even where the entry had none, so each address in the list
            // names its port explicitly.
            usable.push_back(address.host + ":" + std::to_string(address.port));
        } else {
            trace("passing over the found server [" + server + "]: no usable port " + address.error);
        }
    }
    if (usable.empty()) return;
    const std::vector<std::string> localAddresses = Shared::Platform::Socket::getLocalIPAddressList();
    std::string chosen;
    for (const std::string &server : usable) {
        chosen = server;
        if (localAddresses.empty() || localAddresses.front().compare(0, 4, server, 0, 4) == 0) break;
    }
    labelServerIp.setText(chosen);
    updatePortLabel();
    trace("the chosen server is [" + chosen + "]");
    // Several servers are offered in the list for the player to pick from. A single one is
    // connected to without a click, in the same update, as update checks connectPending after
    // applying the report.
    if (usable.size() > 1) {
        listBoxServerType.setSelectedItemIndex(serverTypeFound);
        listBoxFoundServers.setItems(usable);
        listBoxFoundServers.setSelectedItemIndex(0);
    } else {
        connectPending = true;
    }
}

// ---- Connecting ----

bool MenuStateJoinGame::connectToServer() {
    // True means only that the connection stands; joining is complete when updateGreetingWait has
    // seen the greeting answered. A bad port is turned down before any network call is made.
    labelInfo.setText("");
    const JoinAddress address = JoinAddress::fromField(labelServerIp.getText(), defaultPort());
    if (!address.isUsable()) {
        failAttempt(text("JoinInvalidPort") + " " + address.error);
        return false;
    }
    const Shared::Platform::IpAddress host(address.host);
    ClientInterface &joining = client();
    joining.connect(host, address.port);
    // The field keeps the port that was typed, so that the next attempt, and
    // the next join screen, connect to the same host.
    JoinAddress dotted = address;
    dotted.host = host.getString();
    const std::string typed = dotted.historyValue();
    labelServerIp.setText(typed + cursorMark);
    updatePortLabel();
    // Comes before the connection check, so an address that did not answer is still offered the
    // next time the screen opens. The server history, by contrast, gains an entry only on
    // hand-over.
    rememberLastAddress(dotted.host, typed);
    if (!joining.isConnected()) {
        failAttempt(text("CouldNotConnect"));
        return false;
    }
    // Kept apart from the field because it is stored only after the greeting, when the server's
    // name is known.
    pendingHistoryValue = typed;
    connectError.clear();
    awaitingGreeting = true;
    greetingWaitStart = std::chrono::steady_clock::now();
    return true;
}

// One step of the wait for the host's greeting, so that the window draws and
// answers between steps; a host that does not greet in time is left.
void MenuStateJoinGame::updateGreetingWait() {
    ClientInterface &joining = client();
    try {
        // Processing the host's messages can throw or end the connection, so the connection is
        // tested again after this step.
        if (joining.isConnected()) joining.updateLobby();
    } catch (const std::exception &error) {
        joining.close();
        failAttempt(firstLine(Shared::Util::errorReason(error)));
        return;
    }
    if (!joining.isConnected()) {
        failAttempt(text("CouldNotConnect"));
        return;
    }
    // Tested before the time limit, so a greeting that arrives in the very step in which the time
    // runs out still counts.
    if (joining.getIntroReplySent()) {
        handOverToLobby();
        return;
    }
    // The steady clock is not moved by changes to the system time, so the wait can be neither cut
    // short nor stretched by them.
    if (std::chrono::steady_clock::now() - greetingWaitStart > std::chrono::milliseconds(handshakeTimeoutMillis)) {
        joining.close();
        failAttempt(text("CouldNotConnect"));
    }
}

// Unlike leaveTo, this leaves the connection open, because the lobby screen carries on with it. A
// history file that cannot be written is only traced and does not stop the join. The new state is
// set last, as this screen is no longer the current one after that.
void MenuStateJoinGame::handOverToLobby() {
    awaitingGreeting = false;
    ClientInterface &joining = client();
    savedServers.remember(joining.getServerName(), pendingHistoryValue);
    if (!savedServers.save(savedServersPath)) trace("could not write [" + savedServersPath + "]");
    trace("joined [" + joining.getServerName() + "], its file server port is " +
          std::to_string(joining.getServerFTPPort()));
    stopDiscovery();
    mainMenu->setState(new MenuStateConnectedGame(program, mainMenu, 0));
}

// Ends the wait but closes nothing: a caller that may still hold an open connection closes it
// beforehand.
void MenuStateJoinGame::failAttempt(const std::string &reason) {
    awaitingGreeting = false;
    connectError = reason;
    labelInfo.setText(reason);
    trace(reason);
}

// Closes the connection only if this screen took the client role; calling client() regardless
// would set up a new role just to close it.
void MenuStateJoinGame::leaveTo(MenuState *next) {
    stopDiscovery();
    if (clientRoleTaken) client().close();
    awaitingGreeting = false;
    mainMenu->setState(next);
}

// ---- Input ----

GraphicComponent &MenuStateJoinGame::shownAddressWidget() {
    // Must pick the same widget as the switch in render, so that the one reacting to the mouse is
    // the one on view.
    switch (listBoxServerType.getSelectedItemIndex()) {
    case serverTypeNew:
        return labelServerIp;
    case serverTypePrevious:
        return listBoxServers;
    default:
        return listBoxFoundServers;
    }
}

void MenuStateJoinGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    ClientInterface &joining = client();
    CoreData &coreData = CoreData::getInstance();
    SoundRenderer &sound = SoundRenderer::getInstance();
    // The address can be changed only while disconnected, so during the greeting wait the field
    // keeps showing the host being joined.
    if (!joining.isConnected()) {
        if (listBoxServerType.mouseClick(x, y, "")) {
            if (listBoxServers.getSelectedItemIndex() >= 0) {
                labelServerIp.setText(savedServers.addressOf(listBoxServers.getSelectedItem()) + cursorMark);
            }
        } else if (listBoxServerType.getSelectedItemIndex() == serverTypePrevious && listBoxServers.mouseClick(x, y, "")) {
            labelServerIp.setText(savedServers.addressOf(listBoxServers.getSelectedItem()) + cursorMark);
        } else if (listBoxServerType.getSelectedItemIndex() == serverTypeFound &&
                   listBoxFoundServers.mouseClick(x, y, "")) {
            labelServerIp.setText(listBoxFoundServers.getSelectedItem());
        }
        updatePortLabel();
    }
    if (buttonReturn.mouseClick(x, y)) {
        sound.playFx(coreData.getClickSoundA());
        leaveTo(makeMenuScreen("new-game", program, mainMenu));
    } else if (buttonConnect.getEnabled() && buttonConnect.mouseClick(x, y)) {
        sound.playFx(coreData.getClickSoundB());
        labelInfo.setText("");
        if (joining.isConnected()) {
            awaitingGreeting = false;
            joining.sendLeaveNoticeAndClose();
        } else {
            connectToServer();
        }
    } else if (buttonCreateGame.mouseClick(x, y)) {
        sound.playFx(coreData.getClickSoundB());
        stopDiscovery();
        joining.close();
        awaitingGreeting = false;
        mainMenu->setState(new MenuStateCustomGame(program, mainMenu, true, pLanGame));
    } else if (buttonAutoFindServers.getEnabled() && buttonAutoFindServers.mouseClick(x, y)) {
        sound.playFx(coreData.getClickSoundB());
        if (!joining.isConnected()) {
            {
                std::lock_guard<std::mutex> lock(discoveryMutex);
                // DiscoveredServers discards reports while this flag is set, so it has to be
                // cleared before the search starts, and under the lock because the other thread
                // reads it.
                discoveryAborted = false;
            }
            startDiscovery();
        }
    }
}

void MenuStateJoinGame::mouseMove(int x, int y, const void *) {
    for (GraphicButton *button : {&buttonReturn, &buttonConnect, &buttonAutoFindServers, &buttonCreateGame}) {
        button->mouseMove(x, y);
    }
    listBoxServerType.mouseMove(x, y);
    shownAddressWidget().mouseMove(x, y);
}

// Returning false tells the caller that the text was not taken, after which the characters reach
// the address field through keyPress.
bool MenuStateJoinGame::textInput(const std::string &typed) {
    if (chatInput.getEditEnabled()) return chatInput.textInput(typed);
    return false;
}

void MenuStateJoinGame::keyDown(SDL_KeyboardEvent key) {
    if (isConnected()) {
        chatInput.keyDown(key);
        // The chat sees the key first, and the layout key counts only when no chat line is being
        // edited, so typing a message cannot save the layout.
        if (!chatInput.getEditEnabled() && handleLayoutSaveKey(key)) {
            console.addLine(text("GUILayoutSaved") + " [" + text("Yes") + "]");
        }
        return;
    }
    if (key.keysym.sym == SDLK_BACKSPACE) {
        std::string field = labelServerIp.getText();
        const bool marked = field.find(cursorMark) != std::string::npos;
        if (marked && field.size() > 1) {
            field.erase(field.size() - 2, 1);
        } else if (!marked && !field.empty()) {
            field.pop_back();
        }
        labelServerIp.setText(field);
        updatePortLabel();
        return;
    }
    if (handleLayoutSaveKey(key)) {
        console.addLine(text("GUILayoutSaved") + " [" + text("Yes") + "]");
    }
}

// Typed characters arrive here (the window hands on text no screen took):
// only what an address and port are made of, while the field has room.
void MenuStateJoinGame::keyPress(SDL_KeyboardEvent key) {
    if (isConnected()) {
        chatInput.keyPress(key);
        return;
    }
    const int character = key.keysym.sym;
    if (!isDigitOrSeparator(character)) return;
    std::string field = labelServerIp.getText();
    if (field.size() >= fieldLimit) return;
    const char typed = static_cast<char>(character);
    // An empty field needs its own case, because size minus 1 would wrap around and insert would
    // throw. In a marked field that index is the mark's own place, so the new character lands just
    // before it.
    if (field.empty()) {
        field.assign(1, typed);
    } else {
        field.insert(field.size() - 1, 1, typed);
    }
    labelServerIp.setText(field);
    updatePortLabel();
}

// ---- Update and drawing ----

void MenuStateJoinGame::update() {
    // Takes the client role at the first update at the latest, before any of the steps below
    // relies on it.
    client();
    if (discoveryStartPending) {
        discoveryStartPending = false;
        startDiscovery();
    }
    applyDiscoveryReport();
    // An attempt made in the other branch gets its first greeting step in the next update, which
    // lets the window draw in between.
    if (awaitingGreeting) {
        updateGreetingWait();
        // After a hand-over the current screen is the lobby, so the remaining steps for this one
        // are skipped.
        if (mainMenu->getCurrentScreen() != this) return;
    } else if (connectPending) {
        connectPending = false;
        connectToServer();
    }
    if (isConnected()) chatInput.updateNetwork();
    updateStatus();
    console.update();
}

void MenuStateJoinGame::updateStatus() {
    const bool connected = isConnected();
    buttonConnect.setText(text(connected ? "Disconnect" : "Connect"));
    if (connected) {
        std::string status = text("ConnectedToServer");
        // Until the host's greeting names it, the host is the address joined.
        const std::string serverName = client().getServerName();
        const std::string &shown = serverName.empty() ? pendingHistoryValue : serverName;
        if (!shown.empty()) status += " " + shown;
        if (awaitingGreeting) status += " - " + text("WaitingHost");
        labelStatus.setText(status);
        return;
    }
    std::string status = text("NotConnected");
    // Searching is read from the disabled search button, so switching that button on or off also
    // changes this text.
    if (isSearching()) status += " - " + text("SearchingForServers");
    labelStatus.setText(status);
}

void MenuStateJoinGame::render() {
    // Returns before the renderer is fetched, so a run without a display never asks for it.
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    renderer.renderButton(&buttonReturn);
    for (const GraphicLabel *label :
         {&labelServer, &labelServerType, &labelStatus, &labelInfo, &labelServerPort, &labelServerPortLabel}) {
        renderer.renderLabelWithBackground(label);
    }
    for (const GraphicButton *button : {&buttonConnect, &buttonCreateGame, &buttonAutoFindServers}) {
        renderer.renderButton(button);
    }
    renderer.renderListBox(&listBoxServerType);
    switch (listBoxServerType.getSelectedItemIndex()) {
    case serverTypeNew:
        renderer.renderLabelWithBackground(&labelServerIp);
        break;
    case serverTypePrevious:
        renderer.renderListBox(&listBoxServers);
        break;
    default:
        renderer.renderListBox(&listBoxFoundServers);
        break;
    }
    renderer.renderChatManager(&chatInput);
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

// Texts are set again to pick up a changed language. Replacing the server type items puts the
// selection back on the typed address, while the address in the field is kept.
void MenuStateJoinGame::reloadUI() {
    console.resetFonts();
    setTexts();
    setServerTypeItems();
    updatePortLabel();
    chatInput.init(&console, -1, false, "");
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
