// The lobby host's construction, its clean-up, its task threads and the
// plain input and drawing that keep the screen usable.
#include "menu/lobby/menu_state_custom_game.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "facilities/text_fit.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "menu/browser/menu_state_masterserver.h"
#include "menu/lobby/map_list_hover.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/lobby/network_scenario_list.h"
#include "menu/main_menu.h"
#include "menu/menu_state_new_game.h"
#include "network/network_manager.h"
#include "network/network_message_ping.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "global/global_flags.h"
#include "platform/posix/server_socket.h"
#include "platform/posix/socket.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/window.h"
#include "sound/sound_renderer.h"
#include "types/tech_tree.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/time_based_uuid.h"
#include "world/scenario.h"
#include "util/error_reason.h"
#include "network/player_name.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Builds the host's lobby screen, starts the server behind it and runs two background tasks: one
// for the announcement to the master server, one that sends settings and pings to the clients.
// Widgets belong to the main thread, which copies them into a snapshot that the client task sends
// while holding its thread's owner lock. Construction goes from widgets to texts, lists, slots and
// default setup, and starts the threads last. Clean-up cuts each thread off from the lobby first,
// and a thread that does not end in time is left to be deleted later.
const char *const container = "CustomGame";
// These ids travel as the threads' user data: simpleTask() chooses the work by them, and
// cleanupThread() reads one back as a number.
const int publishTaskId = 1;
const int clientsTaskId = 2;
const unsigned publishTaskMillis = 300;
const unsigned clientsTaskMillis = 200;
// The room between the console's rows and the Advanced box.
const int consoleAdvancedGap = 10;
// The room an option label of the right column leaves before the screen's
// edge.
const int optionRightMargin = 4;

// The number itself is stored in the pointer, which is only compared and never followed. The step
// through intptr_t widens the int to pointer size first.
void *taskUserdata(int id) { return reinterpret_cast<void *>(static_cast<intptr_t>(id)); }

Shared::Graphics::Vec3f white() { return Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f); }

void useSmallFont(GraphicComponent &widget) {
    widget.setFont(CoreData::getInstance().getDisplayFontSmall());
    widget.setFont3D(CoreData::getInstance().getDisplayFontSmall3D());
}

void useBigMenuFont(GraphicComponent &widget) {
    widget.setFont(CoreData::getInstance().getMenuFontBig());
    widget.setFont3D(CoreData::getInstance().getMenuFontBig3D());
}

}  // namespace

const char *const MenuStateCustomGame::randomFactionName = "*Random*";
// Matched by its text against the entries of factionFiles, so both sides must use this constant.
const char *const MenuStateCustomGame::observerFactionName = "*Observer*";

MenuStateCustomGame::MenuStateCustomGame(Program *program, MainMenu *mainMenu, bool openNetworkSlots,
                                         ParentMenuState parentMenuState, bool autostart,
                                         const GameSettings *settings, bool headlessServerMode,
                                         const std::string &autoloadScenarioName)
    : MenuState(program, mainMenu, "new-game"),
      parentMenuState(parentMenuState),
      openNetworkSlots(openNetworkSlots),
      autostart(autostart),
      autoStartSettings(settings != nullptr ? std::make_unique<GameSettings>(*settings) : nullptr),
      headlessServerMode(headlessServerMode),
      autoloadScenarioName(autoloadScenarioName),
      buttonReturn(container, "buttonReturn"),
      buttonPlayNow(container, "buttonPlayNow"),
      labelControl(container, "labelControl"),
      labelRMultiplier(container, "labelRMultiplier"),
      labelFaction(container, "labelFaction"),
      labelTeam(container, "labelTeam"),
      labelMap(container, "labelMap"),
      labelFogOfWar(container, "labelFogOfWar"),
      labelTechTree(container, "labelTechTree"),
      labelTileset(container, "labelTileset"),
      labelMapInfo(container, "labelMapInfo"),
      labelGameName(container, "labelGameName"),
      comboBoxMap(container, "comboBoxMap"),
      listBoxFogOfWar(container, "listBoxFogOfWar"),
      listBoxTechTree(container, "listBoxTechTree"),
      listBoxTileset(container, "listBoxTileset"),
      buttonClearBlockedPlayers(container, "buttonClearBlockedPlayers"),
      labelPublishServer(container, "labelPublishServer"),
      checkBoxPublishServer(container, "checkBoxPublishServer"),
      mainMessageBox(container, "mainMessageBox"),
      labelNetworkPauseGameForLaggedClients(container, "labelNetworkPauseGameForLaggedClients"),
      checkBoxNetworkPauseGameForLaggedClients(container, "checkBoxNetworkPauseGameForLaggedClients"),
      labelMapFilter(container, "labelMapFilter"),
      listBoxMapFilter(container, "listBoxMapFilter"),
      labelAdvanced(container, "labelAdvanced"),
      checkBoxAdvanced(container, "checkBoxAdvanced"),
      labelAllowObservers(container, "labelAllowObservers"),
      checkBoxAllowObservers(container, "checkBoxAllowObservers"),
      listBoxPlayerStatus(container, "listBoxPlayerStatus"),
      labelEnableSwitchTeamMode(container, "labelEnableSwitchTeamMode"),
      checkBoxEnableSwitchTeamMode(container, "checkBoxEnableSwitchTeamMode"),
      labelAISwitchTeamAcceptPercent(container, "labelAISwitchTeamAcceptPercent"),
      listBoxAISwitchTeamAcceptPercent(container, "listBoxAISwitchTeamAcceptPercent"),
      labelFallbackCpuMultiplier(container, "labelFallbackCpuMultiplier"),
      listBoxFallbackCpuMultiplier(container, "listBoxFallbackCpuMultiplier"),
      labelAllowInGameJoinPlayer(container, "labelAllowInGameJoinPlayer"),
      checkBoxAllowInGameJoinPlayer(container, "checkBoxAllowInGameJoinPlayer"),
      labelAllowTeamUnitSharing(container, "labelAllowTeamUnitSharing"),
      checkBoxAllowTeamUnitSharing(container, "checkBoxAllowTeamUnitSharing"),
      labelAllowTeamResourceSharing(container, "labelAllowTeamResourceSharing"),
      checkBoxAllowTeamResourceSharing(container, "checkBoxAllowTeamResourceSharing"),
      labelAllowNativeLanguageTechtree(container, "labelAllowNativeLanguageTechtree"),
      checkBoxAllowNativeLanguageTechtree(container, "checkBoxAllowNativeLanguageTechtree"),
      buttonShowLanInfo(container, "buttonShowLanInfo"),
      buttonSaveSetup(container, "buttonSaveSetup"),
      labelSaveSetupName(container, "labelSaveSetupName"),
      buttonLoadSetup(container, "buttonLoadSetup"),
      buttonDeleteSetup(container, "buttonDeleteSetup"),
      comboBoxLoadSetup(container, "comboBoxLoadSetup"),
      checkBoxScenario(container, "checkBoxScenario"),
      labelScenario(container, "labelScenario"),
      listBoxScenario(container, "listBoxScenario") {
    // Two kinds of failure are told apart. A server that cannot start is caught further in and
    // leaves a working screen with an error to show. Anything else reaches the outer handler,
    // which must stop the threads and end the network itself, because C++ runs no destructor for
    // an object whose constructor threw.
    try {
        if (headlessServerMode) {
            std::printf("Waiting for players to join and start a game...\n");
            std::fflush(stdout);
        }
        gameUUID = createGameUuidText();
        broadcastDelayStart = lobbyStartTime = lastTechtreeChange = std::time(nullptr);
        // Needed before buildSlotRows(), which registers the slot widgets under this name; custom
        // properties and font reloads find them by it later.
        containerName = container;
        for (int slot = 0; slot < slotCount; ++slot) lastSelectedTeamIndex[slot] = slot;

        Config &config = Config::getInstance();
        defaultPlayerName = configuredPlayerName();
        enableFactionTexturePreview = config.getBool("FactionPreview", "true");
        enableMapPreview = config.getBool("MapPreview", "true");
        // Read before buildSingleWidgets(), whose scenario list is filled from these folders.
        scenarioFolders = config.getPathListForType(ptScenarios);

        savedSetupFolder = savedSetupFolderFor(config.getString("UserData_Root", ""));

        mainMessageBox.init(text("Ok"), 500, 300);
        mainMessageBox.setEnabled(false);

        NetworkManager &networkManager = NetworkManager::getInstance();
        // Any network role left from an earlier screen is ended before this one starts as server.
        networkManager.end();
        serverInitError = false;
        try {
            networkManager.init(nrServer, openNetworkSlots);
        } catch (const std::exception &error) {
            char message[8096];
            std::snprintf(message, sizeof(message), "In [%s::%s %d]\nNetwork init error:\n%s\n", __FILE__,
                          "Zorvan::Game::MenuStateCustomGame::MenuStateCustomGame", __LINE__, error.what());
            SystemFlags::handleDebug(SystemFlags::debugError, "%s", message);
            if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", message);
            }
            // The constructor goes on without a server: the flag makes it skip the initial slots
            // and the default setup below, and the stored text tells the player why.
            serverInitError = true;
            showGeneralError = true;
            generalErrorToShow = "Network init error:\n" + Shared::Util::errorReason(error);
        }
        const std::string serverPort = config.getString("PortServer", "61357");
        // The server port is handed over as the default text, so an external port that is not
        // configured equals the server port. With neither configured both are 61357.
        Shared::Platform::ServerSocket::externalPort = config.getInt("PortExternal", serverPort.c_str());

        techTree = std::make_unique<TechTree>(config.getPathListForType(ptTechs));

        // The order matters: texts and item lists go into widgets that must be initialised, and
        // the map information shown next decides how many slots setInitialSlots() opens.
        buildSingleWidgets(openNetworkSlots);
        buildSlotRows();
        applyLanguageTexts();
        fillItemLists();
        showChosenMapInfo();
        if (!serverInitError) setInitialSlots(openNetworkSlots);
        applyDefaultResourceMultipliers();
        addMusicHintLine();
        chatManager.init(&console, -1, true, "");
        // Custom properties may move widgets, so they are applied before the Advanced box is
        // measured for the console's width.
        GraphicComponent::applyAllCustomProperties(containerName);
        // The Advanced box stands beside the console's rows.
        keepConsoleUnder(chatManager.getYPos(),
                         std::min(labelAdvanced.getX(), checkBoxAdvanced.getX()) - consoleAdvancedGap);
        // A lobby without its server has nothing to apply a setup to.
        if (!serverInitError) loadDefaultSetup(openNetworkSlots);
        // Last: from here on the tasks read and write this screen, which is
        // whole by now, and nothing after them can fail.
        startTaskThreads();
    } catch (const std::exception &error) {
        // Goes first, so that no task is still using the server when the network ends.
        stopTaskThreadsAfterFailure();
        // No screen is left to own the server it started.
        NetworkManager::getInstance().end();
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

// After returnToParentMenu() this is a second pass: the thread and texture pointers are null by
// then and forceWaitForShutdown is false, so it finds nothing left to do and does not end the
// network.
MenuStateCustomGame::~MenuStateCustomGame() { cleanup(); }

// ---- Construction ----

void MenuStateCustomGame::buildSingleWidgets(bool openNetworkSlots) {
    // Coordinates are x, y, width and height in the virtual screen, with y growing upwards: a
    // heading at 408 stands above its box at 388.
    Config &config = Config::getInstance();
    listBoxPlayerStatus.init(195, 180, 165, 22, Shared::Graphics::Vec3f(0.0f, 1.0f, 0.0f));
    listBoxPlayerStatus.setItems(playerStatusItems());
    // Index 2 is the ready status in playerStatusItems(), so the host starts as ready.
    listBoxPlayerStatus.setSelectedItemIndex(2);
    listBoxPlayerStatus.setLighted(false);
    listBoxPlayerStatus.setVisible(true);
    buttonReturn.init(370, 180, 125, 22);
    buttonPlayNow.init(505, 180, 125, 22);

    labelPublishServer.init(10, 728, 100, 20, false, white());
    checkBoxPublishServer.init(10, 706, 22, 22);
    // A headless server publishes by default, and so does a lobby with open slots unless it came
    // from the LAN screen. The local LAN flag overrules both and leaves the box clear.
    checkBoxPublishServer.setValue((headlessServerMode || (openNetworkSlots && parentMenuState != pLanGame)) &&
                                   !isGlobalFlagSet(globalFlagLocalLanMode));
    labelGameName.init(checkBoxPublishServer.getW() + 15, 706, 200, 20, false, white());
    labelGameName.setText(buildServerTitle(""));
    labelGameName.setEditable(true);
    labelGameName.setMaxEditWidth(20);
    labelGameName.setMaxEditRenderWidth(200);

    checkBoxNetworkPauseGameForLaggedClients.init(390, 732, 16, 16);
    checkBoxNetworkPauseGameForLaggedClients.setValue(true);
    labelNetworkPauseGameForLaggedClients.init(410, 730, 80, 20, false, white());
    const bool joinInProgress = config.getBool("EnableJoinInProgressGame", "false");
    labelAllowInGameJoinPlayer.init(410, 712, 80, 20, false, white());
    labelAllowInGameJoinPlayer.setVisible(joinInProgress);
    checkBoxAllowInGameJoinPlayer.init(390, 714, 16, 16);
    // A check box comes out of its init checked; the lobby's boxes start
    // clear unless a checked start is wanted. A checked join box would put
    // the open slots into the running match's join wait from the start.
    checkBoxAllowInGameJoinPlayer.setValue(false);
    checkBoxAllowInGameJoinPlayer.setVisible(joinInProgress);

    std::vector<std::string> multipliers;
    // The items are made by multiplierText(), and the selection below matches by text: "1.5" is
    // index 10, because 5 + 10 tenths make 1.5.
    for (int index = 0; index < multiplierItemCount; ++index) multipliers.push_back(multiplierText(index));
    listBoxFallbackCpuMultiplier.init(346, 682, 60, 16, white());
    listBoxFallbackCpuMultiplier.setItems(multipliers);
    listBoxFallbackCpuMultiplier.setSelectedItem("1.5");
    labelFallbackCpuMultiplier.init(410, 680, 80, 20, false, white());
    useSmallFont(labelFallbackCpuMultiplier);

    labelMapFilter.init(590, 410, 70, 20, false, white());
    labelMapFilter.setVisible(false);
    labelMap.init(165, 408, 70, 20, false, white());
    listBoxMapFilter.init(325, 410, 60, 22, white());
    // The index of the entry is also the index into playerSortedMaps, so "3" must stay at position
    // 3 and "-" at position 0.
    listBoxMapFilter.setItems({"-", "1", "2", "3", "4", "5", "6", "7", "8"});
    listBoxMapFilter.setSelectedItemIndex(0);
    comboBoxMap.init(165, 388, 220, 22, white());
    const int initialMap = setupMapList("");
    // With no map found there is nothing to select, and the combo box stays empty.
    if (comboBoxMap.getItemCount() > 0) comboBoxMap.setSelectedItemIndex(initialMap);
    labelMapInfo.init(165, 356, 200, 40, false, white());
    useSmallFont(labelMapInfo);

    labelFogOfWar.init(165, 280, 165, 20, false, white());
    listBoxFogOfWar.init(165, 258, 165, 22, white());
    listBoxFogOfWar.setItems(fogOfWarItems());
    listBoxFogOfWar.setSelectedItemIndex(0);

    labelTechTree.init(390, 410, 70, 20, false, white());
    const int initialTechTree = setupTechList("", true);
    listBoxTechTree.init(390, 388, 180, 22, white());
    if (listBoxTechTree.getItemCount() > 0) listBoxTechTree.setSelectedItemIndex(initialTechTree);
    labelTileset.init(390, 366, 70, 20, false, white());
    listBoxTileset.init(390, 344, 180, 22, white());
    setupTilesetList("");
    // Seeded from the tick count, so the tileset chosen next differs from one lobby to another.
    random.init(static_cast<int32_t>(Shared::PlatformCommon::Chrono::getTickCount()));
    listBoxTileset.setSelectedItemIndex(random.randRange(0, listBoxTileset.getItemCount() - 1));

    comboBoxLoadSetup.init(390, 310, 220, 22, white());
    refreshSavedSetupList();
    buttonDeleteSetup.init(390, 288, 110, 22);
    buttonLoadSetup.init(500, 288, 110, 22);
    labelSaveSetupName.init(390, 266, 110, 20, false, white());
    labelSaveSetupName.setEditable(true);
    labelSaveSetupName.setMaxEditWidth(16);
    labelSaveSetupName.setMaxEditRenderWidth(110);
    labelSaveSetupName.setRenderBackground(true);
    labelSaveSetupName.setBackgroundColor(Shared::Graphics::Vec4f(230.0f / 255.0f, 230.0f / 255.0f,
                                                                  230.0f / 255.0f, 0.4f));
    buttonSaveSetup.init(500, 266, 110, 22);

    // The options column steps down 18 units a row.
    struct OptionRow {
        GraphicCheckBox *box;
        GraphicLabel *label;
        bool small;
    };
    // Rows 0 to 4 put their boxes at y 412, 394, 376, 358 and 340. The percent list at 322 and the
    // scenario box at 304 continue the same step, so a sixth row here would land on the percent
    // list.
    const OptionRow rows[] = {{&checkBoxAllowTeamUnitSharing, &labelAllowTeamUnitSharing, true},
                              {&checkBoxAllowTeamResourceSharing, &labelAllowTeamResourceSharing, true},
                              {&checkBoxAllowNativeLanguageTechtree, &labelAllowNativeLanguageTechtree, true},
                              {&checkBoxAllowObservers, &labelAllowObservers, true},
                              {&checkBoxEnableSwitchTeamMode, &labelEnableSwitchTeamMode, true}};
    int rowIndex = 0;
    for (const OptionRow &row : rows) {
        row.box->init(750, 412 - 18 * rowIndex, 16, 16);
        row.box->setValue(false);
        // Two units lower than its box but four units taller, so both share one centre line: 412 +
        // 8 and 410 + 10 are both 420 in the first row.
        row.label->init(770, 410 - 18 * rowIndex, 80, 20, false, white());
        if (row.small) useSmallFont(*row.label);
        ++rowIndex;
    }
    // Set after the loop, which clears every box of the column; observers are the one option here
    // that starts allowed.
    checkBoxAllowObservers.setValue(true);
    // Wide enough for "100" between its arrows; it reaches left into the
    // blank beside the tileset list, the label keeping the column's x.
    listBoxAISwitchTeamAcceptPercent.init(686, 322, 80, 16, white());
    std::vector<std::string> percents;
    // Gives eleven entries, "0" to "100" in steps of ten; the default below is found by its text
    // and must be one of them.
    for (int percent = 0; percent <= 100; percent += 10) percents.push_back(std::to_string(percent));
    listBoxAISwitchTeamAcceptPercent.setItems(percents);
    listBoxAISwitchTeamAcceptPercent.setSelectedItem("30");
    listBoxAISwitchTeamAcceptPercent.setVisible(false);
    labelAISwitchTeamAcceptPercent.init(770, 320, 80, 20, false, white());
    labelAISwitchTeamAcceptPercent.setVisible(false);
    useSmallFont(labelAISwitchTeamAcceptPercent);

    checkBoxScenario.init(750, 304, 16, 16);
    checkBoxScenario.setValue(false);
    labelScenario.init(770, 302, 70, 20, false, white());
    useSmallFont(labelScenario);
    listBoxScenario.init(750, 284, 190, 16, white());
    // Comes after both scenario widgets are initialised, since it fills the list and disables the
    // check box when no scenario was found.
    buildScenarioList();
    buttonShowLanInfo.init(750, 266, 200, 16);
    labelAdvanced.init(750, 80, 80, 20, false, white());
    checkBoxAdvanced.init(750, 58, 22, 22);
    checkBoxAdvanced.setValue(false);
}

// Used at construction and again by reloadUI(). It sets fixed captions only; lists with translated
// entries are refilled elsewhere, because a refill would lose the player's choice.
void MenuStateCustomGame::applyLanguageTexts() {
    buttonReturn.setText(text("Return"));
    buttonPlayNow.setText(text("PlayNow"));
    labelPublishServer.setText(text("PublishServer"));
    labelNetworkPauseGameForLaggedClients.setText(text("NetworkPauseGameForLaggedClients"));
    labelAllowInGameJoinPlayer.setText(text("AllowInGameJoinPlayer"));
    labelFallbackCpuMultiplier.setText(text("FallbackCpuMultiplier"));
    labelMapFilter.setText(text("MapFilter"));
    labelMap.setText(text("Map"));
    labelFogOfWar.setText(text("FogOfWar"));
    labelTechTree.setText(text("TechTree"));
    labelTileset.setText(text("Tileset"));
    buttonDeleteSetup.setText(text("Delete"));
    buttonLoadSetup.setText(text("Load"));
    buttonSaveSetup.setText(text("Save"));
    labelAllowTeamUnitSharing.setText(text("AllowTeamUnitSharing"));
    labelAllowTeamResourceSharing.setText(text("AllowTeamResourceSharing"));
    labelAllowNativeLanguageTechtree.setText(text("AllowNativeLanguageTechtree"));
    labelAllowObservers.setText(text("AllowObservers"));
    labelEnableSwitchTeamMode.setText(text("EnableSwitchTeamMode"));
    labelAISwitchTeamAcceptPercent.setText(text("AISwitchTeamAcceptPercent"));
    labelScenario.setText(text("NetworkScenarios"));
    // Comes after the plain captions, which it replaces with texts cut to the room each label has.
    fitOptionLabels();
    buttonShowLanInfo.setText(text("ShowIP"));
    labelAdvanced.setText(text("AdvancedGameOptions"));
    for (GraphicButton &button : buttonBlockPlayers) button.setText(text("BlockPlayer"));
    buttonClearBlockedPlayers.setText(text("BlockPlayerClear"));
    labelControl.setText(text("Control"));
    labelFaction.setText(text("Faction"));
    labelTeam.setText(text("Team"));
}

// The option labels right of their boxes end at the screen's edge, in the
// font they are drawn with.
void MenuStateCustomGame::fitOptionLabels() {
    // Takes the full texts again rather than the labels' current ones, so a caption shortened for
    // one font can grow back when another font leaves more room.
    setTextsEndingBefore({{&labelAllowTeamUnitSharing, text("AllowTeamUnitSharing")},
                          {&labelAllowTeamResourceSharing, text("AllowTeamResourceSharing")},
                          {&labelAllowNativeLanguageTechtree, text("AllowNativeLanguageTechtree")},
                          {&labelAllowObservers, text("AllowObservers")},
                          {&labelEnableSwitchTeamMode, text("EnableSwitchTeamMode")},
                          {&labelAISwitchTeamAcceptPercent, text("AISwitchTeamAcceptPercent")},
                          {&labelScenario, text("NetworkScenarios")}},
                         Metrics::getInstance().getVirtualW() - optionRightMargin);
}

// An entry's position is its ControlType value: the slots are set with values such as ctNetwork
// and ctCpu as indexes. The keys must therefore stay in the order of that enumeration.
std::vector<std::string> MenuStateCustomGame::controlItems() {
    static const char *const controlKeys[] = {"Closed", "CpuEasy", "Cpu", "CpuUltra", "CpuMega", "Network",
                                              "NetworkUnassigned", "Human", "NetworkCpuEasy", "NetworkCpu",
                                              "NetworkCpuUltra", "NetworkCpuMega"};
    // Without the configuration switch the list stops just before ctNetworkCpuEasy, which drops
    // the four network computer kinds at the end and leaves the indexes before them unchanged.
    const int controlCount = Config::getInstance().getBool("EnableNetworkCpu", "false") ? controlTypeCount
                                                                                         : ctNetworkCpuEasy;
    std::vector<std::string> controls;
    for (int control = 0; control < controlCount; ++control) controls.push_back(text(controlKeys[control]));
    return controls;
}

// Choices are kept by index across a language change, so the order must be the same in every
// language; index 0 is the starting choice.
std::vector<std::string> MenuStateCustomGame::fogOfWarItems() {
    return {text("Enabled"), text("Explored"), text("Disabled")};
}

std::vector<std::string> MenuStateCustomGame::playerStatusItems() {
    return {text("PlayerStatusSetup"), text("PlayerStatusBeRightBack"), text("PlayerStatusReady")};
}

// A problem met during the search is kept as the general error to show, and the search result is
// still used. Building the list therefore does not fail on a reported scenario.
void MenuStateCustomGame::buildScenarioList() {
    const std::vector<std::string> found =
        NetworkScenarioList::find(scenarioFolders, scenarioInfo, [this](const std::string &report) {
            showGeneralError = true;
            generalErrorToShow = report;
        });
    scenarioFiles.insert(scenarioFiles.end(), found.begin(), found.end());
    std::vector<std::string> items;
    // The display names follow the order of scenarioFiles, so an index in the list box leads back
    // to the file name.
    for (const std::string &name : scenarioFiles) items.push_back(formatNameForDisplay(name));
    listBoxScenario.setItems(items);
    // With nothing to choose, the box that would switch to a scenario cannot be ticked.
    if (scenarioFiles.empty()) checkBoxScenario.setEnabled(false);
}

// The slot widgets are array elements and get no name from the constructor's initialiser list.
// Each is registered here under its kind and slot number, such as "listBoxTeams3", before it is
// initialised, so that custom properties and font reloads reach it.
void MenuStateCustomGame::buildSlotRows() {
    CoreData &coreData = CoreData::getInstance();
    for (int slot = 0; slot < slotCount; ++slot) {
        const std::string number = std::to_string(slot);
        // Each slot lies 22 units below the one before, as high as its boxes: slot 0 has its boxes
        // at 620, slot 1 at 598.
        const int row = 650 - 22 * slot;
        labelPlayers[slot].registerGraphicComponent(containerName, "labelPlayers" + number);
        labelPlayers[slot].init(4, row - 28, 70, 20, false, white());
        labelPlayers[slot].setFont(coreData.getMenuFontVeryBig());
        labelPlayers[slot].setFont3D(coreData.getMenuFontVeryBig3D());
        labelPlayerStatus[slot].registerGraphicComponent(containerName, "labelPlayerStatus" + number);
        labelPlayerStatus[slot].init(19, row - 28, 60, 20, false, white());
        labelPlayerNames[slot].registerGraphicComponent(containerName, "labelPlayerNames" + number);
        labelPlayerNames[slot].init(35, row - 30, 70, 20, false, white());
        listBoxControls[slot].registerGraphicComponent(containerName, "listBoxControls" + number);
        listBoxControls[slot].init(165, row - 30, 174, 22, white());
        buttonBlockPlayers[slot].registerGraphicComponent(containerName, "buttonBlockPlayers" + number);
        buttonBlockPlayers[slot].init(190, row - 30, 124, 22);
        useSmallFont(buttonBlockPlayers[slot]);
        listBoxRMultiplier[slot].registerGraphicComponent(containerName, "listBoxRMultiplier" + number);
        listBoxRMultiplier[slot].init(341, row - 30, 70, 22, white());
        listBoxFactions[slot].registerGraphicComponent(containerName, "listBoxFactions" + number);
        listBoxFactions[slot].init(416, row - 30, 147, 22, white());
        listBoxFactions[slot].setArrowsAtLeft(true);
        listBoxTeams[slot].registerGraphicComponent(containerName, "listBoxTeams" + number);
        listBoxTeams[slot].init(565, row - 30, 60, 22, white());
        listBoxTeams[slot].setLighted(true);
        labelNetStatus[slot].registerGraphicComponent(containerName, "labelNetStatus" + number);
        labelNetStatus[slot].init(631, row - 30, 60, 20, false, white());
        useSmallFont(labelNetStatus[slot]);
    }
    buttonClearBlockedPlayers.init(165, 444, 246, 22);
    labelControl.init(165, 650, 50, 22, true, white());
    labelRMultiplier.init(315, 650, 50, 22, true, white());
    labelFaction.init(416, 650, 50, 22, true, white());
    labelTeam.init(565, 650, 50, 22, true, white());
    for (GraphicLabel *header : {&labelControl, &labelRMultiplier, &labelFaction, &labelTeam}) {
        useBigMenuFont(*header);
    }
}

void MenuStateCustomGame::fillItemLists() {
    const std::vector<std::string> controls = controlItems();
    std::vector<std::string> teams;
    // Team texts count from 1 while indexes count from 0, so the last entry added is the one at
    // observerTeamIndex.
    for (int team = 1; team <= observerTeamIndex + 1; ++team) teams.push_back(std::to_string(team));
    std::vector<std::string> multipliers;
    for (int index = 0; index < multiplierItemCount; ++index) multipliers.push_back(multiplierText(index));

    reloadFactions(false, "");

    Shared::Graphics::Texture2D *readyIcon = CoreData::getInstance().getStatusReadyTexture();
    for (int slot = 0; slot < slotCount; ++slot) {
        labelPlayerStatus[slot].setText(" ");
        labelPlayerStatus[slot].setTexture(readyIcon);
        // The label shows the ready icon as its texture, so width and height are set to the icon's
        // place and not to the text's.
        labelPlayerStatus[slot].setW(12);
        labelPlayerStatus[slot].setH(16);
        labelPlayers[slot].setText(std::to_string(slot + 1));
        labelPlayerNames[slot].setText("*");
        labelPlayerNames[slot].setMaxEditWidth(maxPlayerNameCharacters);
        // A name is limited in characters and in bytes, because one character may take several
        // bytes.
        labelPlayerNames[slot].setMaxEditBytes(static_cast<int>(maxPlayerNameBytes));
        labelPlayerNames[slot].setMaxEditRenderWidth(127);
        listBoxTeams[slot].setItems(teams);
        // Slot 2 starts on index 2, shown as team "3", so every slot begins in a team of its own.
        // The remembered index below must agree with what the list shows.
        listBoxTeams[slot].setSelectedItemIndex(slot);
        lastSelectedTeamIndex[slot] = slot;
        listBoxControls[slot].setItems(controls);
        listBoxRMultiplier[slot].setItems(multipliers);
        listBoxRMultiplier[slot].setSelectedItem("1.0");
        labelNetStatus[slot].setText("");
    }
}

// Loads the chosen map's information without touching slots or asking for a broadcast, unlike
// changeMap(), so the constructor can call it before the slots are set up.
void MenuStateCustomGame::showChosenMapInfo() {
    const std::vector<std::string> &maps = playerSortedMaps[listBoxMapFilter.getSelectedItemIndex()];
    const int index = comboBoxMap.getSelectedItemIndex();
    // The filter may have no maps and the combo box no selection; the index is checked against the
    // filtered list, and an empty name is used when it does not fit.
    const std::string map = index >= 0 && index < static_cast<int>(maps.size()) ? maps[index] : std::string();
    loadMapInfo(Config::getMapPath(map, "", true), &mapInfo, true, true);
    labelMapInfo.setText(mapInfo.desc);
}

void MenuStateCustomGame::setInitialSlots(bool openNetworkSlots) {
    NetworkManager::getInstance().getServerInterface(true);
    if (headlessServerMode) {
        // Nobody sits at a headless server, so its first slot waits for a network player instead
        // of being the host's.
        listBoxControls[0].setSelectedItemIndex(ctNetwork);
    } else {
        makeSlotHuman(0);
    }
    applyDefaultResourceMultiplier(0);
    labelPlayerNames[0].setText("");
    labelPlayerNames[0].setText(getHumanPlayerName(-1));
    if (openNetworkSlots) {
        // Opens only slots the map has places for: with four players, slots 1 to 3 become network
        // slots. The second bound guards the slot arrays against a map with more places.
        for (int slot = 1; slot < mapInfo.players && slot < slotCount; ++slot) {
            listBoxControls[slot].setSelectedItemIndex(ctNetwork);
        }
    } else {
        listBoxControls[1].setSelectedItemIndex(ctCpu);
    }
    // The controls are brought in line first, then copied into settings and given to the server,
    // so the server starts with the same set-up the screen shows.
    updateControlers();
    updateNetworkSlots();
    GameSettings settings;
    copyToGameSettings(&settings);
    NetworkManager::getInstance().getServerInterface(true)->setGameSettings(&settings, false);
}

void MenuStateCustomGame::addMusicHintLine() {
    console.addLine(musicHintLine(), false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
}

// Runs after the initial slots are set, so a stored default replaces them. The file is optional,
// and hosting for the network has a different one from a game without open slots.
void MenuStateCustomGame::loadDefaultSetup(bool openNetworkSlots) {
    const std::string file = getGameReadWritePath(gamePathKindData) +
                             (openNetworkSlots ? "data/defaultNetworkGameSetup.qvg" : "data/defaultGameSetup.qvg");
    if (Shared::PlatformCommon::fileExists(file)) loadGameSettings(file);
}

void MenuStateCustomGame::startTaskThreads() {
    const std::string base = Shared::PlatformCommon::extractFileNameFromPath(__FILE__);
    publishToMasterserverThread =
        new SimpleTaskThread(this, 0, publishTaskMillis, false, taskUserdata(publishTaskId), true);
    publishToMasterserverThread->setThreadName(base + "_740");
    publishToClientsThread = new SimpleTaskThread(this, 0, clientsTaskMillis, false, taskUserdata(clientsTaskId), false);
    publishToClientsThread->setThreadName(base + "_744");
    // Neither thread starts until both exist and are named, so a failure while creating the second
    // leaves no task running on this screen.
    publishToMasterserverThread->start();
    publishToClientsThread->start();
}

void MenuStateCustomGame::stopTaskThreadsAfterFailure() {
    // Both threads are cut off before either is waited for, so the second cannot begin new work on
    // the lobby while the first winds down. A pointer is still null when the constructor failed
    // before reaching that thread.
    for (SimpleTaskThread **thread : {&publishToMasterserverThread, &publishToClientsThread}) {
        if (*thread == nullptr) continue;
        (*thread)->setOwnerValid(false);
        (*thread)->setCallbackValid(false);
    }
    // Makes cleanupThread() wait for a running body up to its limit instead of checking just once,
    // since the object is about to vanish.
    forceWaitForShutdown = true;
    cleanupThread(&publishToMasterserverThread);
    cleanupThread(&publishToClientsThread);
}

// ---- Clean-up ----

void MenuStateCustomGame::returnToParentMenu() {
    // With the requests withdrawn and the ping clock set to now, a task that gets one more turn
    // finds no settings to send and no ping due.
    needToRepublishToMasterserver = false;
    needToBroadcastServerSettings = false;
    lastNetworkPing = std::time(nullptr);
    // Lets cleanup() leave without waiting for the threads and without ending the network.
    forceWaitForShutdown = false;
    cleanup();
    MenuState *next = nullptr;
    if (parentMenuState == pMasterServer) {
        next = new MenuStateMasterserver(program, mainMenu);
    } else if (parentMenuState == pLanGame) {
        // The LAN case goes back to the join screen with a placeholder address and no port, so no
        // particular host is named.
        next = new MenuStateJoinGame(program, mainMenu, false, "0.0.0.0", -1);
    } else {
        next = new MenuStateNewGame(program, mainMenu);
    }
    mainMenu->setState(next);
}

// The threads go first because the client task uses the server, which may be ended at the bottom.
// Calling it twice does no harm: the pointers are nulled as each thing is released.
void MenuStateCustomGame::cleanup() {
    cleanupThread(&publishToMasterserverThread);
    cleanupThread(&publishToClientsThread);
    cleanupMapPreviewTexture();
    if (forceWaitForShutdown) NetworkManager::getInstance().end();
}

// Takes the thread's address out of the member, asks the thread to stop, then either deletes it or
// leaves it to be deleted later. The caller's pointer is null from the start, so no other code
// here can reach or delete the thread a second time.
void MenuStateCustomGame::cleanupThread(SimpleTaskThread **thread) {
    if (thread == nullptr || *thread == nullptr) return;
    SimpleTaskThread *task = *thread;
    *thread = nullptr;
    const int userdata = task->getUserdataAsInt();
    needToRepublishToMasterserver = false;
    needToBroadcastServerSettings = false;
    lastNetworkPing = std::time(nullptr);
    // Both flags: the owner-valid one stops a run in progress from touching
    // the lobby, the callback one keeps the thread from starting another.
    task->setOwnerValid(false);
    // Comes before the quit signal and the wait, so that the thread is already barred from new
    // callbacks while it is being waited for.
    task->setCallbackValid(false);
    task->signalQuit();
    if (forceWaitForShutdown) {
        // Looks every 5 milliseconds until the thread may shut down and is no longer running, or
        // until threadStopWaitSeconds have passed. The wait blocks the calling thread, so a
        // request stuck in the network can hold it for that long at most.
        const std::time_t start = std::time(nullptr);
        while ((!task->canShutdown(false) || task->getRunningStatus()) &&
               std::difftime(std::time(nullptr), start) <= threadStopWaitSeconds) {
            Shared::PlatformCommon::sleepMillis(5);
        }
    } else {
        // A sleep of zero only offers the processor to other threads; a thread that is still busy
        // is handled below.
        Shared::PlatformCommon::sleepMillis(0);
    }
    // Asked again after the wait, which may have ended by its time limit. Deleting here is right
    // only if the body has ended, since a running thread would go on using the freed object.
    if (task->canShutdown(true) && !task->getRunningStatus()) {
        delete task;
        return;
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d] Error cannot shutdown thread\n", __FILE__,
                                 "Zorvan::Game::MenuStateCustomGame::cleanupThread", __LINE__);
    }
    // The announcing thread may outlive the lobby, so its closing step is redirected to a static
    // function that needs no lobby object.
    if (userdata == publishTaskId) task->setOverrideShutdownTask(shutdownTaskStatic);
    task->setDeleteSelf(true);
    // Deleted at once when its body ended meanwhile, else by the collector
    // once it has: the thread library settles the race between the two.
    Shared::Platform::Thread::deleteWhenFinished(task);
}

void MenuStateCustomGame::cleanupMapPreviewTexture() {
    // The early return makes repeated calls harmless, and the null set at the end is what it
    // relies on.
    if (mapPreviewTexture == nullptr) return;
    Renderer::getInstance().endTexture(rsGlobal, mapPreviewTexture, false);
    mapPreviewTexture = nullptr;
}

// ---- Task threads ----

void MenuStateCustomGame::setupTask(BaseThread *, void *) {}

void MenuStateCustomGame::shutdownTask(BaseThread *, void *) {}

// Does nothing and takes no lobby, which is why cleanupThread() can give it to a thread that ends
// after the lobby is gone.
void MenuStateCustomGame::shutdownTaskStatic(SimpleTaskThread *) {}

// Entry point of both threads, told apart by user data. The announcement leaves before the lock is
// taken, because holding it through a slow request would block the lobby; the client task runs
// under the lock from start to end.
void MenuStateCustomGame::simpleTask(BaseThread *callingThread, void *userdata) {
    if (callingThread == nullptr) return;
    // The announcement takes and lets go of the lock itself around its request.
    if (userdata == taskUserdata(publishTaskId)) {
        simpleTaskForMasterServer(callingThread);
        return;
    }
    // Held for the whole run: the lobby's update and clicks wait for it, and
    // a lobby going away clears it before it is gone.
    MutexLocker ownerLock(callingThread->getOwnerValid(), CODE_AT_LINE);
    // Checked after the lock was obtained: the lobby may have cleared its mutex or asked the
    // thread to quit while this run was waiting.
    if (!ownerLock.isValidMutex() || callingThread->getQuitStatus()) return;
    if (userdata == taskUserdata(clientsTaskId)) simpleTaskForClients(callingThread);
}

// Sends what the main thread prepared; it reads no widget: the controls
// change on the main thread only, and the snapshot was built there.
void MenuStateCustomGame::simpleTaskForClients(BaseThread *callingThread) {
    try {
        // Read in place: the lobby's update waits for this task's lock.
        GameSettings *snapshot = broadcastSnapshotReady ? broadcastSnapshot.get() : nullptr;
        // Both flags are lowered before sending and under the lock, so a change the main thread
        // makes afterwards raises them again and goes out with a later run.
        broadcastSnapshotReady = false;
        needToBroadcastServerSettings = false;
        const std::time_t now = std::time(nullptr);
        const bool pingDue = std::difftime(now, lastNetworkPing) >= pingIntervalSeconds;
        ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
        // Without a server neither settings nor a ping can go out, and the snapshot taken above is
        // simply dropped.
        if (server == nullptr) return;
        if (snapshot != nullptr) {
            ++lastGameSettingsUpdateCount;
            // Settings an administrator sent to a headless server wait for
            // the lobby to take them over; older controls do not overwrite them.
            if (!headlessServerMode || server->getGameSettingsUpdateCount() <= lastGameSettingsReceivedCount) {
                server->setGameSettings(snapshot, false);
                // Read after the call, so a count raised by these very settings is not mistaken
                // for an administrator's edit. With 8 recorded here, an edit that makes the
                // server's count 9 fails the test above until the lobby has caught up.
                lastGameSettingsReceivedCount = server->getGameSettingsUpdateCount();
                // With nobody connected the settings only rest with the server, and no broadcast
                // is made.
                if (server->getConnectedSlotCount(true) > 0) server->broadcastGameSetup(snapshot, false);
            }
        }
        // Independent of the settings: a ping goes out when its interval has passed even if
        // nothing was changed or the settings were held back.
        if (pingDue) {
            lastNetworkPing = now;
            server->queueBroadcastMessage(new NetworkMessagePing(pingIntervalSeconds, now), -1);
        }
    } catch (const std::exception &error) {
        reportError(__FUNCTION__, __LINE__, error.what());
        // The exception must not leave the thread's body. It is logged in any case, but shown on
        // screen only if the lobby is not already closing this thread.
        if (!callingThread->getQuitStatus()) {
            showGeneralError = true;
            generalErrorToShow = Shared::Util::errorReason(error);
        }
    }
}

// The main thread's half of the broadcast: it turns the widgets into plain settings that
// simpleTaskForClients() can send without reading a widget.
void MenuStateCustomGame::prepareBroadcastSnapshot() {
    // This flag is left raised here and lowered by the task, which is why the copy is renewed on
    // each call until the task has run.
    if (!needToBroadcastServerSettings) return;
    // Built on every update until the broadcast task takes it, so that it
    // carries the latest controls: the one still waiting is written over,
    // and so is the one the task sent, whose texts keep their storage.
    if (broadcastSnapshot == nullptr) broadcastSnapshot = std::make_unique<GameSettings>();
    copyControlsOver(*broadcastSnapshot);
    // Raised only when the copy is complete; the task ignores the snapshot while this is false.
    broadcastSnapshotReady = true;
}

// ---- Errors and messages ----

std::string MenuStateCustomGame::reportError(const char *function, int line, const std::string &what) {
    char message[8096];
    // A text longer than the buffer is cut and still ends properly, so a very long reason loses
    // its tail in the log and in the returned string.
    std::snprintf(message, sizeof(message), "In [%s::%s %d]\nError detected:\n%s\n", __FILE__, function, line,
                  what.c_str());
    // The message is passed as an argument and not as the format, so a percent sign in a path or
    // reason is printed as it is.
    SystemFlags::handleDebug(SystemFlags::debugError, "%s", message);
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", message);
    }
    return message;
}

// The full text with its place in the code goes to the log, while the screen gets the bare reason.
// The text is stored before the flag that announces it.
void MenuStateCustomGame::storeGeneralError(const char *function, int line, const std::string &what) {
    reportError(function, line, what);
    generalErrorToShow = Shared::Util::errorReason(what);
    showGeneralError = true;
}

void MenuStateCustomGame::showMessageBox(const std::string &message, const std::string &header, bool toggle) {
    MenuState::showMessageBox(mainMessageBox, message, header, toggle);
}

std::string MenuStateCustomGame::createGameUuidText() { return Shared::Util::TimeBasedUuid::create().toText(); }

std::string MenuStateCustomGame::multiplierText(int index) {
    // Counts in whole tenths to avoid rounding: index 0 gives "0.5", index 5 gives "1.0" and index
    // 17 gives "2.2".
    const int tenths = 5 + index;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// ---- Input and drawing: the plain forms ----

void MenuStateCustomGame::changeMap() {
    const std::string map = getCurrentMapFile();
    // Remembered as already previewed, so resting the pointer on the map just chosen does not load
    // it again as a hover.
    lastPreviewedMapFile = map;
    if (map.empty()) return;
    loadMapInfo(Config::getMapPath(map, "", true), &mapInfo, true, true);
    labelMapInfo.setText(mapInfo.desc);
    // Follows the loading of the map, because the number of usable slots depends on the new map's
    // information.
    updateControlers();
    updateNetworkSlots();
    needToBroadcastDelayed = hasNetworkGameSettings();
    // Each change starts the delay anew, so stepping quickly through several maps does not ask for
    // a broadcast at every step.
    broadcastDelayStart = std::time(nullptr);
}

bool MenuStateCustomGame::shiftHeld() {
    return Shared::Platform::isKeyStateModPressed(KMOD_LSHIFT | KMOD_RSHIFT);
}

std::string MenuStateCustomGame::jumpLetter() {
    // With Shift held the long lists jump to the next entry that begins
    // with the last key typed.
    if (!shiftHeld()) return "";
    const char letter = static_cast<char>(Shared::Platform::Window::getLastKeyCode() & 0xFF);
    // An empty string means no jump; otherwise the result is one letter, such as "m" after the M
    // key.
    return letter == '\0' ? std::string() : std::string(1, letter);
}

// A computer player cannot take the observer faction, so such a slot is put back to the first
// faction. The test relies on the plain computer kinds lying next to each other in ControlType,
// from ctCpuEasy to ctCpuMega.
void MenuStateCustomGame::keepComputerOffObserverFaction(int slot) {
    const int faction = listBoxFactions[slot].getSelectedItemIndex();
    const int control = controlOf(slot);
    // The index is checked first because a list without a selection may give a negative one.
    if (faction >= 0 && faction < static_cast<int>(factionFiles.size()) &&
        factionFiles[faction] == observerFactionName && control >= ctCpuEasy && control <= ctCpuMega) {
        listBoxFactions[slot].setSelectedItemIndex(0);
    }
}

int MenuStateCustomGame::filterStepDirection(int before, int after) {
    // The arrows step one entry and wrap: 8 to 0 is a step forward.
    const int change = after - before;
    // From 3 to 2 the change is -1, a step back. From 0 to 8 it is 8, which can only be the wrap
    // backwards, while 8 to 0 gives -8 and counts as forward.
    return change == -1 || change > 1 ? -1 : 1;
}

void MenuStateCustomGame::stepToNonEmptyMapFilter(int direction) {
    const int step = direction < 0 ? -1 : 1;
    int filter = listBoxMapFilter.getSelectedItemIndex();
    if (filter < 0 || filter >= mapFilterCount) filter = 0;
    // At most one round: with no map at all the filter stays where it is.
    for (int tried = 0; tried < mapFilterCount && formattedPlayerSortedMaps[filter].empty(); ++tried) {
        // The count is added before the remainder is taken, because C++ would give a negative
        // result for -1. With nine filters, stepping back from 0 gives (0 - 1 + 9) % 9 = 8.
        filter = (filter + step + mapFilterCount) % mapFilterCount;
    }
    if (formattedPlayerSortedMaps[filter].empty()) filter = listBoxMapFilter.getSelectedItemIndex();
    listBoxMapFilter.setSelectedItemIndex(filter);
    // The map list is refilled for the filter finally chosen, since an index in it is looked up in
    // that filter's row of maps.
    comboBoxMap.setItems(formattedPlayerSortedMaps[filter]);
}

std::string MenuStateCustomGame::hoveredMapFile() const {
    return MapListHover::hoveredMap(comboBoxMap, playerSortedMaps, mapFilterCount,
                                    listBoxMapFilter.getSelectedItemIndex());
}

// The map under the pointer goes into a record of its own: the chosen map's
// information is what the update, the launch and the broadcast read, and a
// hover chooses nothing.
void MenuStateCustomGame::previewHoveredMap() {
    const std::string map = MapListHover::takeNewHover(comboBoxMap, playerSortedMaps, mapFilterCount,
                                                       listBoxMapFilter.getSelectedItemIndex(), lastPreviewedMapFile);
    // Empty when the pointer is on no map or on the one already previewed, so moving within one
    // entry reads no file.
    if (map.empty()) return;
    try {
        loadMapInfo(Config::getMapPath(map, "", false), &hoveredMapInfo, true, false);
        labelMapInfo.setText(hoveredMapInfo.desc);
    } catch (const std::exception &error) {
        // A map that cannot be read while hovering becomes an error to show and does not close the
        // lobby; the chosen map's information is untouched.
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
}

void MenuStateCustomGame::mouseMove(int x, int y, const void *mouseState) {
    if (headlessServerMode) return;
    const auto *buttons = static_cast<const Shared::Platform::MouseState *>(mouseState);
    // A missing mouse state counts as no button held, so the lists are then only hovered and not
    // dragged.
    const bool leftHeld = buttons != nullptr && buttons->get(Shared::Platform::mbLeft);
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    buttonReturn.mouseMove(x, y);
    buttonPlayNow.mouseMove(x, y);
    comboBoxMap.mouseMoveOrDrag(x, y, leftHeld);
    // Must follow the combo box's own move, from which the entry under the pointer is worked out.
    previewHoveredMap();
    comboBoxLoadSetup.mouseMoveOrDrag(x, y, leftHeld);
    for (GraphicButton *button : {&buttonSaveSetup, &buttonLoadSetup, &buttonDeleteSetup}) button->mouseMove(x, y);
    for (int slot = 0; slot < slotCount; ++slot) {
        listBoxControls[slot].mouseMove(x, y);
        listBoxFactions[slot].mouseMove(x, y);
        listBoxTeams[slot].mouseMove(x, y);
        listBoxRMultiplier[slot].mouseMove(x, y);
    }
    for (GraphicListBox *list : {&listBoxMapFilter, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar,
                                 &listBoxPlayerStatus}) {
        list->mouseMove(x, y);
    }
}

void MenuStateCustomGame::eventMouseWheel(int x, int y, int zDelta) {
    if (headlessServerMode) return;
    comboBoxMap.mouseWheel(x, y, zDelta);
    comboBoxLoadSetup.mouseWheel(x, y, zDelta);
    // Scrolling brings another map under a pointer that has not moved, so the preview is renewed
    // here too.
    previewHoveredMap();
}

// Brings a living lobby into a new language. Captions come first, then the lists with their
// choices kept, then the texts taken from content, and the fonts near the end, because fitting a
// text needs the font it will be drawn in.
void MenuStateCustomGame::reloadUI() {
    console.resetFonts();
    mainMessageBox.init(text("Ok"), 500, 300);
    applyLanguageTexts();
    // Refilling a list selects its first entry: every slot would turn Closed
    // (and a connected player unassigned), fog of war Enabled. The choices
    // and the typed game name outlive the new language.
    refillKeepingSelection(listBoxFogOfWar, fogOfWarItems());
    refillKeepingSelection(listBoxPlayerStatus, playerStatusItems());
    const std::vector<std::string> controls = controlItems();
    for (GraphicListBox &list : listBoxControls) refillKeepingSelection(list, controls);
    const std::string defaultTitle = buildServerTitle("");
    // Only an emptied title gets the default; a name the host typed stays.
    if (labelGameName.getText().empty()) labelGameName.setText(defaultTitle);
    // Both task threads are held off while the faction lists are rebuilt. An error is caught
    // inside the locked stretch, so the release below is reached either way.
    TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
    try {
        reloadFactions(true, selectedScenarioName());
    } catch (const std::exception &error) {
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
    releaseLocks(locks);
    refreshLanguageTextsOfContent();
    addMusicHintLine();
    chatManager.init(&console, -1, true, "");
    // Each widget takes its own kind of font made for the new language: the
    // headers stay big, the slot numbers very big.
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
    // Cut player names were measured in the old fonts; forgetting them makes them be fitted
    // afresh.
    for (FittedLabelText &name : shownPlayerNames) name.forget();
    fitOptionLabels();
}

// The set-up list's first entry ("Last setup") and the map summary ("Max
// players") are texts of the language as well; the choices stay.
void MenuStateCustomGame::refreshLanguageTextsOfContent() {
    // Read before the refill, which builds the list anew, and put back only if that row still
    // exists.
    const int setup = comboBoxLoadSetup.getSelectedItemIndex();
    refreshSavedSetupList();
    if (setup >= 0 && setup < comboBoxLoadSetup.getItemCount()) comboBoxLoadSetup.setSelectedItemIndex(setup, false);
    const std::string map = getCurrentMapFile();
    const std::string file = map.empty() ? std::string() : Config::getMapPath(map, "", false);
    // The label is refreshed only while it shows the chosen map's summary; a hovered map's text
    // differs from it and is left alone. The comparison has to come before loadMapInfo(), which
    // replaces the old summary.
    if (file.empty() || labelMapInfo.getText() != mapInfo.desc) return;
    try {
        loadMapInfo(file, &mapInfo, false, false);
        labelMapInfo.setText(mapInfo.desc);
    } catch (const std::exception &error) {
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
}

// Keeps the choice by position, which works because the entries have the same order in each
// language. With no earlier choice, or a row beyond the new end, the list keeps what the refill
// selected.
void MenuStateCustomGame::refillKeepingSelection(GraphicListBox &list, const std::vector<std::string> &items) {
    const int selected = list.getSelectedItemIndex();
    list.setItems(items);
    if (selected >= 0 && selected < list.getItemCount()) list.setSelectedItemIndex(selected);
}

// ---- Locks of the task threads ----

MenuStateCustomGame::TaskLocks::TaskLocks(SimpleTaskThread *first, SimpleTaskThread *second, const char *ownerId)
    : firstLock(first != nullptr ? first->getOwnerValid() : nullptr, ownerId),
      secondLock(second != nullptr ? second->getOwnerValid() : nullptr, ownerId) {}

// Lets go in the reverse of the order in which the constructor and relock() take the locks.
void MenuStateCustomGame::TaskLocks::release() {
    secondLock.releaseLock(true);
    firstLock.releaseLock(true);
}

// Takes the announcing thread's lock first, as the constructor does. Two holders that took the
// pair in different orders could wait for each other forever.
void MenuStateCustomGame::TaskLocks::relock() {
    firstLock.relock();
    secondLock.relock();
}

// Holds off both tasks for work on data they share with the screen. A thread that does not exist
// yet contributes a null mutex, so this can be called before the threads are started.
MenuStateCustomGame::TaskLocks MenuStateCustomGame::lockTaskThreads(const char *ownerId) {
    return TaskLocks(publishToMasterserverThread, publishToClientsThread, ownerId);
}

void MenuStateCustomGame::releaseLocks(TaskLocks &locks) { locks.release(); }

}}  // namespace Zorvan::Game
