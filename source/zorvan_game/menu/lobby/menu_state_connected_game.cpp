#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <exception>

#include "facilities/game_util.h"
#include "game/game.h"
#include "game/console/peer_languages.h"
#include "game/join_in_progress.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/lobby/host_settings_check.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/main_menu.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

const char *const MenuStateConnectedGame::containerTitle = "ClientConnectedGame";
const char *const MenuStateConnectedGame::randomFactionName = "*Random*";

namespace {

const char *const cameraName = "connected-game";
const char *const controlKeys[controlTypeCount] = {
    "Closed", "CpuEasy", "Cpu", "CpuUltra", "CpuMega", "Network", "NetworkUnassigned", "Human",
    "NetworkCpuEasy", "NetworkCpu", "NetworkCpuUltra", "NetworkCpuMega"};

int rowY(int slot) { return 620 - 22 * slot; }

void logRefusal(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "Lobby: %s\n", text.c_str());
    std::fprintf(stderr, "Lobby: %s\n", text.c_str());
}

}  // namespace

MenuStateConnectedGame::MenuStateConnectedGame(Program *program, MainMenu *mainMenu, int returnTarget)
    : MenuState(program, mainMenu, cameraName),
      buttonDisconnect(containerTitle, "buttonDisconnect"),
      labelStatus(containerTitle, "labelStatus"),
      labelInfo(containerTitle, "labelInfo"),
      labelDataSynchInfo(containerTitle, "labelDataSynchInfo"),
      labelMap(containerTitle, "labelMap"),
      labelTechTree(containerTitle, "labelTechTree"),
      labelTileset(containerTitle, "labelTileset"),
      listBoxMap(containerTitle, "listBoxMap"),
      listBoxTechTree(containerTitle, "listBoxTechTree"),
      listBoxTileset(containerTitle, "listBoxTileset"),
      returnTarget(returnTarget) {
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
    setTexts();
    GraphicComponent::applyAllCustomProperties(containerName);
}

MenuStateConnectedGame::~MenuStateConnectedGame() {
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
    buttonDisconnect.init(370, 180, 125, 22);
    labelMap.init(165, 408, 70, 20);
    listBoxMap.init(165, 388, 220, 22);
    labelTechTree.init(390, 410, 70, 20);
    listBoxTechTree.init(390, 388, 180, 22);
    labelTileset.init(390, 366, 70, 20);
    listBoxTileset.init(390, 344, 180, 22);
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
    for (GraphicListBox *list : {&listBoxMap, &listBoxTechTree, &listBoxTileset}) list->setEditable(false);
}

void MenuStateConnectedGame::setTexts() {
    buttonDisconnect.setText(text("Return"));
    labelMap.setText(text("Map"));
    labelTechTree.setText(text("TechTree"));
    labelTileset.setText(text("Tileset"));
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

void MenuStateConnectedGame::update() {
    ClientInterface *client = clientInterface();
    if (client == nullptr || launchingNewGame) return;
    try {
        if (client->isConnected()) client->updateLobby();
    } catch (const std::exception &error) {
        const std::string what = error.what();
        const std::string firstLine = what.substr(0, what.find('\n'));
        logRefusal("the host's message was refused: " + firstLine);
        setStatus(firstLine);
    }
    if (!client->isConnected()) {
        // A refusal already on the status line stays there. A host that went
        // away is closed on this side too, so that the interface's own step
        // stops reporting the lost connection.
        if (getStatusText().empty()) setStatus(text("Disconnected"));
        if (client->isHandshakeComplete()) client->close();
        return;
    }
    if (client->getGameSettingsReceivedCount() != appliedSettingsCount) {
        appliedSettingsCount = client->getGameSettingsReceivedCount();
        takeOverSettings(*client->getGameSettings());
        dataSynchShown = false;
    }
    if (!dataSynchShown && client->getDataCheckReceived()) showDataSynch(*client);
    if (updateJoinInProgress(*client)) return;
    if (client->getLaunchGame() && shownSettingsValid) launchMatch();
}

// What differs from the host's content, as the client interface's check of
// the host's checksums found it; built once per check, not every frame.
void MenuStateConnectedGame::showDataSynch(const ClientInterface &client) {
    dataSynchShown = true;
    std::string info;
    if (!client.getMapCRCMatches()) info += text("DataNotSynchedMap") + " " + shownSettings.getMap() + "\n";
    if (!client.getTilesetCRCMatches()) {
        info += text("DataNotSynchedTileset") + " " + shownSettings.getTileset() + "\n";
    }
    if (!client.getTechCRCMatches()) {
        info += text("DataNotSynchedTechtree") + " " + shownSettings.getTech() + "\n" + client.getTechMismatchReport();
    }
    labelDataSynchInfo.setText(info);
}

bool MenuStateConnectedGame::updateJoinInProgress(ClientInterface &client) {
    if (joinInProgress == nullptr) {
        if (!client.isJoiningGameInProgress() || !shownSettingsValid) return false;
        joinInProgress = std::make_unique<JoinInProgress>(client);
        sendJoinWelcome(client);
    }
    joinInProgress->update();
    switch (joinInProgress->getStage()) {
    case JoinInProgress::failed:
        refuseJoin(client, joinInProgress->getError());
        return false;
    case JoinInProgress::saveReady:
        try {
            std::unique_ptr<Game> match = joinInProgress->newMatch(program);
            launchingNewGame = true;
            joinInProgress.reset();
            // Deletes the menus with this screen: nothing of it is touched after.
            program->setState(match.release());
            return true;
        } catch (const std::exception &error) {
            refuseJoin(client, error.what());
        }
        return false;
    default:
        return false;
    }
}

// Each player of the match reads the newcomer's greeting in its own language.
// Language files come with downloaded content, so their text is filled only
// through the checked format.
void MenuStateConnectedGame::sendJoinWelcome(ClientInterface &client) {
    static const char *const english = "Player: %s has connected to the game and would like to join.";
    Lang &lang = Lang::getInstance();
    const std::string name = client.getHumanPlayerName(-1);
    for (const std::string &language : PeerLanguages::ofSettings(lang, *client.getGameSettings())) {
        const std::string translated = lang.hasString("JoinPlayerToCurrentGameWelcome", language)
                                           ? lang.getString("JoinPlayerToCurrentGameWelcome", language)
                                           : english;
        client.sendTextMessage(CheckedTextFormat::format(translated, english, {name}), -1, lang.isLanguage(language),
                               language);
    }
}

// The player is told once why the match could not be joined; the connection
// closes, so no later update tries again and nothing stale is loaded.
void MenuStateConnectedGame::refuseJoin(ClientInterface &client, const std::string &error) {
    const std::string firstLine = error.substr(0, error.find('\n'));
    joinInProgress.reset();
    logRefusal("joining the running match failed: " + firstLine);
    console.addLine(firstLine);
    setStatus(firstLine);
    client.close();
}

void MenuStateConnectedGame::takeOverSettings(const GameSettings &settings) {
    std::string problem;
    if (!HostSettingsCheck::isUsable(settings, &problem)) {
        // The last good settings stay on screen.
        logRefusal("the host's settings were not taken over: " + problem);
        return;
    }
    shownSettings = settings;
    shownSettingsValid = true;
    showContentName(listBoxMap, settings.getMap());
    showContentName(listBoxTileset, settings.getTileset());
    showContentName(listBoxTechTree, settings.getTech());
    reloadFactions(settings.getTech());
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxControls[slot].setSelectedItemIndex(ctClosed);
        listBoxFactions[slot].setSelectedItemIndex(listBoxFactions[slot].getItemCount() > 0 ? 0 : -1, false);
        labelPlayerNames[slot].setText("");
    }
    for (int factionIndex = 0; factionIndex < settings.getFactionCount(); ++factionIndex) {
        if (!HostSettingsCheck::isSlotUsable(settings, factionIndex, &problem)) {
            logRefusal("a faction of the host's settings was skipped: " + problem);
            continue;
        }
        showSlot(settings, factionIndex);
    }
    const int own = settings.getThisFactionIndex();
    const bool ownValid = own >= 0 && own < settings.getFactionCount();
    setStatus(ownValid ? "" : text("WaitingHost"));
}

void MenuStateConnectedGame::showSlot(const GameSettings &settings, int factionIndex) {
    const int slot = settings.getStartLocationIndex(factionIndex);
    const bool own = factionIndex == settings.getThisFactionIndex();
    ControlType control = settings.getFactionControl(factionIndex);
    if (own && control == ctNetwork) control = ctHuman;
    listBoxControls[slot].setSelectedItemIndex(control);
    listBoxTeams[slot].setSelectedItemIndex(settings.getTeam(factionIndex));
    labelPlayerNames[slot].setText(settings.getNetworkPlayerName(factionIndex));
    const std::string faction = settings.getFactionTypeName(factionIndex);
    const auto found = std::find(factionFiles.begin(), factionFiles.end(), faction);
    if (found != factionFiles.end()) {
        listBoxFactions[slot].setSelectedItemIndex(static_cast<int>(found - factionFiles.begin()));
    }
    listBoxFactions[slot].setEditable(own);
    listBoxTeams[slot].setEditable(own);
}

void MenuStateConnectedGame::showContentName(GraphicListBox &list, const std::string &name) {
    const bool present = !name.empty() && HostSettingsCheck::isPlainContentName(name);
    list.setItems({present ? formatNameForDisplay(name) : text("DataMissing")});
    list.setSelectedItemIndex(0);
}

void MenuStateConnectedGame::reloadFactions(const std::string &tech) {
    if (tech == currentFactionName) return;
    currentFactionName = tech;
    factionFiles.clear();
    // A tech tree name that is not one plain folder name is never looked up:
    // "../x" would list factions outside the data folders.
    if (HostSettingsCheck::isPlainContentName(tech)) {
        for (std::string folder : Config::getInstance().getPathListForType(ptTechs, "")) {
            if (!folder.empty() && folder.back() != '/') folder += '/';
            Shared::PlatformCommon::findFoldersInPath(folder + tech + "/factions/", factionFiles, false);
            if (!factionFiles.empty()) break;
        }
    }
    if (factionFiles.empty()) listBoxTechTree.setItems({text("DataMissing")});
    std::vector<std::string> display;
    for (const std::string &faction : factionFiles) display.push_back(formatNameForDisplay(faction));
    factionFiles.push_back(randomFactionName);
    display.push_back("*" + text("Random") + "*");
    for (GraphicListBox &list : listBoxFactions) {
        list.setItems(factionFiles, display);
        list.setSelectedItemIndex(0);
    }
}

void MenuStateConnectedGame::requestOwnSlotChange(int slot, int toTeam) {
    ClientInterface *client = clientInterface();
    if (client == nullptr || !shownSettingsValid) return;
    // The host's faction list holds the names as they are shown
    // ("Highguard" for the folder "highguard"): the request names the
    // faction as that list does, or the host finds no such entry and drops
    // the whole request, the team with it.
    const int faction = listBoxFactions[slot].getSelectedItemIndex();
    const std::string factionName = faction >= 0 && faction < static_cast<int>(factionFiles.size())
                                        ? formatNameForDisplay(factionFiles[faction])
                                        : std::string();
    const int own = shownSettings.getThisFactionIndex();
    const std::string name = own >= 0 && own < shownSettings.getFactionCount()
                                 ? shownSettings.getNetworkPlayerName(own)
                                 : client->getHumanPlayerName();
    client->sendSwitchSetupRequest(factionName, slot, -1, toTeam, name, npstReady, 0,
                                   Lang::getInstance().getLanguage());
}

void MenuStateConnectedGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (buttonDisconnect.mouseClick(x, y)) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        returnToJoinMenu();
        return;
    }
    if (!shownSettingsValid) return;
    const int own = shownSettings.getThisFactionIndex();
    if (own < 0 || own >= shownSettings.getFactionCount() ||
        !HostSettingsCheck::isSlotUsable(shownSettings, own, nullptr)) {
        return;
    }
    const int slot = shownSettings.getStartLocationIndex(own);
    if (listBoxFactions[slot].mouseClick(x, y, "")) {
        requestOwnSlotChange(slot, -1);
    } else if (listBoxTeams[slot].mouseClick(x, y, "")) {
        requestOwnSlotChange(slot, listBoxTeams[slot].getSelectedItemIndex());
    }
}

void MenuStateConnectedGame::mouseMove(int x, int y, const void *) {
    buttonDisconnect.mouseMove(x, y);
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxFactions[slot].mouseMove(x, y);
        listBoxTeams[slot].mouseMove(x, y);
    }
}

void MenuStateConnectedGame::keyDown(SDL_KeyboardEvent key) {
    if (isBoundKey("ExitKey", key)) {
        returnToJoinMenu();
        return;
    }
    handleLayoutSaveKey(key);
}

void MenuStateConnectedGame::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    renderer.renderButton(&buttonDisconnect);
    for (const GraphicLabel *label :
         {&labelMap, &labelTechTree, &labelTileset, &labelStatus, &labelInfo, &labelDataSynchInfo}) {
        renderer.renderLabel(label);
    }
    for (const GraphicListBox *list : {&listBoxMap, &listBoxTechTree, &listBoxTileset}) renderer.renderListBox(list);
    const int shownSlots = shownSettingsValid ? GameSettings::slotCount : 1;
    for (int slot = 0; slot < shownSlots; ++slot) {
        renderer.renderLabel(&labelPlayers[slot]);
        renderer.renderLabel(&labelPlayerNames[slot]);
        renderer.renderListBox(&listBoxControls[slot]);
        if (listBoxControls[slot].getSelectedItemIndex() != ctClosed) {
            renderer.renderListBox(&listBoxFactions[slot]);
            renderer.renderListBox(&listBoxTeams[slot]);
        }
    }
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (program != nullptr) program->renderProgramMessageBox();
}

bool MenuStateConnectedGame::hasNetworkGameSettings() const {
    for (const GraphicListBox &list : listBoxControls) {
        const int control = list.getSelectedItemIndex();
        if (control == ctNetwork || control == ctNetworkUnassigned) return true;
    }
    return false;
}

void MenuStateConnectedGame::launchMatch() {
    // The settings as the client interface took them from the launch: the
    // own faction index is set there. They are checked as the lobby's are,
    // before anything becomes a folder name.
    const GameSettings launched = *clientInterface()->getGameSettings();
    std::string problem;
    bool usable = HostSettingsCheck::isUsable(launched, &problem);
    for (int faction = 0; usable && faction < launched.getFactionCount(); ++faction) {
        usable = HostSettingsCheck::isSlotUsable(launched, faction, &problem);
    }
    if (usable) {
        try {
            launched.checkContentNames();
        } catch (const std::exception &error) {
            usable = false;
            problem = error.what();
        }
    }
    launchingNewGame = true;
    if (!usable) {
        // One message, and the connection closes cleanly: no later update
        // retries a launch that cannot start.
        logRefusal("the host's launch was refused: " + problem);
        clientInterface()->close();
        setStatus(text("Disconnected"));
        launchingNewGame = false;
        return;
    }
    program->setState(new Game(program, launched, false));
}

void MenuStateConnectedGame::returnToJoinMenu() {
    launchingNewGame = true;
    if (ClientInterface *client = clientInterface()) client->close();
    mainMenu->setState(new MenuStateJoinGame(program, mainMenu, false, "0.0.0.0", -1));
}

}}  // namespace Zorvan::Game
