#pragma once

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/fitted_label_text.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "facilities/graphic_message_box.h"
#include "game/console/chat_manager.h"
#include "global/checked_text_format.h"
#include "global/game_settings.h"
#include "menu/lobby/admin_edit_answer.h"
#include "menu/lobby/lobby_content_check.h"
#include "menu/lobby/lobby_downloads.h"
#include "menu/lobby/lobby_mod_lookup.h"
#include "map/map_preview.h"
#include "menu/menu_state.h"
#include "network/player_name.h"
#include "network/switch_setup_request.h"
#include "world/scenario_info.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class ClientInterface;
class JoinInProgress;
class TechTree;
class Renderer;

// The lobby of a player who joined a game hosted elsewhere. It shows the
// host's set-up as the host sends it, lets the player change only the own
// slot's faction and team, and hands over to the match when the host
// launches it. Everything the host sends is checked before it indexes a row
// or becomes a folder name.
class MenuStateConnectedGame : public MenuState {
public:
    static const char *const containerTitle;
    static const char *const randomFactionName;
    static const char *const observerFactionName;
    // A content mismatch is told only this long after an administrator's
    // change, once the host's settings have followed it.
    static constexpr int adminSettleSeconds = 2;

    // returnTarget 0: back to the join screen; otherwise the internet game
    // list.
    MenuStateConnectedGame(Program *program, MainMenu *mainMenu, int returnTarget = 0);
    ~MenuStateConnectedGame() override;
    MenuStateConnectedGame(const MenuStateConnectedGame &) = delete;
    MenuStateConnectedGame &operator=(const MenuStateConnectedGame &) = delete;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseMove(int x, int y, const void *mouseState) override;
    // The wheel scrolls an open list and previews the map it brings under
    // the pointer.
    void eventMouseWheel(int x, int y, int zDelta) override;
    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyPress(SDL_KeyboardEvent key) override;
    void keyUp(SDL_KeyboardEvent key) override;
    bool textInput(const std::string &text) override;
    bool isCapturingKeys() override { return activeInputLabel != nullptr || chatManager.getEditEnabled(); }
    const ChatManager &getChatManager() const { return chatManager; }
    void reloadUI() override;

    // Leaves for the screen the lobby came from, telling the others.
    void returnToJoinMenu();
    const std::string &getLeaveReason() const { return leaveReason; }
    bool hasNetworkGameSettings() const;
    // The player administers a headless server: its session key is the one
    // the server's settings name.
    bool isHeadlessAdmin() const;
    // The screen's choices written over the host's settings: what the
    // administrator edited, and the CRCs of the content now named.
    void copyToGameSettings(GameSettings &settings) const;
    void setContentChecksums(GameSettings &settings) const;

    // The administrator's saved setups: the same folder and name rule as the
    // host's lobby. Names are "setups/" + name + ".qvg" below the user data
    // root; loading checks the content against the local lists.
    void refreshSavedSetupNames();
    void saveGameSettings(const std::string &fileName) const;
    bool loadGameSettings(const std::string &fileName);
    const std::vector<std::string> &getSavedSetupNames() const { return savedSetupNames; }

    // The settings last taken over from the host (valid once some were).
    const GameSettings &getShownSettings() const { return shownSettings; }
    bool getShownSettingsValid() const { return shownSettingsValid; }
    // Names of the factions offered for the host's tech tree.
    const std::vector<std::string> &getFactionFiles() const { return factionFiles; }
    const std::string &getStatusText() const { return labelStatus.getText(); }
    const std::string &getDataSynchText() const { return labelDataSynchInfo.getText(); }
    // The question whether to fetch missing content from the host.
    const GraphicMessageBox &getDownloadQuestion() const { return ftpMessageBox; }
    bool hasDownloads() const { return downloads != nullptr; }
    bool hasRunningDownloads() const { return downloads != nullptr && downloads->hasRunning(); }
    // The look at the mod server's catalogue, made once per lobby.
    const LobbyModLookup &getModLookup() const { return *modLookup; }
    // The network scenarios found here, and the widgets that show the
    // host's choice among them.
    const std::vector<std::string> &getScenarioFiles() const { return scenarioFiles; }
    const GraphicCheckBox &getCheckBoxScenario() const { return checkBoxScenario; }
    const GraphicListBox &getListBoxScenario() const { return listBoxScenario; }
    // The lobby's own error box, closed by its one button.
    const GraphicMessageBox &getErrorBox() const { return mainMessageBox; }
    // Where the map's picture is drawn: left, bottom, width and height.
    std::array<int, 4> getMapPreviewArea() const;
    const GraphicButton &getGrabSlotButton(int slot) const { return grabSlotButton[slot]; }
    const GraphicLabel &getPlayerNameLabel(int slot) const { return labelPlayerNames[slot]; }
    const GraphicButton &getPlayNowButton() const { return buttonPlayNow; }
    const GraphicLabel &getWaitingForPlayersLabel() const { return labelWaitingForPlayers; }
    const GraphicLabel &getInfoLabel() const { return labelInfo; }
    const GraphicLabel &getMapInfoLabel() const { return labelMapInfo; }
    // The map whose picture and summary show: the one last under the
    // pointer in the open map list, else the chosen one.
    const std::string &getLastPreviewedMapFile() const { return lastPreviewedMapFile; }
    bool isMapPreviewZoomed() const { return zoomedMapPreview; }
    // False while no picture was drawn, or where the driver draws it onto
    // the screen each frame.
    bool hasMapPreviewTexture() const { return mapPreviewTexture != nullptr; }

private:
    ClientInterface *clientInterface() const;
    // A refused message of the host, or a failure on this side: the log and
    // the console the program was started from.
    static void logRefusal(const std::string &text);
    void placeWidgets();
    void placeOptionWidgets();
    void setOptionTexts();
    // The host's options beside the map: read-only but for the
    // administrator of a headless server.
    void showOptions(const GameSettings &settings);
    void setOptionsEditable(bool editable);
    bool mouseClickAdminOptions(int x, int y);
    void copyOptionsToGameSettings(GameSettings &settings) const;
    void renderOptions(Renderer &renderer);
    void showPlayerStatusIcon(int slot, int status);
    void refreshWaitingForPlayers();
    // The lines that want the player's eye blink: coloured in the first
    // second of every three, white in the other two. Read once a frame, so
    // that every blinking widget of a frame shows the same phase.
    void stepBlink();
    void renderStatusLabels(Renderer &renderer);
    // A slot's number in its player's colour; the administrator's of a
    // headless server fades in the unlit seconds.
    void renderPlayerNumber(Renderer &renderer, int slot);
    // The map groups by player count (0: all maps) and the administrator's
    // step through them.
    void buildMapGroups();
    void showMapGroup(int group, const std::string &chosen);
    void stepMapFilter(int before);
    std::string chosenMapFile() const;
    // The map's summary in labelMapInfo; with fitRows, the rows beyond its
    // player count are hidden.
    void showMapInfo(const std::string &map, bool fitRows = true);
    // The administrator's map list: opened, closed or chosen from; while it
    // is open every click is its own.
    bool mouseClickMapList(int x, int y);
    // The map under the pointer in the open list is pictured and summed up;
    // it is not chosen.
    void previewHoveredMap();
    // While the map list is open, the summary moves out from under its
    // lines.
    void placeMapInfo();
    // The server keeps its own map when it lacks the administrator's: the
    // administrator is told, by the settings that answer the edit only.
    void tellMapKeptByServer(const GameSettings &settings);
    void setTexts();
    void takeOverSettings(const GameSettings &settings);
    void showSlot(const GameSettings &settings, int factionIndex);
    void reloadFactions(const std::string &tech);
    // The index of an observer's team, "9".
    static constexpr int observerTeamIndex = GameSettings::slotCount;
    template <class List>
    void showContentName(List &list, const std::string &name);
    // A switch request for the own slot: its faction as the slot's list
    // shows it, the team (-1: keep), the slot wanted (-1: stay), the own
    // name and status and the pending flags, which it clears.
    void requestOwnSlotChange(int slot, int toTeam, int toSlot = -1);
    // The name this player goes by: the one being typed into the own row
    // (the name before the edit while the row names nobody), else the one
    // chosen last.
    std::string ownPlayerName() const;
    // After a key changed the field being typed into: the name goes to the
    // host with the next update, and a name typed into the own row becomes
    // the chosen one.
    void noteTypedText();
    bool mouseClickOwnSlot(int x, int y);
    // A click on the map's picture enlarges it or makes it small again.
    bool mouseClickMapPreview(int x, int y);
    // An open network slot of the map, or while joining a running match a
    // seat the computer holds, may be taken over.
    bool canGrabSlot(int slot) const;
    void sendNameChange(ClientInterface &client);
    void requestJoinPlay();
    // The status the player list chooses as sent to the host: setting up 1,
    // be right back 2, ready 3.
    int getSelectedPlayerStatus() const;
    void showPlayerStatusColour();
    bool mouseClickPlayerStatus(int x, int y);
    void launchMatch();
    bool updateJoinInProgress(ClientInterface &client);
    void sendJoinWelcome(ClientInterface &client);
    void refuseJoin(ClientInterface &client, const std::string &error);
    void setStatus(const std::string &text);
    // What the player waits for, once the host's greeting was answered.
    void showInfoLine(ClientInterface &client);
    void pingHost(ClientInterface &client);
    void announceJoinedPlayers();
    // Tells the others this player left, in their languages, and closes the
    // connection.
    void disconnectFromServer();
    void showDataSynch(const ClientInterface &client);
    static bool hostChecksContent();
    static bool hostSendsContent();
    static std::string mismatchedKinds(const ClientInterface &client);
    void refreshStatus(ClientInterface &client);
    std::string hostCheckSuffix(ClientInterface &client);
    void announceHostCheck(ClientInterface &client, bool mismatch, const std::string &notice,
                           std::string &sentNotice);
    void checkContent(ClientInterface &client);
    void announceMismatch(ClientInterface &client, const char *key, const std::string &english,
                          const std::string &shown, std::string &sentNotice, bool withFactionReport);
    void sendFactionReport(ClientInterface &client);
    // The content's shown name is one to tell the others.
    bool showsContent(const std::string &shown) const;
    void sendNotice(const char *key, const std::string &english, const CheckedTextFormat::Arguments &arguments);
    // Missing content: told to the others once per name, and offered for
    // download from the host when its name is plain.
    void showMissing(LobbyDownloads::Kind kind, const std::string &name);
    void askDownload(LobbyDownloads::Kind kind, const std::string &name);
    // Content whose name the game ships in its data folder, which it always
    // uses: a host's differing copy is never fetched, and told once per name
    // in the console (shown is its shown name).
    static bool isShipped(LobbyDownloads::Kind kind, const std::string &name);
    void tellShippedDiffers(LobbyDownloads::Kind kind, const std::string &name, const std::string &shown);
    // The mod server's entry of missing content; a map may be listed under
    // its file name.
    bool findCatalogueEntry(LobbyDownloads::Kind kind, const std::string &name, ModCatalogEntry &entry) const;
    void answerDownload(int button);
    void takeDownloadEvents();
    void downloadFinished(const LobbyDownloads::Event &event);
    void renderDownloads();
    void cancelDownloads();
    void showMapPreview(const std::string &map);
    void renderMapPreview(Renderer &renderer);
    void renderSlotRow(Renderer &renderer, int slot);
    void readPlayerColours();
    void forgetMapPreviewTexture();
    void showFactionPreview(const GameSettings &settings);
    void showAdminLists(const GameSettings &settings);
    template <class List>
    static void showLocalList(List &list, const std::vector<std::string> &names, const std::string &chosen);
    bool mouseClickAdmin(int x, int y);
    void markAdminChange();
    void sendAdminSettingsToServer(ClientInterface &client);
    void takeHostSettings(ClientInterface &client);
    // The administrator's slot controls (menu_state_connected_game_admin.cpp).
    static int defaultResourceMultiplierIndex(int control);
    // The own slot, or -1 before the host's settings name it.
    int ownSlot() const;
    static bool isHeldByPerson(const GameSettings &settings, int slot);
    void refreshMapPlayerCount();
    void showAdminSlotControls(const GameSettings &settings);
    void showSlotControlsEditable();
    void updateResourceMultiplier(int slot);
    bool mouseClickAdminControls(int x, int y);
    void fitSlotControlsToMap();
    void copySlotsToGameSettings(GameSettings &settings) const;
    void playNow();
    bool mouseClickSetups(int x, int y);
    void saveSetupFromLabel();
    void loadSelectedSetup();
    void deleteSelectedSetup();
    std::string unknownContentOf(const GameSettings &settings) const;
    // The host's network scenario (menu_state_connected_game_scenario.cpp).
    void placeScenarioWidgets();
    void buildScenarioList();
    void showScenario(const GameSettings &settings);
    void scenarioRefused(const std::string &name, const std::string &reason);
    void tellScenarioRefused(const std::string &name, const std::string &reason);
    // Points a launched scenario match at this installation's copy; false,
    // with the reason, when it cannot be played here.
    bool prepareScenarioLaunch(GameSettings &launched, std::string &problem);
    void renderScenario();
    void showErrorBox(const std::string &message);
    bool mouseClickErrorBox(int x, int y);

    GraphicButton buttonDisconnect;
    // The administrator's start of the server's match.
    GraphicButton buttonPlayNow;
    GraphicListBox listBoxPlayerStatus;
    // Shown while downloads run.
    GraphicButton buttonCancelDownloads;
    GraphicLabel labelStatus;
    GraphicLabel labelInfo;
    GraphicLabel labelDataSynchInfo;
    GraphicLabel labelMap;
    GraphicLabel labelTechTree;
    GraphicLabel labelTileset;
    // A combo box: its open list lies over the widgets below it.
    GraphicComboBox listBoxMap;
    GraphicListBox listBoxTechTree;
    GraphicListBox listBoxTileset;
    // Fog of war: 0 on, 1 on over an explored map, 2 off.
    GraphicLabel labelFogOfWar;
    GraphicListBox listBoxFogOfWar;
    GraphicLabel labelAllowObservers;
    GraphicCheckBox checkBoxAllowObservers;
    // The column headers over the slot rows.
    GraphicLabel labelControl;
    GraphicLabel labelRMultiplier;
    GraphicLabel labelFaction;
    GraphicLabel labelTeam;
    GraphicLabel labelMapFilter;
    GraphicListBox listBoxMapFilter;
    // The shown map's player count and size.
    GraphicLabel labelMapInfo;
    // The administrator's hint while no other player is in.
    GraphicLabel labelWaitingForPlayers;
    GraphicLabel labelEnableSwitchTeamMode;
    GraphicCheckBox checkBoxEnableSwitchTeamMode;
    GraphicLabel labelAISwitchTeamAcceptPercent;
    GraphicListBox listBoxAISwitchTeamAcceptPercent;
    GraphicLabel labelAllowTeamUnitSharing;
    GraphicCheckBox checkBoxAllowTeamUnitSharing;
    GraphicLabel labelAllowTeamResourceSharing;
    GraphicCheckBox checkBoxAllowTeamResourceSharing;
    GraphicLabel labelFallbackCpuMultiplier;
    GraphicListBox listBoxFallbackCpuMultiplier;
    GraphicLabel labelAllowNativeLanguageTechtree;
    GraphicCheckBox checkBoxAllowNativeLanguageTechtree;
    GraphicLabel labelPlayers[GameSettings::slotCount];
    // The player's status icon (setting up, away, ready).
    GraphicLabel labelPlayerStatus[GameSettings::slotCount];
    GraphicLabel labelPlayerNames[GameSettings::slotCount];
    // Each name as its row shows it: cut before the Control list.
    FittedLabelText shownPlayerNames[GameSettings::slotCount];
    GraphicListBox listBoxControls[GameSettings::slotCount];
    GraphicListBox listBoxRMultiplier[GameSettings::slotCount];
    GraphicListBox listBoxFactions[GameSettings::slotCount];
    GraphicListBox listBoxTeams[GameSettings::slotCount];
    // A slot's player as the host names it ("???" for an open seat).
    GraphicLabel labelNetStatus[GameSettings::slotCount];
    GraphicButton grabSlotButton[GameSettings::slotCount];

    int returnTarget;
    // Sent with the next switch request; the name bit is set while the own
    // name is typed, and from the start, so that the first settings bring
    // the host this player's name and status (a joiner is ready until it
    // says otherwise).
    int switchRequestFlags = SwitchSetupRequest::ssrft_NetworkPlayerName;
    // The name this player chose: the settings' (or the machine's) until one
    // is typed into the own row. The host's rows echo the name the intro
    // carried, which its 31 bytes may have cut, so they never set it.
    std::string chosenPlayerName = configuredPlayerName();
    // The chosen name when the own row's edit began: what a row typed into
    // a name that names nobody ("???", blank) falls back to, never a prefix
    // of it that was typed on the way.
    std::string nameBeforeEdit = chosenPlayerName;
    // The player asked to be let into the running match.
    bool joinPlayRequested = false;
    bool joinWelcomeSent = false;
    // Why the lobby is left, shown on the screen it returns to.
    std::string leaveReason;
    bool left = false;
    std::time_t lastPingTime = 0;
    // The pings sent to the host.
    int pingCount = 0;
    // The players holding a network seat at the last look.
    int joinedPlayerCount = 0;
    // The start of the current blink cycle, set when the widgets are placed.
    std::time_t blinkStartTime = 0;
    bool blinkLit = false;
    bool launchingNewGame = false;
    int appliedSettingsCount = 0;
    bool shownSettingsValid = false;
    // The host's content check of the shown settings is on screen.
    bool dataSynchShown = false;
    // The local content check of the shown settings is still to be shown.
    bool contentCheckDue = false;
    // New host settings arm one chat announcement of each mismatch.
    bool synchTextsPending = false;
    std::string sentMapSynchNotice;
    std::string sentTilesetSynchNotice;
    std::string sentTechtreeSynchNotice;
    // When the headless server's administrator last changed its settings
    // from here: a mismatch is told only once they settle.
    std::time_t adminChangeTime = 0;
    // The key the info line shows; looked up again only when it changes.
    const char *infoLineKey = nullptr;
    // A refusal of the host's messages stays on the status line.
    std::string hostError;
    LobbyContentCheck contentCheck;
    ChatManager chatManager;

    // Null when file transfers are off or the host serves no files.
    std::unique_ptr<LobbyDownloads> downloads;
    // Started with the screen; it goes first when the screen goes.
    std::unique_ptr<LobbyModLookup> modLookup;
    GraphicMessageBox ftpMessageBox;
    // What the shown question asks about.
    LobbyDownloads::Kind downloadQuestionKind = LobbyDownloads::map;
    std::string downloadQuestionName;
    // The mod server lists what the shown question asks about: the box then
    // offers it as the first of three answers.
    bool downloadQuestionFromModServer = false;
    ModCatalogEntry downloadQuestionEntry;
    // Per kind: the name last asked about and when, and the name last told
    // missing to the others.
    std::string askedMissing[LobbyDownloads::kindCount];
    std::time_t askedMissingTime[LobbyDownloads::kindCount] = {};
    std::string announcedMissing[LobbyDownloads::kindCount];
    // Per kind: the shipped name whose differing host copy was told.
    std::string toldShipped[LobbyDownloads::kindCount];
    // The administrator's edits go to the server once they settle.
    bool adminSettingsPending = false;
    AdminEditAnswer adminEditAnswer;
    // The map and the description the administrator's last settings named,
    // until the server's answer came. The server keeps the description as
    // sent even where it keeps its own map, so it tells the answer from a
    // broadcast the server made before it read the edit.
    std::string sentAdminMap;
    std::string sentAdminDescription;
    // The rows whose faction the administrator chose; other rows keep the
    // host's faction, whatever their list shows.
    bool adminFactionEdited[GameSettings::slotCount] = {};
    // Per slot, the resource multiplier index the settings get: the host's,
    // or the default of a control the administrator chose.
    int slotResourceMultiplier[GameSettings::slotCount] = {};
    // The player count of the administrator's map, read from its file.
    int mapPlayers = 0;
    std::string mapPlayersFile;
    // The local content the administrator chooses from; the maps of the
    // shown group.
    std::vector<std::string> mapFiles;
    std::vector<std::string> mapGroups[GameSettings::slotCount + 1];
    std::vector<std::string> tilesetFiles;
    std::vector<std::string> techTreeFiles;
    // A loaded setup waiting to go to the server in place of its settings.
    std::unique_ptr<GameSettings> loadedSetup;
    GraphicComboBox comboBoxLoadSetup;
    GraphicLabel labelSaveSetupName;
    GraphicButton buttonSaveSetup;
    GraphicButton buttonLoadSetup;
    GraphicButton buttonDeleteSetup;
    GraphicLabel *activeInputLabel = nullptr;
    std::vector<std::string> savedSetupNames;
    // The picture of the shown map, read once per map file; drawn only while
    // a file is read and the "MapPreview" setting is on. Drawn cell by cell
    // it costs a large map's every cell each frame: it is drawn once into a
    // texture of its own where the driver can, and shown as one quad.
    Shared::Map::MapPreview mapPreview;
    std::string previewMapFile;
    // The map last pictured from the open map list: a move over the same
    // entry reads nothing.
    std::string lastPreviewedMapFile;
    bool mapPreviewEnabled = true;
    Shared::Graphics::Texture2D *mapPreviewTexture = nullptr;
    // The picture's rectangle: left of the slot rows, or the whole screen
    // while a click enlarged it.
    int mapPreviewX = 5;
    int mapPreviewY = 260;
    int mapPreviewW = 150;
    int mapPreviewH = 150;
    bool zoomedMapPreview = false;
    // The own faction's picture ("preview_screen*.*", else
    // "loading_screen*.*"), owned by the renderer's texture cache; drawn
    // while the "FactionPreview" setting is on and a picture was found.
    Shared::Graphics::Texture2D *factionTexture = nullptr;
    std::string factionPreviewFile;
    bool factionPreviewEnabled = true;
    // The players' colours, read once from the renderer's cache.
    bool playerColoursRead = false;
    bool playerColourKnown[GameSettings::slotCount] = {};
    Shared::Graphics::Vec3f playerColours[GameSettings::slotCount];
    // Kept between frames, so that drawing the progress allocates nothing.
    std::vector<LobbyDownloads::Progress> shownProgress;
    std::vector<std::string> shownCaptions;
    // "Downloading" in the player's language, read with the other texts.
    std::string downloadingText;
    GameSettings shownSettings;
    std::string currentFactionName;
    // Whether the faction lists end with the observer entry.
    bool factionsWithObserver = false;
    // Only asked for the factions' names in the player's language.
    std::unique_ptr<TechTree> techTree;
    // The whole console history while its key is held.
    bool showFullConsole = false;
    std::vector<std::string> factionFiles;
    // The network scenarios of this installation: the list box shows the
    // host's choice among them, the check box whether there is one.
    GraphicCheckBox checkBoxScenario;
    GraphicLabel labelScenario;
    GraphicListBox listBoxScenario;
    GraphicMessageBox mainMessageBox;
    std::vector<std::string> scenarioFolders;
    std::vector<std::string> scenarioFiles;
    ScenarioInfo scenarioInfo;
    // The host's scenario name last refused, told once.
    std::string refusedScenario;
    // The way into a match already running, while the host's greeting
    // said so.
    std::unique_ptr<JoinInProgress> joinInProgress;
};

}}  // namespace Zorvan::Game
