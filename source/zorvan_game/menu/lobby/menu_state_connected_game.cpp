// The joining player's lobby: its widgets, their texts, and the ways out of
// it. The rest of the screen lives in the files named after their concern.
#include "menu/lobby/menu_state_connected_game.h"

#include <cstdio>
#include <memory>

#include "game/console/peer_languages.h"
#include "game/join_in_progress.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "menu/browser/menu_state_masterserver.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "types/tech_tree.h"
#include "util/system_flags.h"
#include "network/player_name.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

// Every widget registers under this title, and reloadUI finds them again by it.
const char *const MenuStateConnectedGame::containerTitle = "ClientConnectedGame";
const char *const MenuStateConnectedGame::randomFactionName = "*Random*";
const char *const MenuStateConnectedGame::observerFactionName = "*Observer*";

namespace {

const char *const cameraName = "connected-game";

// The position in this table is the control type: list indices are compared with ctHuman and
// ctNetwork directly, so the order has to follow the enumeration. A type added without a key here
// would leave a null pointer for setTexts to look up.
const char *const controlKeys[controlTypeCount] = {
    "Closed", "CpuEasy", "Cpu", "CpuUltra", "CpuMega", "Network", "NetworkUnassigned", "Human",
    "NetworkCpuEasy", "NetworkCpu", "NetworkCpuUltra", "NetworkCpuMega"};

// Rows run downwards from slot 0 at 620, 22 apart; slot 3 lies at 620 - 66 = 554.
int rowY(int slot) { return 620 - 22 * slot; }

// The room a player's name has on a row.
const int playerNameRenderWidth = 127;

}  // namespace

// The steps of the body build on each other: names are registered first, then the widgets are
// placed, then filled with texts, and the custom properties are applied to the finished widgets.
// The mod lookup starts last, as its thread runs from its construction on.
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
    // Has to equal the title the widgets register under, since the custom properties and the font
    // reload go by containerName.
    containerName = containerTitle;
    // Array elements cannot get their names in the initializer list, so each is registered here
    // with its slot number added, as in "labelPlayers0" for the first row.
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const std::string index = std::to_string(slot);
        labelPlayers[slot].registerGraphicComponent(containerTitle, "labelPlayers" + index);
        labelPlayerNames[slot].registerGraphicComponent(containerTitle, "labelPlayerNames" + index);
        listBoxControls[slot].registerGraphicComponent(containerTitle, "listBoxControls" + index);
        listBoxFactions[slot].registerGraphicComponent(containerTitle, "listBoxFactions" + index);
        listBoxTeams[slot].registerGraphicComponent(containerTitle, "listBoxTeams" + index);
        labelNetStatus[slot].registerGraphicComponent(containerTitle, "labelNetStatus" + index);
        grabSlotButton[slot].registerGraphicComponent(containerTitle, "grabSlotButton" + index);
        listBoxRMultiplier[slot].registerGraphicComponent(containerTitle, "listBoxRMultiplier" + index);
        labelPlayerStatus[slot].registerGraphicComponent(containerTitle, "labelPlayerStatus" + index);
    }
    // These widgets are default-constructed and get their names here, through the base class they
    // share.
    for (auto named : std::initializer_list<std::pair<GraphicComponent *, const char *>>{
             {&labelControl, "labelControl"},
             {&labelRMultiplier, "labelRMultiplier"},
             {&labelFaction, "labelFaction"},
             {&labelTeam, "labelTeam"},
             {&labelMapFilter, "labelMapFilter"},
             {&listBoxMapFilter, "listBoxMapFilter"},
             {&labelMapInfo, "labelMapInfo"},
             // Registered under the name of the info line it lies over.
             {&labelWaitingForPlayers, "labelInfo"},
             {&labelEnableSwitchTeamMode, "labelEnableSwitchTeamMode"},
             {&checkBoxEnableSwitchTeamMode, "checkBoxEnableSwitchTeamMode"},
             {&labelAISwitchTeamAcceptPercent, "labelAISwitchTeamAcceptPercent"},
             {&listBoxAISwitchTeamAcceptPercent, "listBoxAISwitchTeamAcceptPercent"},
             {&labelAllowTeamUnitSharing, "labelAllowTeamUnitSharing"},
             {&checkBoxAllowTeamUnitSharing, "checkBoxAllowTeamUnitSharing"},
             {&labelAllowTeamResourceSharing, "labelAllowTeamResourceSharing"},
             {&checkBoxAllowTeamResourceSharing, "checkBoxAllowTeamResourceSharing"},
             {&labelFallbackCpuMultiplier, "labelFallbackCpuMultiplier"},
             {&listBoxFallbackCpuMultiplier, "listBoxFallbackCpuMultiplier"},
             {&labelAllowNativeLanguageTechtree, "labelAllowNativeLanguageTechtree"},
             {&checkBoxAllowNativeLanguageTechtree, "checkBoxAllowNativeLanguageTechtree"}}) {
        named.first->registerGraphicComponent(containerTitle, named.second);
    }
    techTree = std::make_unique<TechTree>(Config::getInstance().getPathListForType(ptTechs, ""));
    placeWidgets();
    placeScenarioWidgets();
    setTexts();
    buildScenarioList();
    GraphicComponent::applyAllCustomProperties(containerName);
    console.addLine(musicHintLine(), false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
    chatManager.init(&console, -1, true, "");
    // Reads the chat line's position, so it has to follow the chat manager's init.
    keepConsoleUnder(chatManager.getYPos());
    mapPreviewEnabled = Config::getInstance().getBool("MapPreview", "true");
    factionPreviewEnabled = Config::getInstance().getBool("FactionPreview", "true");
    // Prepared once with its two answers and kept disabled until there is something to ask.
    ftpMessageBox.init2(text("Yes"), text("NoDownload"), 450, 200);
    ftpMessageBox.setEnabled(false);
    ClientInterface *client = clientInterface();
    // The client is tested first because it may be null. If any of the three conditions fails,
    // downloads stays null, and hasDownloads and hasRunningDownloads answer false.
    if (client != nullptr && Config::getInstance().getBool("EnableFTPXfer", "true") &&
        client->getServerFTPPort() > 0) {
        downloads = std::make_unique<LobbyDownloads>(*client);
    }
    // The lookup keeps its own copy of these texts, so its thread reads neither this local
    // variable nor the language tables. The second text is given in the player's language first
    // and in English after it.
    const LobbyModLookup::Texts lookupTexts = {
        text("MasterServerMissing"),
        {text("ModErrorGettingServerData"), Lang::getInstance().getString("ModErrorGettingServerData", "english")}};
    modLookup = std::make_unique<LobbyModLookup>(MasterServerRequests::fromSettings(Config::getInstance()),
                                                 LobbyModLookup::foldersFromSettings(), lookupTexts);
}

// Both helpers are ended before the connection is closed: the downloads were made from the client
// interface and must not outlive its use here.
MenuStateConnectedGame::~MenuStateConnectedGame() {
    forgetMapPreviewTexture();
    // Blocks until the lookup's task has returned; the lookup's destructor cancels a request under
    // way to keep that short.
    modLookup.reset();
    downloads.reset();
    // Leaving by any road but the launch drops the connection: a lobby that
    // is gone cannot answer the host.
    if (!launchingNewGame) {
        // The flag is also set by returnToJoinMenu, which has closed the connection itself by
        // then.
        if (ClientInterface *client = clientInterface()) client->close();
    }
}

// Asked for anew at each use instead of being kept. The result can be null, so callers test it
// before they use it.
ClientInterface *MenuStateConnectedGame::clientInterface() const {
    return NetworkManager::getInstance().getClientInterface(false);
}

// Heights count upwards from the bottom of the screen, which is why a caption has a larger y than
// the list under it: labelMap at 408, listBoxMap at 388. The values here are only starting ones;
// the host's settings replace them once they arrive.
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
    // The info line is drawn in the row of the administrator's waiting line,
    // which takes its place while shown; above the status line it would lie
    // off the screen.
    labelInfo.init(30, 703);
    labelDataSynchInfo.init(30, 668);
    for (GraphicLabel *label : {&labelInfo, &labelDataSynchInfo}) {
        label->setFont(CoreData::getInstance().getMenuFontBig());
        label->setFont3D(CoreData::getInstance().getMenuFontBig3D());
    }
    blinkStartTime = std::time(nullptr);
    std::vector<std::string> teams;
    // One team more than there are slots: with 8 slots the entries are "1" to "9", and the last,
    // at index 8, is observerTeamIndex.
    for (int team = 1; team <= GameSettings::slotCount + 1; ++team) teams.push_back(std::to_string(team));
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int y = rowY(slot);
        labelPlayers[slot].init(4, y + 2);
        labelPlayers[slot].setText(std::to_string(slot + 1));
        labelPlayerNames[slot].init(35, y);
        // Three limits hold at once: characters, bytes and drawn width. A name in a script with
        // several bytes per character can reach the byte limit well before the character limit.
        labelPlayerNames[slot].setMaxEditWidth(maxPlayerNameCharacters);
        labelPlayerNames[slot].setMaxEditBytes(static_cast<int>(maxPlayerNameBytes));
        labelPlayerNames[slot].setMaxEditRenderWidth(playerNameRenderWidth);
        labelNetStatus[slot].init(628, y, 60, 20);
        labelNetStatus[slot].setText("V");
        labelNetStatus[slot].setFont(CoreData::getInstance().getDisplayFontSmall());
        labelNetStatus[slot].setFont3D(CoreData::getInstance().getDisplayFontSmall3D());
        grabSlotButton[slot].init(631, y, 35, 17);
        grabSlotButton[slot].setText(">");
        listBoxControls[slot].init(165, y, 174, 22);
        listBoxFactions[slot].init(416, y, 147, 22);
        listBoxFactions[slot].setArrowsAtLeft(true);
        listBoxTeams[slot].init(565, y, 60, 22);
        listBoxTeams[slot].setItems(teams);
        // Until the host's settings come, each slot stands in a team of its own: slot 0 shows "1",
        // slot 1 shows "2".
        listBoxTeams[slot].setSelectedItemIndex(slot);
        for (GraphicListBox *list : {&listBoxControls[slot], &listBoxFactions[slot], &listBoxTeams[slot]}) {
            // Rows start locked, because which one belongs to this player is known only from the
            // host's settings.
            list->setEditable(false);
        }
    }
    for (GraphicComponent *list :
         std::initializer_list<GraphicComponent *>{&listBoxMap, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar}) {
        // The match's content is the host's choice, so these lists start read-only; only a
        // headless server's administrator gets to change them.
        list->setEditable(false);
    }
    checkBoxAllowObservers.setEditable(false);
    comboBoxLoadSetup.init(390, 310, 220, 22);
    buttonDeleteSetup.init(390, 288, 110, 22);
    buttonLoadSetup.init(500, 288, 110, 22);
    labelSaveSetupName.init(390, 266, 110, 20);
    labelSaveSetupName.setEditable(true);
    labelSaveSetupName.setMaxEditWidth(16);
    // The same 110 as the label's own width, so typed text stays inside its background.
    labelSaveSetupName.setMaxEditRenderWidth(110);
    labelSaveSetupName.setRenderBackground(true);
    const float grey = 230.0f / 255.0f;
    labelSaveSetupName.setBackgroundColor(Shared::Graphics::Vec4f(grey, grey, grey, 0.4f));
    buttonSaveSetup.init(500, 266, 110, 22);
    placeOptionWidgets();
}

// Runs from the constructor and again from reloadUI after a change of language. Refilling a list
// must therefore not lose its choice: each selected index is read before setItems and set again
// after it.
void MenuStateConnectedGame::setTexts() {
    buttonDisconnect.setText(text("Return"));
    buttonPlayNow.setText(text("PlayNow"));
    buttonCancelDownloads.setText(text("CancelDownloads"));
    downloadingText = text("ModDownloading");
    // A new language keeps the chosen status.
    const int status = listBoxPlayerStatus.getItemCount() > 0 ? listBoxPlayerStatus.getSelectedItemIndex() : 2;
    // The order fixes the meaning of the index: 0 setting up, 1 be right back, 2 ready. On the
    // first call the list is still empty, so 2 is taken and a joiner begins as ready.
    listBoxPlayerStatus.setItems({text("PlayerStatusSetup"), text("PlayerStatusBeRightBack"), text("PlayerStatusReady")});
    listBoxPlayerStatus.setSelectedItemIndex(status, false);
    // The colour depends on the chosen status, so it is set after the selection.
    showPlayerStatusColour();
    labelMap.setText(text("Map"));
    labelTechTree.setText(text("TechTree"));
    labelTileset.setText(text("Tileset"));
    labelFogOfWar.setText(text("FogOfWar"));
    labelAllowObservers.setText(text("AllowObservers"));
    labelScenario.setText(text("NetworkScenarios"));
    // A negative index, meaning nothing is selected, becomes 0, which is fog enabled.
    const int fog = std::max(0, listBoxFogOfWar.getSelectedItemIndex());
    listBoxFogOfWar.setItems({text("Enabled"), text("Explored"), text("Disabled")});
    listBoxFogOfWar.setSelectedItemIndex(fog, false);
    buttonDeleteSetup.setText(text("Delete"));
    buttonLoadSetup.setText(text("Load"));
    buttonSaveSetup.setText(text("Save"));
    refreshSavedSetupNames();
    setOptionTexts();
    std::vector<std::string> controls;
    // Looked up once and shared by all rows, in the order of the control types.
    for (const char *key : controlKeys) controls.push_back(text(key));
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int selected = std::max(0, listBoxControls[slot].getSelectedItemIndex());
        listBoxControls[slot].setItems(controls);
        // Before the first host settings, slot 0 is shown as human whatever its list held; the
        // other rows keep their index. Once settings were taken over, every row keeps what they
        // chose.
        listBoxControls[slot].setSelectedItemIndex(slot == 0 && !shownSettingsValid ? ctHuman : selected);
    }
}

void MenuStateConnectedGame::reloadUI() {
    console.resetFonts();
    setTexts();
    // The info line looks its text up only when its key changes, so without this reset it would
    // stay in the old language.
    infoLineKey = nullptr;
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
    // The names were cut to fit the widths of the old fonts and have to be fitted again.
    for (FittedLabelText &name : shownPlayerNames) name.forget();
}

void MenuStateConnectedGame::setStatus(const std::string &status) { labelStatus.setText(status); }

// Reads the control lists as they stand on the screen, not the stored settings. Only the two plain
// network types count; a row set to "NetworkCpu" does not.
bool MenuStateConnectedGame::hasNetworkGameSettings() const {
    for (const GraphicListBox &list : listBoxControls) {
        const int control = list.getSelectedItemIndex();
        if (control == ctNetwork || control == ctNetworkUnassigned) return true;
    }
    return false;
}

// Does nothing without a client interface. With one, the farewell goes out only while connected,
// but the close is reached in either case.
void MenuStateConnectedGame::disconnectFromServer() {
    ClientInterface *client = clientInterface();
    if (client == nullptr) return;
    if (client->isConnected()) {
        Lang &lang = Lang::getInstance();
        // One message per language found in the host's settings, each sent with its language; the
        // English words are the fallback text. They have to go out before the close below, which
        // ends the connection.
        for (const std::string &language : PeerLanguages::ofSettings(lang, *client->getGameSettings())) {
            client->sendTextMessage(
                CheckedTextFormat::formatLanguageText(lang, "QuitGame", language, "has left the lobby", {}), -1,
                false, language);
        }
    }
    client->close();
}

// Once: a lobby that left stays a screen of the menu until the next switch,
// and a second leave would delete it under its own call.
void MenuStateConnectedGame::returnToJoinMenu() {
    if (left) return;
    // Set before anything else happens, so that a call arriving during the steps below returns at
    // once.
    left = true;
    // Keeps the destructor from closing the client a second time: by the time this screen is
    // deleted, the interface may already serve another connection.
    launchingNewGame = true;
    disconnectFromServer();
    MenuState *next = makeMenuScreen(returnTarget == 0 ? "join-game" : "internet-games", program, mainMenu);
    // An empty reason means there is nothing to explain, and the player returns without a message
    // or a log entry.
    if (!leaveReason.empty()) {
        logRefusal("the lobby was left: " + leaveReason);
        // The internet list draws no menu console: its box tells why.
        if (auto *list = dynamic_cast<MenuStateMasterserver *>(next)) {
            list->showMessageBox(leaveReason, text("LobbyLeft"), false);
        } else {
            next->consoleAddLine(leaveReason);
        }
    }
    // Comes last, when the next screen already carries the reason.
    mainMenu->setState(next);
}

// The text may hold words sent by the host, so it is passed as an argument to "%s" and never as
// the format itself; a "%" in it is printed as it stands. The copy on stderr does not depend on
// the debug log's settings.
void MenuStateConnectedGame::logRefusal(const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "Lobby: %s\n", text.c_str());
    std::fprintf(stderr, "Lobby: %s\n", text.c_str());
}

}}  // namespace Zorvan::Game
