/*
 * Fills a settings screen from the user configuration and writes it back on Save. The constructor
 * runs build, which places the widgets, loads the ports and switches from Config and sets the
 * texts. Clicks then change widgets alone; Config stays as it is until saveConfig copies the
 * chosen port and the switch values into it. The switch rows tie a label, a check box and a
 * configuration key together, and must be set up before they are drawn, hovered or saved. The file
 * server's ports are derived from the game port and are shown as plain labels.
 */
#include "menu/options/menu_state_options_network.h"

#include <string>
#include <vector>

#include "global/config.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/options/option_values.h"
#include "platform/posix/server_socket.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const char *const container = "Options_Network";
// Stands in when "PortList" or "PortServer" is not configured.
const int defaultServerPort = 61357;

}  // namespace

// The widgets are constructed with the container name first and get their positions in build. An
// exception from build is logged and leaves as the loading error that failLoading throws, so no
// half-built screen survives.
MenuStateOptionsNetwork::MenuStateOptionsNetwork(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot)
    : OptionScreen(program, mainMenu, parentStateSlot, container, tabNetwork),
      labelExternalPort(container, "labelExternalPort"),
      labelServerPortLabel(container, "labelServerPortLabel"),
      labelPublishServerExternalPort(container, "labelPublishServerExternalPort"),
      listBoxServerPort(container, "listBoxServerPort"),
      labelEnableFTP(container, "labelEnableFTP"),
      checkBoxEnableFTP(container, "checkBoxEnableFTP"),
      labelEnableFTPServer(container, "labelEnableFTPServer"),
      checkBoxEnableFTPServer(container, "checkBoxEnableFTPServer"),
      labelFTPServerPortLabel(container, "labelFTPServerPortLabel"),
      labelFTPServerPort(container, "labelFTPServerPort"),
      labelFTPServerDataPortsLabel(container, "labelFTPServerDataPortsLabel"),
      labelFTPServerDataPorts(container, "labelFTPServerDataPorts"),
      labelEnableFTPServerInternetTilesetXfer(container, "labelEnableFTPServerInternetTilesetXfer"),
      checkBoxEnableFTPServerInternetTilesetXfer(container, "checkBoxEnableFTPServerInternetTilesetXfer"),
      labelEnableFTPServerInternetTechtreeXfer(container, "labelEnableFTPServerInternetTechtreeXfer"),
      checkBoxEnableFTPServerInternetTechtreeXfer(container, "checkBoxEnableFTPServerInternetTechtreeXfer"),
      labelEnablePrivacy(container, "labelEnablePrivacy"),
      checkBoxEnablePrivacy(container, "checkBoxEnablePrivacy") {
    try {
        build();
    } catch (const std::exception &error) {
        failLoading(error, __FUNCTION__);
    }
}

// Must run before any loop over switchRows, whose pointers are unset until then. The rows point at
// this object's own members, so they hold only while the object stays where it is. The row order
// decides the position on screen, not the order of saving.
void MenuStateOptionsNetwork::initSwitchRows() {
    const Switch rows[switchCount] = {{&labelEnableFTPServer, &checkBoxEnableFTPServer, "EnableFTPServer", "true"},
            {&labelEnableFTP, &checkBoxEnableFTP, "EnableFTPXfer", "true"},
            {&labelEnableFTPServerInternetTilesetXfer, &checkBoxEnableFTPServerInternetTilesetXfer,
             "EnableFTPServerInternetTilesetXfer", "true"},
            {&labelEnableFTPServerInternetTechtreeXfer, &checkBoxEnableFTPServerInternetTechtreeXfer,
             "EnableFTPServerInternetTechtreeXfer", "true"},
            {&labelEnablePrivacy, &checkBoxEnablePrivacy, "PrivacyPlease", "false"}};
    for (int i = 0; i < switchCount; ++i) switchRows[i] = rows[i];
}

// The switch rows are filled before the loop that places them. Fixed rows are 30 units apart, from
// y 650 down to 560, and the switches continue the same grid.
void MenuStateOptionsNetwork::build() {
    initFrame();
    initSwitchRows();
    const Config &config = Config::getInstance();
    labelPublishServerExternalPort.init(100, 650, 150);
    labelExternalPort.init(400, 650);
    const std::string external = config.getString("PortExternal", "not set");
    // An unset port and a stored "0" both count as no published port and show dashes; a stored
    // 61357 shows as "!!! 61357 !!!".
    labelExternalPort.setText(external == "not set" || external == "0" ? "   ---   " : "!!! " + external + " !!!");
    labelServerPortLabel.init(100, 620);
    listBoxServerPort.init(400, 620, 160, 22);
    fillPorts();
    labelFTPServerPortLabel.init(100, 590);
    labelFTPServerPort.init(400, 590);
    // The stored file server port is shown here, even if it does not follow the game port; the two
    // are brought together once a port is picked or saved.
    const int ftpPort =
        config.getInt("FTPServerPort", std::to_string(Shared::Platform::ServerSocket::ftpServerPort).c_str());
    labelFTPServerPort.setText(std::to_string(ftpPort));
    labelFTPServerDataPortsLabel.init(100, 560);
    labelFTPServerDataPorts.init(400, 560);
    // Eight data ports follow the file server port: 61358 gives "61359 - 61366".
    labelFTPServerDataPorts.setText(std::to_string(ftpPort + 1) + " - " + std::to_string(ftpPort + 8));
    // Five rows going down by 30: y is 530, 500, 470, 440 and 410.
    int y = 530;
    for (const Switch &row : switchRows) {
        row.label->init(100, y);
        row.box->init(400, y, 22, 22);
        // The row's default applies when the key is missing from the configuration: transfers on,
        // privacy off.
        row.box->setValue(config.getBool(row.key, row.defaultValue));
        y -= 30;
    }
    setTexts();
    // Comes after the init calls, so that the positions set above do not overwrite what is applied
    // for the container.
    GraphicComponent::applyAllCustomProperties(containerName);
}

// Offers the usable entries of "PortList" and selects the stored port. Entries that are rejected
// end up in skipped and are logged, so one bad entry does not cost the player the others.
void MenuStateOptionsNetwork::fillPorts() {
    const Config &config = Config::getInstance();
    const std::string defaultPort = std::to_string(defaultServerPort);
    std::vector<std::string> skipped;
    const std::vector<std::string> ports =
        OptionValues::serverPortItems(config.getString("PortList", defaultPort.c_str()), skipped);
    for (const std::string &piece : skipped) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] \"PortList\" entry [%s] is not a port from 1 to %d, left out\n",
                                 __FILE__, __FUNCTION__, __LINE__, piece.c_str(), OptionValues::maxServerPort);
    }
    const std::string serverPort = config.getString("PortServer", defaultPort.c_str());
    // Index 0 stays selected when the stored port is not among the items; a Save then writes that
    // first port in place of the stored one.
    int selected = 0;
    for (size_t i = 0; i < ports.size(); ++i) {
        listBoxServerPort.pushBackItem(ports[i], "");
        // The comparison is on text, so the stored port must be written just as the list item is.
        if (ports[i] == serverPort) selected = static_cast<int>(i);
    }
    listBoxServerPort.setSelectedItemIndex(selected, true);
}

// Takes the game port, not the file server's. For 61357 the labels show 61358 and "61359 - 61366",
// the same spacing as build gets from the file server port.
void MenuStateOptionsNetwork::showFtpPorts(int serverPort) {
    labelFTPServerPort.setText(std::to_string(serverPort + 1));
    labelFTPServerDataPorts.setText(std::to_string(serverPort + 2) + " - " + std::to_string(serverPort + 9));
}

// Sets the translated captions alone; the labels that show port numbers are filled elsewhere and
// keep their content when the language changes.
void MenuStateOptionsNetwork::setTexts() {
    labelPublishServerExternalPort.setText(text("PublishServerExternalPort"));
    labelServerPortLabel.setText(text("ServerPort"));
    labelFTPServerPortLabel.setText(text("FTPServerPort"));
    labelFTPServerDataPortsLabel.setText(text("FTPServerDataPort"));
    labelEnableFTP.setText(text("EnableFTP"));
    labelEnableFTPServer.setText(text("EnableFTPServer"));
    labelEnableFTPServerInternetTilesetXfer.setText(text("EnableFTPServerInternetTilesetXfer"));
    labelEnableFTPServerInternetTechtreeXfer.setText(text("EnableFTPServerInternetTechtreeXfer"));
    labelEnablePrivacy.setText(text("PrivacyPlease"));
}

// The order matters: an open message box takes the click first, then Save, then Return and the
// tabs. Each of these ends the handling, because the screen may have been replaced by then.
void MenuStateOptionsNetwork::handleClick(int x, int y) {
    if (clickClosesMainMessageBox(x, y)) return;
    if (buttonOk.mouseClick(x, y)) {
        playClick();
        saveConfig();
        return;
    }
    if (clickReturnOrTab(x, y, parentStateSlot)) return;
    // A click on the list refreshes the derived port labels at once, while the configuration waits
    // for Save.
    if (listBoxServerPort.mouseClick(x, y, "")) {
        int port = Shared::Util::parseInt(listBoxServerPort.getSelectedItem());
        if (port < 10000) port = defaultServerPort;
        showFtpPorts(port);
    }
    // The boxes get the click one after another without an early exit; each tests for itself
    // whether it was hit.
    for (GraphicCheckBox *box : {&checkBoxEnableFTP, &checkBoxEnableFTPServer,
                                 &checkBoxEnableFTPServerInternetTilesetXfer,
                                 &checkBoxEnableFTPServerInternetTechtreeXfer, &checkBoxEnablePrivacy}) {
        box->mouseClick(x, y);
    }
}

// Copies the widgets into Config, writes the file and lets the renderer read the settings again.
// An exception on the way skips the "saved" line, and on a click it reaches the handler in
// mouseClick.
void MenuStateOptionsNetwork::saveConfig() {
    Config &config = Config::getInstance();
    Lang::getInstance().loadLanguage(config.getString("Lang"), true, false);
    // The file server follows the port chosen here, whatever a value of this
    // run only (a command-line override) says.
    const std::string serverPort = listBoxServerPort.getSelectedItem();
    config.setString("PortServer", serverPort);
    // The file server port is stored as the game port plus one, so 61357 stores 61358.
    config.setInt("FTPServerPort", Shared::Util::parseInt(serverPort) + 1);
    // The rows are looked up by key, so this list is independent of their order on screen. A
    // switch added to the rows is not saved until its key is added here too.
    for (const char *key : {"EnableFTPXfer", "EnableFTPServer", "EnableFTPServerInternetTilesetXfer",
                            "EnableFTPServerInternetTechtreeXfer", "PrivacyPlease"}) {
        for (const Switch &row : switchRows) {
            if (std::string(row.key) == key) config.setBool(key, row.box->getValue());
        }
    }
    config.save();
    // Follows the writes above, so that the renderer loads the new values.
    Renderer::getInstance().loadConfig();
    reportSaved();
}

void MenuStateOptionsNetwork::mouseMove(int x, int y, const void *) {
    moveOverFrame(x, y);
    listBoxServerPort.mouseMove(x, y);
    for (const Switch &row : switchRows) row.box->mouseMove(x, y);
}

// Draws nothing in headless mode. The console and the program's message box come last and so lie
// over the controls; program may be null, in which case its box is left out.
void MenuStateOptionsNetwork::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    renderSaveAndReturn();
    renderTabs();
    for (const GraphicLabel *label :
         {&labelExternalPort, &labelServerPortLabel, &labelPublishServerExternalPort, &labelFTPServerPortLabel,
          &labelFTPServerPort, &labelFTPServerDataPortsLabel, &labelFTPServerDataPorts}) {
        renderer.renderLabelWithBackground(label);
    }
    renderer.renderListBox(&listBoxServerPort);
    for (const Switch &row : switchRows) {
        renderer.renderLabelWithBackground(row.label);
        renderer.renderCheckBox(row.box);
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

// Renews the texts alone, so a port or switch changed but not yet saved survives a change of
// language.
void MenuStateOptionsNetwork::reloadUI() {
    setFrameTexts();
    setTexts();
}

}}  // namespace Zorvan::Game
