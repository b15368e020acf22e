#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/fitted_label_text.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "facilities/graphic_message_box.h"
#include "game/console/chat_manager.h"
#include "global/config_change_watch.h"
#include "global/game_settings.h"
#include "map/map_preview.h"
#include "network/peer_texts.h"
#include "menu/menu_state.h"
#include "platform/common/simple_task_thread.h"
#include "util/random_gen.h"
#include "world/scenario_info.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class ConnectionSlot;
class Renderer;
class ServerInterface;
class SwitchSetupRequest;
class TechTree;

// The screen a lobby's Return leads to.
enum ParentMenuState { pNewGame = 0, pMasterServer = 1, pLanGame = 2 };

// The host's lobby: eight player slots (control, faction, team, resource
// multiplier, name), the map with its player-count filter, tileset, tech
// tree, fog of war, a network scenario, the advanced options, saved setups,
// publishing on the internet game list and the start of the match. It serves
// a game against computer players, a network game that others join, and a
// headless server administered by its first client.
//
// The lobby always runs the server role; its eight slots follow the server's
// connection slots on every update. Two task threads call back into it: the
// master-server publishing (user data 1, every 300 ms) and the settings
// broadcast to clients (user data 2, every 200 ms). Each task holds its
// thread's owner-valid lock for its whole run; the lobby's update, the launch
// and every change of the controls hold both locks (the publishing thread's
// first), so a task never sees the controls half changed.
class MenuStateCustomGame : public MenuState, public Shared::PlatformCommon::SimpleTaskCallbackInterface {
public:
    static constexpr int slotCount = 8;
    // Index 0 lists every map, index n the maps for exactly n players.
    static constexpr int mapFilterCount = 9;
    // The team list's "9": the observers.
    static constexpr int observerTeamIndex = 8;
    // "0.5" to "4.9" in steps of 0.1; "1.0" is the neutral entry.
    static constexpr int multiplierItemCount = 45;
    static constexpr int neutralMultiplierIndex = 5;
    static const char *const randomFactionName;
    static const char *const observerFactionName;
    // Seconds a change waits before it is handed on.
    static constexpr int settingsHandOverSeconds = 4;
    static constexpr int broadcastDelaySeconds = 5;
    static constexpr int republishSeconds = 6;
    static constexpr int techtreeSettleSeconds = 5;
    static constexpr int pingIntervalSeconds = 5;
    // How long the clean-up waits for a task thread that is inside its task.
    static constexpr int threadStopWaitSeconds = 15;

    // Raises talvor_runtime_error (nothing left running) when the screen
    // cannot be built; a server that cannot be started is not such a failure:
    // the lobby then shows why and can only be left. The settings given for
    // an automatic start are copied.
    MenuStateCustomGame(Program *program, MainMenu *mainMenu, bool openNetworkSlots = false,
                        ParentMenuState parentMenuState = pNewGame, bool autostart = false,
                        const GameSettings *autoStartSettings = nullptr, bool headlessServerMode = false,
                        const std::string &autoloadScenarioName = "");
    ~MenuStateCustomGame() override;

    // ---- MenuState ----
    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseUp(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    void eventMouseWheel(int x, int y, int zDelta) override;
    void render() override;
    // The frame step; never throws: an error is shown at the next update.
    void update() override;
    bool textInput(const std::string &text) override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyPress(SDL_KeyboardEvent key) override;
    void keyUp(SDL_KeyboardEvent key) override;
    bool isHeadlessServerMode() const override { return headlessServerMode; }
    bool isCapturingKeys() override;
    void reloadUI() override;
    bool isPreviewVideoPlaying() override { return false; }

    // ---- Task threads ----
    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
    void setupTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
    void shutdownTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
    // What a publishing thread left to delete itself runs in place of
    // shutdownTask, with the lobby gone.
    static void shutdownTaskStatic(Shared::PlatformCommon::SimpleTaskThread *thread);

    // Built on the main thread, under the task locks, whenever a broadcast
    // is asked for: the broadcast task only sends it.
    void prepareBroadcastSnapshot();

    // ---- Leaving and launching ----
    // Back to the screen the lobby was opened from.
    void returnToParentMenu();
    // May run more than once; the second run finds nothing to stop or free.
    void cleanup();
    // Starts the match, or shows why it cannot. After a start the program's
    // state is the match and this screen is gone.
    void PlayNow(bool saveLastSettings);

    // ---- Settings and the controls ----
    void copyToGameSettings(GameSettings *gameSettings, bool forceCloseUnusedSlots = false);
    // Values outside the lists (slots, controls, teams, filters) are skipped
    // with a log line; names outside them leave their control as it was.
    void setupUIFromGameSettings(const GameSettings &gameSettings);
    bool hasNetworkGameSettings();
    std::string getHumanPlayerName(int slotIndex = -1) const;
    // A player's row whose edit ended shows the name it stands for, the one
    // the settings and the other players have: a row left empty or with a
    // mark such as "???" shows the player's own name again.
    void showNameOfEndedEdit(const GraphicLabel *edited);
    std::string getCurrentMapFile() const;
    std::string buildServerTitle(const std::string &adminName) const;
    int getSelectedPlayerStatus() const;
    void makeSlotHuman(int slotIndex);
    void updateControlers();
    void updateNetworkSlots();
    void applyDefaultResourceMultiplier(int slotIndex);
    void applyDefaultResourceMultipliers();
    void closeUnusedSlots();
    bool allClientsInDataSynch(bool checkMap, bool checkTileset, bool checkTechTree);

    // ---- Content ----
    // The map chosen in the map list becomes the lobby's: its information,
    // the slot rows it allows, and the slot rules after it.
    void changeMap();
    // Steps the filter from its entry in the direction given until its group
    // holds maps, and fills the map list with that group.
    void stepToNonEmptyMapFilter(int direction);
    // The map the open map list's pointer rests on, else the chosen one.
    std::string hoveredMapFile() const;
    const Shared::Map::MapInfo &getHoveredMapInfo() const { return hoveredMapInfo; }
    int setupMapList(const std::string &scenario);
    // One console line for each map file left out of the list as unreadable.
    void tellInvalidMaps(const std::vector<std::string> &invalidMaps);
    int setupTechList(const std::string &scenario, bool forceLoad = false);
    void setupTilesetList(const std::string &scenario);
    void loadMapInfo(const std::string &file, Shared::Map::MapInfo *info, bool loadMapPreview, bool updateSlots);
    void loadScenarioInfo(const std::string &file, ScenarioInfo *info);
    void reloadFactions(bool keepSelections, const std::string &scenario);
    void refreshFactionPreview(const GameSettings &gameSettings);
    // The chosen network scenario onto the controls (its content, fog of
    // war, sharing and slots), or, with the box cleared, the full content
    // lists back; an error is shown in the message box.
    void processScenario();
    // Locks the controls a scenario fixes while the box is ticked.
    void SetupUIForScenarios();
    void updateContentCRCs(GameSettings *gameSettings, bool forceRefresh);
    void refreshStaleContentCRCs(GameSettings *gameSettings);

    // ---- Saved setups, clients' requests, publishing ----
    // True when the file's setup is on the controls; a file refused, or one
    // that failed while applied (the controls are then restored), is not.
    bool loadGameSettings(const std::string &fileName);
    void saveGameSettings(const std::string &fileName);
    // "LastSetup" first, then the saved names in byte order.
    void refreshSavedSetupList();
    // The save, load and delete buttons.
    void saveSetupFromLabel();
    void loadSelectedSetup();
    void deleteSelectedSetup();
    const std::string &getSavedSetupFolder() const { return savedSetupFolder; }
    const std::vector<std::string> &getSavedSetupNames() const { return savedSetupFilenames; }
    void switchSetupForSlots(SwitchSetupRequest **switchSetupRequests, ServerInterface *serverInterface,
                             int startIndex, int endIndex, bool onlyNetworkUnassigned);
    void publishToMasterserver();
    // The announcement's address: the base with "/" added unless it is empty
    // or ends in "/" or "\", "addServerInfo.php?", and the pairs in key order
    // as key=escaped value joined by "&".
    static std::string masterServerRequest(const std::string &base, const std::map<std::string, std::string> &pairs);
    // One announcement may take this long in all, connection included.
    static const long masterServerRequestSeconds = 5;
    // Failed replies within this many seconds of the first are retried quietly.
    static constexpr double masterServerErrorGraceSeconds = 15.0;
    void resetHeadlessSetupWhenEmpty();

    // ---- Small rules, free of the screen ----
    // The map order: ASCII case ignored, then bytewise; a prefix first.
    static bool mapNameLess(const std::string &left, const std::string &right);
    // A label's text without the edit cursor "_" at its end.
    static std::string withoutEditCursor(const std::string &text);
    // "%d.%d" of 0.5 + 0.1 index.
    static std::string multiplierText(int index);
    // The one folder that saving, listing, loading and deleting use: the
    // "setups/" folder below the user-data root.
    static std::string savedSetupFolderFor(const std::string &userDataRoot);
    // A typed setup name as a single file name: spaces trimmed; separators,
    // ":" and control characters and a leading "." turned into "_"; a device
    // name the file system reserves prefixed by "_".
    static std::string safeSetupName(const std::string &typed);
    // A 36-character time-based identifier.
    static std::string createGameUuidText();

    // ---- What the screen holds ----
    bool getOpenNetworkSlots() const { return openNetworkSlots; }
    ParentMenuState getParentMenuState() const { return parentMenuState; }
    bool getAutostart() const { return autostart; }
    const GameSettings *getSettings() const { return autoStartSettings.get(); }
    bool getServerInitError() const { return serverInitError; }
    const std::string &getGeneralErrorToShow() const { return generalErrorToShow; }
    bool getShowGeneralError() const { return showGeneralError; }
    const std::string &getGameUUID() const { return gameUUID; }
    const Shared::Map::MapInfo &getMapInfo() const { return mapInfo; }
    const std::vector<std::string> &getMapFiles() const { return mapFiles; }
    const std::vector<std::string> &getPlayerSortedMaps(int filter) const { return playerSortedMaps[filter]; }
    const std::vector<std::string> &getFormattedPlayerSortedMaps(int filter) const {
        return formattedPlayerSortedMaps[filter];
    }
    const std::vector<std::string> &getTechTreeFiles() const { return techTreeFiles; }
    const std::vector<std::string> &getTilesetFiles() const { return tilesetFiles; }
    const std::vector<std::string> &getFactionFiles() const { return factionFiles; }
    const std::vector<std::string> &getScenarioFiles() const { return scenarioFiles; }
    bool hasTaskThreads() const { return publishToMasterserverThread != nullptr || publishToClientsThread != nullptr; }
    const GraphicMessageBox &getMainMessageBox() const { return mainMessageBox; }
    const GraphicListBox &getListBoxControls(int slot) const { return listBoxControls[slot]; }
    const GraphicListBox &getListBoxFactions(int slot) const { return listBoxFactions[slot]; }
    const GraphicListBox &getListBoxTeams(int slot) const { return listBoxTeams[slot]; }
    const GraphicListBox &getListBoxRMultiplier(int slot) const { return listBoxRMultiplier[slot]; }
    const GraphicLabel &getLabelPlayerNames(int slot) const { return labelPlayerNames[slot]; }
    const GraphicLabel &getLabelNetStatus(int slot) const { return labelNetStatus[slot]; }
    const GraphicLabel &getLabelGameName() const { return labelGameName; }
    const GraphicLabel &getLabelMapInfo() const { return labelMapInfo; }
    const GraphicComboBox &getComboBoxMap() const { return comboBoxMap; }
    const GraphicComboBox &getComboBoxLoadSetup() const { return comboBoxLoadSetup; }
    const GraphicListBox &getListBoxMapFilter() const { return listBoxMapFilter; }
    const GraphicListBox &getListBoxTechTree() const { return listBoxTechTree; }
    const GraphicListBox &getListBoxTileset() const { return listBoxTileset; }
    const GraphicListBox &getListBoxFogOfWar() const { return listBoxFogOfWar; }
    const GraphicCheckBox &getCheckBoxPublishServer() const { return checkBoxPublishServer; }
    const GraphicCheckBox &getCheckBoxScenario() const { return checkBoxScenario; }
    const GraphicListBox &getListBoxScenario() const { return listBoxScenario; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }
    const GraphicButton &getButtonPlayNow() const { return buttonPlayNow; }
    const ChatManager &getChatManager() const { return chatManager; }
    bool getShowFullConsole() const { return showFullConsole; }

private:
    // The owner-valid locks of the task threads, the publishing thread's first.
    // The access locks of both task threads, the publishing thread's first,
    // let go in the reverse order; held in place, so that taking them, as
    // every update does, allocates nothing.
    class TaskLocks {
    public:
        TaskLocks(Shared::PlatformCommon::SimpleTaskThread *first, Shared::PlatformCommon::SimpleTaskThread *second,
                  const char *ownerId);
        void release();
        // Takes again what release let go, in the same order.
        void relock();

    private:
        Shared::Platform::MutexLocker firstLock;
        Shared::Platform::MutexLocker secondLock;
    };

    // Construction, in its order.
    void buildSingleWidgets(bool openNetworkSlots);
    void applyLanguageTexts();
    static std::vector<std::string> controlItems();
    static std::vector<std::string> fogOfWarItems();
    static std::vector<std::string> playerStatusItems();
    static void refillKeepingSelection(GraphicListBox &list, const std::vector<std::string> &items);
    void refreshLanguageTextsOfContent();
    void fitOptionLabels();
    void buildScenarioList();
    void buildSlotRows();
    void fillItemLists();
    void showChosenMapInfo();
    void setInitialSlots(bool openNetworkSlots);
    void addMusicHintLine();
    void startTaskThreads();
    void loadDefaultSetup(bool openNetworkSlots);
    void stopTaskThreadsAfterFailure();

    void cleanupThread(Shared::PlatformCommon::SimpleTaskThread **thread);
    // The arrow a filter click took, from the entries before and after it.
    static int filterStepDirection(int before, int after);
    void previewHoveredMap();
    bool handleClick(int x, int y);
    bool clickOption(int x, int y, const std::string &jump);
    bool clickMapFilter(int x, int y);
    void clickSlots(int x, int y, const std::string &jump);
    void changeSlotControl(int slot, int controlBefore, int x, int y);
    void rememberTeam(int slot);
    void offerPlayerStatusClick(int x, int y);
    void toggleMapPreviewZoom();
    // The marks that hand a change to the broadcast and the announcement; a
    // change of map or tileset goes out after a delay.
    void markSettingsChanged(bool delayed);
    void addLanInformationLine();
    void readPlayerColours();
    void renderScreen(Renderer &renderer);
    int playerNamesX() const;
    void renderSlotRow(Renderer &renderer, ServerInterface *server, bool networkGame, int namesX, int slot);
    void renderOptions();
    void renderMapPreviewOnce(Renderer &renderer);
    // Either Shift key, as the window's last key event left it.
    static bool shiftHeld();
    static std::string jumpLetter();
    // A computer player cannot watch: it falls back to the first faction.
    void keepComputerOffObserverFaction(int slot);
    // Keys: a label's edit marks a change of a network game's settings; the
    // music switch restores the configured volume.
    void markLabelEdit();
    // The scenario, in its parts.
    void applyChosenScenario();
    void applyScenarioSlot(int slot);
    // Of two human slots the one that is not the slot at hand is closed,
    // and the host's name moves; with none the slot becomes the host's.
    void keepOneHumanSlot(int slot);
    void markScenarioChange();
    void leaveScenario();
    void simpleTaskForClients(Shared::PlatformCommon::BaseThread *callingThread);
    // Sends the announcement publishToMasterserver prepared; no lock is held
    // while the request is on the wire.
    void simpleTaskForMasterServer(Shared::PlatformCommon::BaseThread *callingThread);
    void judgeMasterServerReply(const std::string &reply);

    // Clients' slot requests, in their parts.
    bool isSwitchRequestInScope(int slot, bool onlyNetworkUnassigned) const;
    static std::string requestedFaction(const SwitchSetupRequest &request, ConnectionSlot *slot);
    void applySwitchRequest(int slot, const SwitchSetupRequest &request);
    std::string hostedPlayerName(const std::string &asked, int slot, int fromSlot) const;
    std::vector<std::string> otherRowNames(int slot, int fromSlot) const;

    // Saved setups, in their parts.
    enum class SetupLoad { applied, refused, restored };
    SetupLoad loadGameSettingsFromFile(const std::string &fileName, GameSettings &settings);
    void keepHostHumanSlot(GameSettings &settings);
    // The console's reason for content this installation lacks, or "".
    std::string unknownContentOf(const GameSettings &settings) const;
    void cleanupMapPreviewTexture();

    // copyToGameSettings, in its parts.
    void copyOptionsToGameSettings(GameSettings *gameSettings);
    void copySlotsToGameSettings(GameSettings *gameSettings, bool forceCloseUnusedSlots, ServerInterface *server);
    void takeSlotOffObserverTeam(int slot);
    void electHeadlessAdmin(GameSettings *gameSettings, ServerInterface *server);
    // setupUIFromGameSettings, in its parts.
    void setupOptionsFromGameSettings(const GameSettings &gameSettings);
    void setupSlotFromFaction(const GameSettings &gameSettings, int factionIndex);

    // update, in its parts.
    GameSettings &settingsOfControls();
    // Writes the controls over a kept record, whose texts keep their storage.
    void copyControlsOver(GameSettings &record);
    const std::string &ownStatusText();
    // The player's id, read again only after the settings changed.
    const std::string &currentPlayerId();
    void showPendingMessages();
    bool updateHeadlessFromServer(ServerInterface *server, TaskLocks &locks);
    void updateSlotStatus(const GameSettings &gameSettings, ServerInterface *server, bool &hasNetworkSlot,
                          int &readyClients);
    // Appends to a connected client's status what its content checks say.
    void appendClientStatus(std::string &status, ConnectionSlot *slot);
    void lockControls(ServerInterface *server);
    void updatePublishingControls(ServerInterface *server, bool hasNetworkSlot);
    void updateTimers(ServerInterface *server);
    bool runAutoStarts(ServerInterface *server, TaskLocks &locks);

    // PlayNow, in its parts.
    int drawRandomFactions();
    bool refuseUnassignedSlots(ServerInterface *server);
    bool refuseWithoutHuman(ServerInterface *server);
    bool refuseScenarioThatDoesNotLoad();
    // The client of a network slot, when one is connected there.
    ConnectionSlot *connectedClientOf(ServerInterface *server, int slot) const;
    // Blocks the address of the slot's client, tells the players and closes it.
    void blockPlayer(int slot);
    void sendToEveryLanguage(ServerInterface *server, const std::string &key, const std::string &english);

    void showMessageBox(const std::string &text, const std::string &header, bool toggle);
    // "In [file::function line]\nError detected:\n..." written to the error
    // log (and the system log when it is on); the text is returned.
    static std::string reportError(const char *function, int line, const std::string &what);
    // The server's own record, copied under its lock.
    static GameSettings copyOfServerSettings(ServerInterface *server);
    // The report, kept to be shown at the next update.
    void storeGeneralError(const char *function, int line, const std::string &what);
    int controlOf(int slot) const { return listBoxControls[slot].getSelectedItemIndex(); }
    bool isNetworkControl(int slot) const;
    std::string selectedScenarioName() const;
    std::string selectedScenarioPath() const;
    void setSlotRowVisible(int slot, bool visible);
    TaskLocks lockTaskThreads(const char *ownerId);
    static void releaseLocks(TaskLocks &locks);

    // Constructor arguments kept.
    ParentMenuState parentMenuState;
    bool openNetworkSlots;
    bool autostart;
    std::unique_ptr<GameSettings> autoStartSettings;
    bool headlessServerMode;
    std::string autoloadScenarioName;

    // Per-slot widgets.
    GraphicLabel labelPlayers[slotCount];
    GraphicLabel labelPlayerStatus[slotCount];
    GraphicLabel labelPlayerNames[slotCount];
    // Each name as its row shows it: cut before the Control list.
    FittedLabelText shownPlayerNames[slotCount];
    GraphicListBox listBoxControls[slotCount];
    GraphicButton buttonBlockPlayers[slotCount];
    GraphicListBox listBoxRMultiplier[slotCount];
    GraphicListBox listBoxFactions[slotCount];
    GraphicListBox listBoxTeams[slotCount];
    GraphicLabel labelNetStatus[slotCount];

    // Single widgets.
    GraphicButton buttonReturn;
    GraphicButton buttonPlayNow;
    GraphicLabel labelControl;
    GraphicLabel labelRMultiplier;
    GraphicLabel labelFaction;
    GraphicLabel labelTeam;
    GraphicLabel labelMap;
    GraphicLabel labelFogOfWar;
    GraphicLabel labelTechTree;
    GraphicLabel labelTileset;
    GraphicLabel labelMapInfo;
    GraphicLabel labelGameName;
    GraphicComboBox comboBoxMap;
    GraphicListBox listBoxFogOfWar;
    GraphicListBox listBoxTechTree;
    GraphicListBox listBoxTileset;
    GraphicButton buttonClearBlockedPlayers;
    GraphicLabel labelPublishServer;
    GraphicCheckBox checkBoxPublishServer;
    GraphicMessageBox mainMessageBox;
    GraphicLabel labelNetworkPauseGameForLaggedClients;
    GraphicCheckBox checkBoxNetworkPauseGameForLaggedClients;
    GraphicLabel labelMapFilter;
    GraphicListBox listBoxMapFilter;
    GraphicLabel labelAdvanced;
    GraphicCheckBox checkBoxAdvanced;
    GraphicLabel labelAllowObservers;
    GraphicCheckBox checkBoxAllowObservers;
    GraphicListBox listBoxPlayerStatus;
    GraphicLabel labelEnableSwitchTeamMode;
    GraphicCheckBox checkBoxEnableSwitchTeamMode;
    GraphicLabel labelAISwitchTeamAcceptPercent;
    GraphicListBox listBoxAISwitchTeamAcceptPercent;
    GraphicLabel labelFallbackCpuMultiplier;
    GraphicListBox listBoxFallbackCpuMultiplier;
    GraphicLabel labelAllowInGameJoinPlayer;
    GraphicCheckBox checkBoxAllowInGameJoinPlayer;
    GraphicLabel labelAllowTeamUnitSharing;
    GraphicCheckBox checkBoxAllowTeamUnitSharing;
    GraphicLabel labelAllowTeamResourceSharing;
    GraphicCheckBox checkBoxAllowTeamResourceSharing;
    GraphicLabel labelAllowNativeLanguageTechtree;
    GraphicCheckBox checkBoxAllowNativeLanguageTechtree;
    GraphicButton buttonShowLanInfo;
    GraphicButton buttonSaveSetup;
    GraphicLabel labelSaveSetupName;
    GraphicButton buttonLoadSetup;
    GraphicButton buttonDeleteSetup;
    GraphicComboBox comboBoxLoadSetup;
    GraphicCheckBox checkBoxScenario;
    GraphicLabel labelScenario;
    GraphicListBox listBoxScenario;

    // Content lists.
    std::vector<std::string> mapFiles;
    // The unreadable map files the console has named, each once.
    std::set<std::string> toldInvalidMaps;
    std::vector<std::string> playerSortedMaps[mapFilterCount];
    std::vector<std::string> formattedPlayerSortedMaps[mapFilterCount];
    std::vector<std::string> techTreeFiles;
    std::vector<std::string> tilesetFiles;
    std::vector<std::string> factionFiles;
    Shared::Map::MapInfo mapInfo;
    // What the hover over the open map list shows; never the chosen map's.
    Shared::Map::MapInfo hoveredMapInfo;
    Shared::Map::MapPreview mapPreview;
    std::unique_ptr<TechTree> techTree;
    std::string savedSetupFolder;
    std::vector<std::string> savedSetupFilenames;
    std::vector<std::string> scenarioFiles;
    ScenarioInfo scenarioInfo;
    std::vector<std::string> scenarioFolders;

    // Slot and team state.
    std::map<int, int> lastSelectedTeamIndex;
    GraphicLabel *activeInputLabel = nullptr;
    std::string defaultPlayerName;
    std::string gameUUID;

    // Network and thread state.
    Shared::PlatformCommon::SimpleTaskThread *publishToMasterserverThread = nullptr;
    Shared::PlatformCommon::SimpleTaskThread *publishToClientsThread = nullptr;
    // The announcement the update fills and the one the publishing task last
    // sent: both keep their entries and texts, so neither side allocates
    // again once each has held the keys.
    std::map<std::string, std::string> publishToServerInfo;
    std::map<std::string, std::string> publishedServerInfo;
    bool publishToServerInfoFilled = false;
    bool forceWaitForShutdown = true;
    bool serverInitError = false;
    bool upnpDiscoveryStarted = false;
    bool needToSetChangedGameSettings = false;
    std::time_t lastSetChangedGameSettings = 0;
    bool needToBroadcastDelayed = false;
    std::time_t broadcastDelayStart = 0;
    bool needToRepublishToMasterserver = false;
    bool needToBroadcastServerSettings = false;
    // Written over while it waits for the broadcast task, which reads it in
    // place under the task lock: one record for the lobby's life.
    std::unique_ptr<GameSettings> broadcastSnapshot;
    bool broadcastSnapshotReady = false;
    // The settings the update copies from the controls, 40 times a second:
    // one record written over, so its texts keep their storage.
    GameSettings updateSettings;
    // The host's own status text (its version), made once.
    std::string ownVersionStatus;
    std::string slotStatusText;
    PeerTexts peerTexts;
    WatchedSetting<bool> allowDownloadDataSynch{"AllowDownloadDataSynch", "false"};
    WatchedSetting<bool> allowGameDataSynchCheck{"AllowGameDataSynchCheck", "false"};
    // The player's id as the settings last gave it.
    ConfigChangeWatch playerIdWatch;
    std::string playerId;
    std::time_t lastMasterserverPublishing = 0;
    std::time_t lastNetworkPing = 0;
    int lastConnectedClientCount = 0;
    int lastGameSettingsReceivedCount = 0;
    int lastGameSettingsUpdateCount = -1;
    bool headlessHadClients = false;
    std::time_t masterServerErrorStart = 0;
    bool showMasterserverError = false;
    std::string masterServerErrorToShow = "---";

    // Messages and input.
    bool showGeneralError = false;
    std::string generalErrorToShow = "---";
    ChatManager chatManager;
    bool showFullConsole = false;

    // Previews.
    bool enableFactionTexturePreview = true;
    bool enableMapPreview = true;
    std::string currentTechNameFactionPreview;
    std::string currentFactionNameFactionPreview;
    std::string currentFactionVideoFile;
    Shared::Graphics::Texture2D *factionTexture = nullptr;
    bool musicMutedForFactionVideo = false;
    Shared::Graphics::Texture2D *mapPreviewTexture = nullptr;
    bool zoomedMap = false;
    int mapPreviewX = 5;
    int mapPreviewY = 260;
    int mapPreviewW = 150;
    int mapPreviewH = 150;
    std::string lastPreviewedMapFile;
    // What the announcement says of this program; it does not change.
    std::string publishedPlatform;
    // Settings the update reads each time, kept until a setting changes.
    WatchedSetting<bool> serverControlledAI{"ServerControlledAI", "true"};
    WatchedSetting<int> networkSendFrameCount{"NetworkSendFrameCount", "20"};
    WatchedSetting<bool> networkSynchChecks{"EnableNetworkGameSynchChecks", "false"};
    WatchedSetting<bool> networkSynchMonitor{"EnableNetworkGameSynchMonitor", "false"};
    WatchedSetting<bool> techTreeCRCCheckOff{"DisableServerLobbyTechtreeCRCCheck", "false"};
    WatchedSetting<bool> gameDataSynchCheck{"AllowGameDataSynchCheck", "false"};
    // The players' colours, by player index, read at the first frame.
    bool playerColoursRead = false;
    bool playerColourKnown[slotCount] = {};
    Shared::Graphics::Vec3f playerColours[slotCount];

    // Content checks.
    std::string lastCheckedCRCTilesetName;
    std::string lastCheckedCRCTechtreeName;
    std::string lastCheckedCRCMapName;
    uint32_t lastCheckedCRCTilesetValue = 0;
    uint32_t lastCheckedCRCTechtreeValue = 0;
    uint32_t lastCheckedCRCMapValue = 0;
    std::string staleCheckedTilesetName;
    std::string staleCheckedTechtreeName;
    GameSettings::FactionCrcList factionCRCList;
    std::time_t lobbyStartTime = 0;
    std::time_t lastTechtreeChange = 0;

    // The lobby's own draws (the tileset at construction, random factions at
    // launch), so that nothing else of the process moves with them.
    Shared::Util::RandomGen random;
};

}}  // namespace Zorvan::Game
