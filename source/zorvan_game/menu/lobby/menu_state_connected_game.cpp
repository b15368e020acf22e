// The joining player's lobby: its widgets, their texts, and the ways out of
// it. The rest of the screen lives in the files named after their concern.
#include "menu/lobby/menu_state_connected_game.h"

#include <cstdio>
#include <memory>

#include "game/join_in_progress.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/main_menu.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

const char *const MenuStateConnectedGame::containerTitle = "ClientConnectedGame";
const char *const MenuStateConnectedGame::randomFactionName = "*Random*";
const char *const MenuStateConnectedGame::observerFactionName = "*Observer*";

namespace {

const char *const cameraName = "connected-game";

const char *const controlKeys[controlTypeCount] = {
    "Closed", "CpuEasy", "Cpu", "CpuUltra", "CpuMega", "Network", "NetworkUnassigned", "Human",
    "NetworkCpuEasy", "NetworkCpu", "NetworkCpuUltra", "NetworkCpuMega"};

int rowY(int slot) { return 620 - 22 * slot; }

}  // namespace

MenuStateConnectedGame::MenuStateConnectedGame(Program *program, MainMenu *mainMenu, int returnTarget)
    : MenuState(program, mainMenu, cameraName),
      buttonDisconnect(containerTitle, "buttonDisconnect"),
      buttonPlayNow(containerTitle, "buttonPlayNow"),
      listBoxPlayerStatus(containerTitle, "listBoxPlayerStatus"),
      buttonCancelDownloads(containerTitle, "buttonCancelDownloads"),
      labelStatus(containerTitle, "labelStatus"),
      labelInfo(containerTitle, "labelInfo"),
      labelDataSynchInfo(containerTitle, "labelDataSynchInfo"),
      labelMap(containerTitle, "labelMap"),
      labelTechTree(containerTitle, "labelTechTree"),
      labelTileset(containerTitle, "labelTileset"),
      listBoxMap(containerTitle, "listBoxMap"),
      listBoxTechTree(containerTitle, "listBoxTechTree"),
      listBoxTileset(containerTitle, "listBoxTileset"),
      labelFogOfWar(containerTitle, "labelFogOfWar"),
      listBoxFogOfWar(containerTitle, "listBoxFogOfWar"),
      labelAllowObservers(containerTitle, "labelAllowObservers"),
      checkBoxAllowObservers(containerTitle, "checkBoxAllowObservers"),
      returnTarget(returnTarget),
      ftpMessageBox(containerTitle, "ftpMessageBox"),
      comboBoxLoadSetup(containerTitle, "comboBoxLoadSetup"),
      labelSaveSetupName(containerTitle, "labelSaveSetupName"),
      buttonSaveSetup(containerTitle, "buttonSaveSetup"),
      buttonLoadSetup(containerTitle, "buttonLoadSetup"),
      buttonDeleteSetup(containerTitle, "buttonDeleteSetup"),
      checkBoxScenario(containerTitle, "checkBoxScenario"),
      labelScenario(containerTitle, "labelScenario"),
      listBoxScenario(containerTitle, "listBoxScenario"),
      mainMessageBox(containerTitle, "mainMessageBox") {
    containerName = containerTitle;
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const std::string index = std::to_string(slot);
        labelPlayers[slot].registerGraphicComponent(containerTitle, "labelPlayers" + index);
        labelPlayerNames[slot].registerGraphicComponent(containerTitle, "labelPlayerNames" + index);
        listBoxControls[slot].registerGraphicComponent(containerTitle, "listBoxControls" + index);
        listBoxFactions[slot].registerGraphicComponent(containerTitle, "listBoxFactions" + index);
        listBoxTeams[slot].registerGraphicComponent(containerTitle, "listBoxTeams" + index);
    }
    placeWidgets();
    placeScenarioWidgets();
    setTexts();
    buildScenarioList();
    GraphicComponent::applyAllCustomProperties(containerName);
    chatManager.init(&console, -1, true, "");
    mapPreviewEnabled = Config::getInstance().getBool("MapPreview", "true");
    factionPreviewEnabled = Config::getInstance().getBool("FactionPreview", "true");
    ftpMessageBox.init2(text("Yes"), text("NoDownload"), 450, 200);
    ftpMessageBox.setEnabled(false);
    ClientInterface *client = clientInterface();
    if (client != nullptr && Config::getInstance().getBool("EnableFTPXfer", "true") &&
        client->getServerFTPPort() > 0) {
        downloads = std::make_unique<LobbyDownloads>(*client);
    }
    const LobbyModLookup::Texts lookupTexts = {
        text("MasterServerMissing"),
        {text("ModErrorGettingServerData"), Lang::getInstance().getString("ModErrorGettingServerData", "english")}};
    modLookup = std::make_unique<LobbyModLookup>(MasterServerRequests::fromSettings(Config::getInstance()),
                                                 LobbyModLookup::foldersFromSettings(), lookupTexts);
}

MenuStateConnectedGame::~MenuStateConnectedGame() {
    forgetMapPreviewTexture();
    modLookup.reset();
    downloads.reset();
    // Leaving by any road but the launch drops the connection: a lobby that
    // is gone cannot answer the host.
    if (!launchingNewGame) {
        if (ClientInterface *client = clientInterface()) client->close();
    }
}

ClientInterface *MenuStateConnectedGame::clientInterface() const {
    return NetworkManager::getInstance().getClientInterface(false);
}

void MenuStateConnectedGame::placeWidgets() {
    listBoxPlayerStatus.init(195, 180, 165, 22, Shared::Graphics::Vec3f(0.0f, 1.0f, 0.0f));
    buttonDisconnect.init(370, 180, 125, 22);
    buttonPlayNow.init(505, 180, 125, 22);
    buttonCancelDownloads.init(685, 180, 150, 22);
    labelMap.init(165, 408, 70, 20);
    listBoxMap.init(165, 388, 220, 22);
    labelTechTree.init(390, 410, 70, 20);
    listBoxTechTree.init(390, 388, 180, 22);
    labelTileset.init(390, 366, 70, 20);
    listBoxTileset.init(390, 344, 180, 22);
    labelFogOfWar.init(165, 280, 165, 20);
    listBoxFogOfWar.init(165, 258, 165, 22);
    labelAllowObservers.init(770, 356, 80, 20);
    checkBoxAllowObservers.init(750, 358, 16, 16);
    checkBoxAllowObservers.setValue(true);
    labelStatus.init(30, 728);
    labelInfo.init(30, 758);
    labelDataSynchInfo.init(30, 668);
    labelInfo.setFont(CoreData::getInstance().getMenuFontBig());
    labelInfo.setFont3D(CoreData::getInstance().getMenuFontBig3D());
    std::vector<std::string> teams;
    for (int team = 1; team <= GameSettings::slotCount + 1; ++team) teams.push_back(std::to_string(team));
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int y = rowY(slot);
        labelPlayers[slot].init(4, y + 2);
        labelPlayers[slot].setText(std::to_string(slot + 1));
        labelPlayerNames[slot].init(35, y);
        listBoxControls[slot].init(165, y, 174, 22);
        listBoxFactions[slot].init(416, y, 147, 22);
        listBoxFactions[slot].setArrowsAtLeft(true);
        listBoxTeams[slot].init(565, y, 60, 22);
        listBoxTeams[slot].setItems(teams);
        listBoxTeams[slot].setSelectedItemIndex(slot);
        for (GraphicListBox *list : {&listBoxControls[slot], &listBoxFactions[slot], &listBoxTeams[slot]}) {
            list->setEditable(false);
        }
    }
    for (GraphicListBox *list : {&listBoxMap, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar}) {
        list->setEditable(false);
    }
    checkBoxAllowObservers.setEditable(false);
    comboBoxLoadSetup.init(700, 310, 220, 22);
    buttonDeleteSetup.init(700, 288, 110, 22);
    buttonLoadSetup.init(810, 288, 110, 22);
    labelSaveSetupName.init(700, 266, 110, 20);
    labelSaveSetupName.setEditable(true);
    labelSaveSetupName.setMaxEditWidth(16);
    labelSaveSetupName.setMaxEditRenderWidth(110);
    labelSaveSetupName.setRenderBackground(true);
    const float grey = 230.0f / 255.0f;
    labelSaveSetupName.setBackgroundColor(Shared::Graphics::Vec4f(grey, grey, grey, 0.4f));
    buttonSaveSetup.init(810, 266, 110, 22);
}

void MenuStateConnectedGame::setTexts() {
    buttonDisconnect.setText(text("Return"));
    buttonPlayNow.setText(text("PlayNow"));
    buttonCancelDownloads.setText(text("CancelDownloads"));
    // A new language keeps the chosen status.
    const int status = listBoxPlayerStatus.getItemCount() > 0 ? listBoxPlayerStatus.getSelectedItemIndex() : 2;
    listBoxPlayerStatus.setItems({text("PlayerStatusSetup"), text("PlayerStatusBeRightBack"), text("PlayerStatusReady")});
    listBoxPlayerStatus.setSelectedItemIndex(status, false);
    showPlayerStatusColour();
    labelMap.setText(text("Map"));
    labelTechTree.setText(text("TechTree"));
    labelTileset.setText(text("Tileset"));
    labelFogOfWar.setText(text("FogOfWar"));
    labelAllowObservers.setText(text("AllowObservers"));
    labelScenario.setText(text("NetworkScenarios"));
    const int fog = std::max(0, listBoxFogOfWar.getSelectedItemIndex());
    listBoxFogOfWar.setItems({text("Enabled"), text("Explored"), text("Disabled")});
    listBoxFogOfWar.setSelectedItemIndex(fog, false);
    buttonDeleteSetup.setText(text("Delete"));
    buttonLoadSetup.setText(text("Load"));
    buttonSaveSetup.setText(text("Save"));
    refreshSavedSetupNames();
    std::vector<std::string> controls;
    for (const char *key : controlKeys) controls.push_back(text(key));
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int selected = std::max(0, listBoxControls[slot].getSelectedItemIndex());
        listBoxControls[slot].setItems(controls);
        listBoxControls[slot].setSelectedItemIndex(slot == 0 && !shownSettingsValid ? ctHuman : selected);
    }
}

void MenuStateConnectedGame::reloadUI() {
    console.resetFonts();
    setTexts();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

void MenuStateConnectedGame::setStatus(const std::string &status) { labelStatus.setText(status); }

bool MenuStateConnectedGame::hasNetworkGameSettings() const {
    for (const GraphicListBox &list : listBoxControls) {
        const int control = list.getSelectedItemIndex();
        if (control == ctNetwork || control == ctNetworkUnassigned) return true;
    }
    return false;
}

void MenuStateConnectedGame::returnToJoinMenu() {
    launchingNewGame = true;
    if (ClientInterface *client = clientInterface()) client->close();
    mainMenu->setState(new MenuStateJoinGame(program, mainMenu, false, "0.0.0.0", -1));
}

void MenuStateConnectedGame::logRefusal(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "Lobby: %s\n", text.c_str());
    std::fprintf(stderr, "Lobby: %s\n", text.c_str());
}

}}  // namespace Zorvan::Game
