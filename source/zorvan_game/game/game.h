#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "util/checksum.h"

#include "ai/ai_step_batch.h"
#include "game/console/chat_manager.h"
#include "game/client_pace.h"
#include "game/commander.h"
#include "game/console/console.h"
#include "game/game_camera.h"
#include "game/in_game_layer.h"
#include "game/join_batch.h"
#include "game/join_stage_watch.h"
#include "game/console/performance_warnings.h"
#include "game/script/unit_highlight.h"
#include "game/world_checksum_log.h"
#include "facilities/graphic_message_box.h"
#include "facilities/popup_menu.h"
#include "global/checked_text_format.h"
#include "global/game_settings.h"
#include "gui/display.h"
#include "gui/gui.h"
#include "gui/selection.h"
#include "main/program/program_state.h"
#include "network/local_game_network_interface.h"
#include "platform/common/file_crc_pre_cache_thread.h"
#include "network/network_marked_cell.h"
#include "world/cell_pos.h"

namespace Shared {
namespace Graphics {
class Font;
class ParticleSystem;
}
namespace Sound {
class StrSound;
}
namespace Platform {
class SlaveThreadController;
class SlaveThreadControllerInterface;
}  // namespace Platform
namespace Xml {
class XmlNode;
class XmlTree;
}
namespace Graphics {
class ParticleSystem;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class MainMenu;

class AiInterface;
class ClientLagCallbackInterface;
class Faction;
class ServerInterface;
class Logger;
class Program;
class Renderer;
class ScriptManager;
class Unit;
class World;

// The running match: a program state that owns everything that lives for one
// match (the world, the computer players, the interface, the order channel,
// the console, the camera and its own copy of the settings), loads its
// content, sets it up, steps it 40 times a second and draws it. It is the
// process-wide match (getInstance) from construction to destruction. Its
// hooks are virtual so that tests can record what the units ask of it.
class Game : public ProgramState,
             public Shared::PlatformCommon::FileCRCPreCacheThreadCallbackInterface,
             public CustomInputCallbackInterface {
public:
    // The kinds of content load reads (a bit set).
    enum LoadType {
        lgtFactionPreview = 0x01,
        lgtTileSet = 0x02,
        lgtTechTree = 0x04,
        lgtMap = 0x08,
        lgtScenario = 0x10,
        lgtAll = 0x1f,
    };

    // Flag bits of the match settings that the units test.
    static const uint32_t flagSynchCheck = 8;
    static const uint32_t flagSynchMonitor = 16;
    static const uint32_t flagTeamUnitSharing = 0x20;
    static const uint32_t flagTeamResourceSharing = 0x40;

    // A match of no program with default settings (the world set by the
    // caller): what the simulation's tests drive.
    Game();
    // The match a lobby, the scenario screen or the saved-game loader starts:
    // the settings are copied, the process-wide update and camera rates are
    // set to 40 and 100 until the match is destroyed.
    Game(Program *program, const GameSettings &settings, bool headlessServerMode);
    ~Game() override;
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    static Game *getInstance() { return instance; }
    static void setInstance(Game *game) { instance = game; }

    // --- The program state (game_loading.cpp, game_init.cpp, game_update.cpp, game_rendering.cpp) ---
    // Everything of the match's content (the program's load slot).
    void load() override { load(lgtAll); }
    // The content asked for by the LoadType bits. A content name from the
    // settings that is no plain name, or a scenario folder outside this
    // installation's scenario folders, stops the match with the reason.
    void load(int loadTypes);
    void init() override { init(false); }
    // Brings the loaded match to life: factions and units, the interface, the
    // camera, the scripts, the computer players, the renderer's game scope,
    // the network's start synchronisation.
    void init(bool initForPreviewOnly);
    // One update call: as many world steps as the speed gives, then the
    // chat, the quit check and a queued scenario change. Errors end the match.
    void update() override;
    void updateCamera() override;
    // Once a second: the frame-rate averages and the end-of-match check.
    void tick() override;
    void render() override;
    void render3d();
    void render2d();
    bool isQuitRequested() override { return quitTriggeredIndicator; }
    // Ends the network game and writes the checksum log once; hands back the
    // statistics every time.
    Stats quitAndCollectStats() override { return quitGame(); }
    Stats quitGame();
    void consoleAddLine(const std::string &line) override { addConsoleLine(line); }
    void addPerformanceCount(const std::string &key, int64_t value) override { addPerformanceSample(key, value); }

    // A white console line without a sender or sound.
    void addConsoleLine(const std::string &line);
    // The key's value becomes value + old / 2 (a new key's old value is 0).
    void addPerformanceSample(const std::string &key, int64_t value);
    // The same without making a string of a name already known.
    void addPerformanceSample(const char *key, int64_t value);
    const PerformanceCounts &getPerformanceCounts() const { return performanceCounts; }

    // One world step of the frame update: the computer players think, the
    // world frame runs, a followed unit moves the camera, the key frame's
    // orders are applied, the interface and the particles follow.
    void stepWorld();
    // The number of update calls, render calls and world steps of the
    // current second, and the averages the tick keeps.
    int getUpdateCallsThisSecond() const { return updateCallsThisSecond; }
    int getAvgUpdateFps() const { return avgUpdateFps; }
    int getAvgRenderFps() const { return avgRenderFps; }
    int getLastRenderFps() const { return lastRenderFps; }
    uint64_t getTickCount() const { return tickCount; }
    bool isHeadlessServerMode() const { return headlessServerMode; }
    void setHeadlessServerMode(bool value) { headlessServerMode = value; }
    bool isGameStarted() const { return gameStarted; }
    bool isFirstRenderPending() const { return isFirstRender; }
    // Whether the match was loaded from a saved game (kept after init, when
    // the saved document is gone, for the first render).
    bool wasLoadedFromSavedGame() const { return loadedFromSavedGame; }
    void setCameraFollowUnit(Unit *unit) { cameraFollowUnit = unit; }
    Unit *getCameraFollowUnit() const { return cameraFollowUnit; }
    Display *getDisplay() { return gui.getDisplay(); }
    const Shared::Util::Checksum &getChecksum() const { return checksum; }
    // The error box is shown while getErrorMessage is not empty.
    void closeErrorBox() { errorMessage.clear(); }
    // Asks the match to end (the menu's exit, an error, the network).
    void requestQuit() { quitPendingIndicator = true; }

    // The network layer's display-message callback while a match exists: any
    // thread may call it; the text is queued and shown by the main thread's
    // next update (or render) in the match's error box.
    static void ErrorDisplayMessage(const char *text, bool exitProgram);
    // Moves the queued error texts into the error box (main thread).
    void showQueuedErrorMessages();

    // --- Speed (game_speed.cpp) ---
    // One step up (to "FastSpeedLoops") or down (to Slow), with a console
    // line; nothing while a script locks the speed.
    void raiseSpeed();
    void lowerSpeed();
    // The player's speed keys: refused in a network game.
    void speedKeyPressed(bool increase);
    int getSpeed() const { return speed; }
    // World steps of the current update call: 1 while a replay plays, 0
    // while paused, the speed step, or every other call at Slow.
    int getWorldStepsPerUpdate() const;
    bool isMatchPaused() const;
    // Whether an in-game menu that stops a local match is open.
    void setInGameMenuOpen(bool value) { inGameMenuOpen = value; }

    // --- Loading-screen and logo pictures (game_logo.cpp) ---
    static std::string chooseLoadingScreenFile(const GameSettings *settings, Logger *logger,
                                               const std::string &filePattern);
    static std::string extractScenarioLogoFile(const GameSettings *settings, std::string &result,
                                               bool &loadingImageUsed, Logger *logger,
                                               const std::string &filePattern);
    static std::string extractFactionLogoFile(bool &loadingImageUsed, const std::string &factionName,
                                              const std::string &scenarioDir, const std::string &techName,
                                              Logger *logger, const std::string &filePattern);
    static std::string extractTechLogoFile(const std::string &scenarioDir, const std::string &techName,
                                           bool &loadingImageUsed, Logger *logger, const std::string &filePattern);
    // The folder of a scenario file setting (cut after its last separator
    // when it names an ".xml" file), else the setting itself.
    static std::string scenarioFolderOf(const std::string &scenarioDir);
    // Raises talvor_runtime_error unless every content name the settings
    // carry is a plain name; a "scenarioDir" outside this installation's
    // scenario and tutorial folders is replaced by the local scenario of
    // the settings' scenario name.
    static void checkContentNames(GameSettings &settings);

    World *getWorld() const { return world; }
    void setWorld(World *value) {
        world = value;
        commander.init(value, this);
    }

    // True when every given bit is set in the match settings' flag set.
    bool isFlagType1Set(uint32_t bits) const { return (flagTypes1 & bits) == bits; }
    void setFlagTypes1(uint32_t value) { flagTypes1 = value; }

    // Whether unit and command names are shown in each player's language.
    bool allowNativeLanguageTechtree() const { return nativeLanguageTechtree; }
    void setAllowNativeLanguageTechtree(bool value) { nativeLanguageTechtree = value; }

    // The match's settings (its path finder type) and its camera.
    GameSettings *getGameSettings() { return &gameSettings; }
    const GameSettings *getGameSettings() const { return &gameSettings; }
    GameCamera *getGameCamera() { return &gameCamera; }

    // --- Orders the units make for themselves ---
    // The commander that turns order records into commands of this match's world.
    Commander *getCommander() { return &commander; }

    // Every record the commander applies, with its world frame, for the
    // replay of a saved game.
    virtual void recordReplayCommand(const NetworkCommand &record, int worldFrameCount);
    // Whether the settings ask for the records to be kept.
    bool savesCommandsForReplay();
    const std::vector<ReplayCommandEntry> &getRecordedReplayCommands() const { return recordedReplayCommands; }
    // The local player changed teams: the interface is built anew.
    virtual void reInitGui();

    // Set once the match is decided; the map may then be shown whole.
    bool getGameOver() const { return gameOver; }
    void setGameOver(bool value) { gameOver = value; }

    // --- Winners and the end of the match (game_winner.cpp, game_end.cpp) ---
    // Whether the faction has no unit that counts for victory (its type says
    // so, or, saying nothing, it is a building); true for none.
    virtual bool factionLostGame(const Faction *faction) const;
    // The same for the world's faction at that index, which must exist.
    bool factionLostGame(int factionIndex) const;
    // Team -> number of its factions, other than the local player's, that
    // still have a unit counting for victory.
    std::map<int, int> getTeamsAlive() const;
    // The tick's check: the scenario's own rule when the match does not use
    // the default victory conditions, else the host's or watching player's
    // check, else the player's; nothing once the match is decided and at
    // most one team is left.
    void runWinnerChecks();
    void checkScriptedWinner();
    void checkWinnerHeadlessOrObserver();
    void checkWinnerForPlayer();
    // A match that is left while it runs: when at most one team still has a
    // unit counting for victory, its factions win and the match is over.
    // Then every faction that did not win and whose match is over (the whole
    // match, or the faction's own fall) lost; the others' result stays
    // undecided.
    void decideWinnersOnExit();
    // The outcome box; a player without a faction (or an observer, or a host
    // without a player) is told that the match is over.
    void showWinMessage();
    void showLoseMessage();
    // The outcome box waits while the scenario's box still shows a message
    // (its last words come with its end): it comes up once that is closed.
    bool isEndOfBattleQuestionHeld() const { return !heldEndOfBattleQuestion.first.empty(); }
    GraphicMessageBox &getMainMessageBox() { return mainMessageBox; }
    bool isPhotoModeEnabled() const { return photoModeEnabled; }
    // A copy of the world's statistics, marked when the match ran on a host
    // without a player.
    Stats buildEndStats() const;
    // Ends the match's use of the process-wide services (network, sounds,
    // interface, the renderer's match, the rates) and keeps the world for the
    // battle-end screen.
    void endGame();
    // The program's way out of a match that asked to quit: winners settled,
    // the match ended, the statistics printed (a headless host, the automatic
    // test) and stored, and the battle-end screen made current; it owns the
    // ended match from then on.
    static void exitGameState(Program *program, Stats &endStats);

private:
    Faction *localFaction() const;
    // True the first time only.
    bool markGameOver();
    // Outside a network match the player may look over the whole map.
    void enterWatchingView();
    void raiseGameOver(bool won);
    bool hasLivingFactionWhere(bool allies, const Faction *local) const;
    void markVictorious(bool allies, const Faction *local);
    void recordDefeats(bool leaveOutLocal);
    // The end of the match's use of the process-wide services, shared by
    // endGame and the destructor (which stops the sounds at once).
    void endProcessWideUse(int64_t soundFadeMillis);

public:
    // --- End of winners and the end of the match ---

    // A unit that is being destroyed leaves the player's selection.
    virtual void removeUnitFromSelection(const Unit *unit);
    // A white console line with the language key's text and a suffix.
    virtual void addConsoleLangLineWithSuffix(const char *languageKey, const std::string &suffix);

    // --- Interface hooks of work in place ---
    // A white console line with the language key's text alone.
    virtual void addConsoleLangLine(const char *languageKey);
    // The unit changed its type: the interface recomputes its panel when its
    // selection holds the unit.
    virtual void onUnitTypeChanged(const Unit *unit);

    // --- What scripts and players show on the match: console, markers, highlights, selection, video ---
    // (game_script_interface.cpp)
    Console *getConsole() { return &console; }
    const Console *getConsole() const { return &console; }
    Selection *getSelection() { return gui.getSelection(); }
    const Selection *getSelection() const { return gui.getSelection(); }
    // The player's input: the owner of the selection and the panel.
    Gui *getGui() { return &gui; }
    const Gui *getGui() const { return &gui; }
    // The map cell under the mouse, as the input routing last found it, and
    // whether it lies on the map.
    const Vec2i &getMouseCellPos() const { return mouseCellPos; }
    void setMouseCellPos(const Vec2i &cell) { mouseCellPos = cell; }
    bool isMouseCellValid() const;
    // The frames the match has drawn.
    int getRenderFrameCount() const { return renderFrameCount; }
    void countRenderedFrame() { ++renderFrameCount; }
    LocalGameNetworkInterface *getGameNetworkInterface() { return &networkInterface; }
    // The marker goes under the surface cell (replacing one there), its note's
    // "\n" and "\t" pairs turned into a line break and a tab, and is sent to
    // the peers.
    void placeMarkedCell(const Vec2i &surfacePos, NetworkMarkedCell marker);
    // Removes the surface cell's marker when it is the faction's (none for
    // none) and tells the peers; a surface cell outside the map raises (the
    // clicks check first).
    void removeCellMarker(const Vec2i &surfacePos, const Faction *faction);
    // Flashes the cell here and on the peers.
    void flashHighlightedCell(const NetworkMarkedCell &record);
    // Flashes the cell, with the marker sound for the local team (not on a
    // headless server). Raises without a local faction.
    void addHighlightedCell(NetworkMarkedCell record);
    // Once per update of the match: every flashing cell's count falls by one,
    // and the cells whose count fell below 0 go.
    void updateNetworkHighligtedCells();
    const std::map<Vec2i, NetworkMarkedCell, CellPosLess> &getMarkedCells() const { return markedCells; }
    const std::vector<NetworkMarkedCell> &getHighlightedCells() const { return highlightedCells; }
    void setUnitHighlight(int unitId, float radius, float thickness, const Shared::Graphics::Vec4f &colour);
    void clearUnitHighlight(int unitId);
    const std::map<int, UnitHighlight> &getUnitHighlights() const { return unitHighlights; }
    // The selection entries of scripts: a failure (a group index outside
    // 0..9) is logged and shown here, and the caller sees a normal return.
    bool addUnitToSelection(Unit *unit);
    void addUnitToGroupSelection(Unit *unit, int groupIndex);
    void recallGroupSelection(int groupIndex);
    void removeUnitFromGroupSelection(int unitId, int groupIndex);
    // No video back end exists: the paths asked for are only kept.
    void playStaticVideo(const std::string &path);
    void stopAllVideo();
    const std::vector<std::string> &getVideoRequests() const { return videoRequests; }
    // An error shown to the player in the match's error box (main thread).
    virtual void showErrorMessage(const std::string &text, bool requireOk);
    const std::string &getErrorMessage() const { return errorMessage; }
    // --- End of what scripts and players show on the match ---

public:
    // --- The match's surroundings: HUD picture, loading-screen hints, weather,
    // music and ambience (game_surroundings.cpp), the debug text and the
    // headless host's duties (game_rendering.cpp) ---
    // The first readable "hud*.*" picture in the local player's faction folder
    // (the first human slot, or the network slot that is the settings' own),
    // searched along the tech-tree folders; empty when there is none.
    static std::string findHudFile(const GameSettings &settings);
    // Makes that picture the interface's HUD texture (only with a window);
    // without one the HUD texture stays as it was.
    void loadHudTexture(const GameSettings &settings);
    // The loading screen's hint files: the default language's under the data
    // path, and the current language's (from the user data root when it has
    // one there), which falls back to the default one when not readable.
    struct HintFiles {
        std::string defaultFile;
        std::string languageFile;
    };
    static HintFiles findHintFiles(const std::string &dataPath, const std::string &userDataRoot,
                                   const std::string &language);
    // The rain or snow over the camera (null when none is shown) and the
    // ambient stream set-up started (null when none).
    const Shared::Graphics::ParticleSystem *getWeatherParticleSystem() const { return weatherParticleSystem; }
    const Shared::Sound::StrSound *getCurrentAmbientSound() const { return currentAmbientSound; }
    // The debug text of the match's current values; one text per faction
    // goes into factionTexts.
    std::string buildDebugStatsText(std::map<int, std::string> &factionTexts);

private:
    void loadLoadingScreenHints();
    void initWeather();
    void startMatchSounds();
    void renderHeadlessDuties();
    void renderDebugText();
    void renderScenarioMessages(Renderer &renderer);
    void renderNetworkStatusText();
    // The connections' first line lies this far below the screen's top.
    static constexpr int networkStatusDrop = 190;
    void drawMatchText(const std::string &text, Shared::Graphics::Font *font, const Shared::Graphics::Vec4f &colour,
                       int x, int y);
    Shared::Graphics::Font *matchNormalFont() const;
    // Owned by the renderer's game scope once handed over.
    Shared::Graphics::ParticleSystem *weatherParticleSystem = nullptr;
    Shared::Sound::StrSound *currentAmbientSound = nullptr;
    int64_t lastMasterServerGameStatsDump = 0;
    int64_t lastRenderLog2d = 0;
    // The setting "AutoTest", read once for the match.
    bool autoTestMode = false;
    // Every frame's world checksum, while the setting asks for it.
    WorldChecksumLog worldChecksumLog;
    // Seconds between the headless host's statistics reports (setting
    // "GameStatsDumpIntervalSeconds", the last value read as its default).
    static int gameStatsDumpIntervalSeconds;
    // --- End of the match's surroundings ---

public:
    // --- Scenario change, service hooks and small operations
    //     (game_scenario_change.cpp, game_service_hooks.cpp) ---
    // The frame update's last step: the scenario a script queued replaces the
    // running one, either by a full restart of the match with its settings or,
    // when the factions stay, by a new tileset, map and scenario under the
    // kept factions, units, tech tree and computer players.
    void changeToQueuedScenario();
    // The preview pictures ("preview_screen*.*", else "loading_screen*.*") of
    // the tech tree's factions, on the checksum pre-cache thread; a faction
    // whose pictures or definition cannot be read is logged and left out.
    std::vector<Shared::Graphics::Texture2D *> preloadFactionPreviews(const std::string &techTreeName) override;
    // The picture files of that answer, one per faction that has one.
    static std::vector<std::string> findFactionPreviewFiles(const std::string &techTreeName);
    // The note of a marker the player placed is being typed (the chat line
    // opened as a prompt for it); the marker waits here until it is entered.
    void beginMarkerNote(const Vec2i &surfacePos, const NetworkMarkedCell &marker);
    // One world step's faction checksums for the network's synchronisation
    // check, when the match has network players and asks for the check.
    void updateFactionChecksums();
    // Zooms the camera by a sixtieth of the wheel's delta; nothing headless.
    void eventMouseWheel(int x, int y, int zDelta) override;
    // The lowest team 0..7 no faction of the world plays on, -1 for none.
    int findFreeTeam() const;
    // A player who joined the running match plays the faction from the join
    // pause on, on every peer alike: the end screens name its seat with its
    // name from the host's settings and network control, not the computer
    // it replaced nor as a player who left (game_join_takeover.cpp).
    void recordJoinedPlayerInStats(int factionIndex);

protected:
    virtual void zoomCamera(float distance) { gameCamera.zoom(distance); }

private:
    void restartWithScenario(const GameSettings &settings);
    void continueWithScenario(const GameSettings &settings);
    void fitCameraToMap();
    // --- End of scenario change, service hooks and small operations ---

public:
    // --- The player's mouse and keys during the match (game_mouse_input.cpp, game_key_input.cpp) ---
    // Coordinates are the virtual screen's (y from the bottom edge). Nothing
    // acts on a headless host, nor before the match started and drew a frame
    // (a click then goes to the loading screen). A failure inside a slot is
    // logged, the peers are told that this player leaves and the network
    // game is quit, and the player sees the error.
    void mouseDownLeft(int x, int y) override;
    void mouseDownRight(int x, int y) override;
    void mouseDownCenter(int x, int y) override;
    void mouseUpLeft(int x, int y) override;
    void mouseUpCenter(int x, int y) override;
    void mouseDoubleClickLeft(int x, int y) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    // The control-group keys; true when the key was one and was used.
    bool sdlKeyDown(SDL_KeyboardEvent key) override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyUp(SDL_KeyboardEvent key) override;
    void keyPress(SDL_KeyboardEvent key) override;
    bool textInput(std::string text) override;
    bool isCapturingKeys() override;
    // The in-game menu's key set-up, over the match until its Return.
    void openKeySetup();
    // The menu the key set-up is shown in over the match, or null.
    MainMenu *getCurrentUIState() const { return currentUIState; }
    // Arms the next map click to place a marker, unless the player already
    // has the most markers allowed.
    void startMarkCell();
    void toggleCameraFollowUnit();
    // The note of the marker being placed was typed (or cancelled): unless
    // cancelled, or no marker waits for one, the marker is placed with it.
    void onMarkerNoteEntered(const std::string &text, bool cancelled);
    void processInputText(const std::string &text, bool cancelled) override { onMarkerNoteEntered(text, cancelled); }
    // The pause key and the menu's pause entry: asks every peer to pause or
    // resume, as far as this player may.
    void togglePauseByPlayer();
    // The menu key opens the in-game menu, or closes it when shown.
    void toggleInGameMenuByKey() { showInGameMenu(!isInGameMenuShown()); }
    // A match set up by hand (the tests' own) takes input once started.
    void setGameStarted(bool value) { gameStarted = value; }
    bool isMarkCellPending() const { return markCellPending; }
    bool isUnmarkCellPending() const { return unmarkCellPending; }
    bool isMarkCellTextPending() const { return markCellTextPending; }
    bool isSetMarkerHeld() const { return setMarker; }
    bool isShowFullConsole() const { return showFullConsole; }
    bool isMinimapCameraDrag() const { return minimapCameraDrag; }
    int getHealthbarMode() const { return healthbarMode; }
    ChatManager *getChatManager() { return &chatManager; }
    // The most markers of one player, and the most characters of a note.
    static constexpr int maxOwnMarkers = 5;
    static constexpr int maxMarkerNoteLength = 500;

private:
    bool isInputReady() const;
    // The left click past the menus and boxes: the minimap, the panel or the
    // view, and the marks the click places.
    void mouseDownLeftOnMatch(int x, int y, bool placeArmed, bool removeArmed);
    // The scenario's box is up while a message waits and no box of the
    // match's own stands over it.
    bool scenarioMessageBoxShown() const;
    bool clickScenarioMessageBox(int x, int y);
    void showEndOfBattleQuestion(const std::string &text);
    void releaseHeldEndOfBattleQuestion();
    bool minimapCellAt(int x, int y, Vec2i &cell) const;
    bool isCellOnMap(const Vec2i &cell) const;
    NetworkMarkedCell ownMarkedCell(const Vec2i &target, const char *note) const;
    void markCellsAt(const Vec2i &target, const Vec2i &surfacePos, bool placeArmed, bool removeArmed);
    void updateMouseCell();
    void turnCameraWithCapturedMouse(int x, int y);
    void scrollAtScreenEdges(int x, int y);
    bool keyActionDown(const SDL_KeyboardEvent &key);
    void keyActionUp(const SDL_KeyboardEvent &key);
    void nextHealthbarMode();
    void toggleMusic();
    // The network the markers go to: the match's peers, or none (kept locally).
    GameNetworkInterface *markerNetwork();

    bool setMarker = false;
    bool markCellPending = false;
    bool unmarkCellPending = false;
    bool markCellTextPending = false;
    NetworkMarkedCell markCellData;
    Vec2i markCellPos{0, 0};
    bool minimapCameraDrag = false;
    // The last left press a menu or box took, for the second press of its
    // double click (which then is taken too, with the double click).
    struct TakenPress {
        bool held = false;
        int x = 0;
        int y = 0;
        uint32_t ticks = 0;
    };
    TakenPress takenPress;
    bool doubleClickTaken = false;
    bool mouseMovedWhileCaptured = false;
    bool cameraLeftKeyDown = false;
    bool cameraRightKeyDown = false;
    bool cameraUpKeyDown = false;
    bool cameraDownKeyDown = false;
    bool renderInGamePerformance = false;
    bool renderNetworkStatus = false;
    bool showFullConsole = false;
    Vec2i lastMousePos{0, 0};
    void loadMarkerTextures(Renderer &renderer);
    bool markerTexturesLoaded = false;
    const Shared::Graphics::Texture2D *markCellTexture = nullptr;
    const Shared::Graphics::Texture2D *unmarkCellTexture = nullptr;
    const Shared::Graphics::Texture2D *highlightTexture = nullptr;
    // --- End of the player's mouse and keys ---

public:
    // --- Saved game (game_save_game.cpp) ---
    // Writes the saved game, root "talvor-saved-game" (version, timestamp),
    // to the path getSavedGamePath gives, creating its folders; a stamped
    // name already taken gets the first free suffix "_02", "_03", ... (no
    // save replaces another); answers the path written. Its "Game" node
    // holds, in this order, the world's node, one "AiInterface" per computer
    // player, "Gui", "GameCamera", the script manager's node (when the world
    // has one), the weather's particle system (when there is one),
    // "GameSettings" and the unit highlights, with the match's own values as
    // attributes. With "SaveCommandsForReplay" on the
    // replay goes beside it (path + ".replay"); unless the match is a headless
    // server a thumbnail (path + ".jpg") is asked of the renderer, best effort.
    // A file that cannot be written raises.
    std::string saveGame(const std::string &name, const std::string &folder);
    // The save key and menu entry: a save to "saved/" with the local time in
    // its name, told on the console and kept as "LastSavedGame". A failed save
    // is told on the console and the match goes on. Answers the path, empty
    // when the save failed.
    std::string quickSaveGame();
    // folder + name under the logs folder, else under "UserData_Root", else
    // in the working folder; "talvor-saved_%s.xml" and
    // "talvor-auto-saved_%s.xml" get the local time for "%s".
    static std::string getSavedGamePath(const std::string &name, const std::string &folder);
    // A new match from the saved game at name (not yet loaded or set up).
    // joinGameSettings null: a plain load (paused, with its own settings and
    // camera) or, with "SaveCommandsForReplay" on, the replay beside it played
    // from the start; else the host's settings for a player joining a match
    // in progress. Every file is read without path placeholder expansion and
    // its numbers are checked: a foreign or damaged file, or a version this
    // game cannot load, raises talvor_runtime_error.
    static std::unique_ptr<Game> newMatchFromSavedGame(const std::string &name, Program *program,
                                                       bool masterserverMode, const GameSettings *joinGameSettings);
    // newMatchFromSavedGame made the program's state; for a plain load or a
    // replay the network is first set to the host role. A refused file
    // raises before anything changes: the program's state and the network
    // role stay as they were.
    static void loadGame(const std::string &name, Program *program, bool masterserverMode,
                         const GameSettings *joinGameSettings = nullptr);
    // Resumes this match from the saved game at path: reads and checks the
    // file (a broken or foreign file, or a version this game cannot load,
    // raises talvor_runtime_error), takes the "Game" node's own values and
    // the camera (the match starts paused), hands the "World" node to the
    // world and keeps the document until the set-up. Needs the world; the
    // caller loads the match's content and settings.
    void loadGame(const std::string &path);
    // The saved "Game" node while a loaded match is being set up, else null.
    const Shared::Xml::XmlNode *getLoadGameNode() const { return loadGameNode; }
    // The match's set-up once its content is loaded: World::init (the
    // settings' default units, the factions), the scripts (ScriptManager::init
    // with the saved "Game" node, when the world has a script manager), the
    // computer players (with their saved nodes). A resumed match lets its
    // saved document go at the end, also when a step raised.
    void initMatch();
    // Whether a loaded replay still plays: until its last command is given
    // and the world has reached the frame the replay was saved at. No
    // computer player thinks meanwhile: its orders come from the replay.
    bool isReplayPlaying() const;
    int getLastWorldFrameCountForReplay() const { return lastWorldFrameCountForReplay; }
    bool isJoinGameLoading() const { return inJoinGameLoading; }

private:
    void saveUnitHighlights(Shared::Xml::XmlNode *gameNode) const;
    // The network layer of a match loaded from a file: the host role.
    static void hostLoadedMatch();
    void saveReplay(const std::string &path) const;
    void saveThumbnail(const std::string &path);
    void takeSavedGame(std::unique_ptr<Shared::Xml::XmlTree> tree, bool joining);
    void endLoadGame();

    // The saved game being resumed and its "Game" node (see loadGame).
    std::unique_ptr<Shared::Xml::XmlTree> loadGameTree;
    const Shared::Xml::XmlNode *loadGameNode = nullptr;
    bool inJoinGameLoading = false;
    int lastWorldFrameCountForReplay = -1;
    // --- End of saved game ---

private:
    Console console;
    Vec2i mouseCellPos{0, 0};
    LocalGameNetworkInterface networkInterface;
    std::map<Vec2i, NetworkMarkedCell, CellPosLess> markedCells;
    std::vector<NetworkMarkedCell> highlightedCells;
    std::map<int, UnitHighlight> unitHighlights;
    std::vector<std::string> videoRequests;
    std::string errorMessage;

public:
    // --- Pause, the in-game menu and the match's message boxes (game_pause.cpp, game_menus.cpp) ---
    // In a network game only a forced change takes effect; pausing and
    // resuming say so on the console. While the host waits for a joining
    // player, an unforced change only tells everybody to wait.
    virtual void setPaused(bool value, bool forceAllowPauseStateChange, bool clearCaches = false,
                           bool joinNetworkGame = false);
    bool getPaused() const { return paused; }
    bool isNetworkGame() const { return networkGame; }
    void setNetworkGame(bool value) { networkGame = value; }
    bool getPausedForJoinGame() const { return pausedForJoinGame; }
    bool getPausedBeforeJoinGame() const { return pausedBeforeJoinGame; }
    bool getPauseStateChanged() const { return pauseStateChanged; }
    void clearPauseStateChanged() { pauseStateChanged = false; }
    bool getInitialResumeSpeedLoops() const { return initialResumeSpeedLoops; }
    // The menu's and the pause key's toggle: the host, or a client that
    // administers the match, asks every peer to pause or resume.
    void togglePause();
    // The player's resume: asked of every peer, or, in a loaded match that
    // stands at a frame no key frame falls on, taken at once.
    void resumeByPlayer();
    // Builds the in-game menu's entries for who the local player is. With
    // onlyWhenChanged only a newly joined player (host) or a newly given
    // administrator right (client) builds it again.
    void buildInGameMenu(bool onlyWhenChanged);
    // Shows or hides the in-game menu (the escape key's switch).
    void showInGameMenu(bool shown);
    bool isInGameMenuShown() const { return popupMenu.getEnabled() && popupMenu.getVisible(); }
    // The question box: with toggle a shown box is hidden instead.
    void showMessageBox(const std::string &text, const std::string &header, bool toggle);
    // The left click on the menus and boxes over the match: the shown layer
    // on top under the point takes it, and no layer below it. True when a
    // layer took the click.
    virtual bool clickInGameLayers(int x, int y);
    // Whether a shown menu or box (the scenario's too) lies under the point:
    // a click there, of either button, on a button of it or not, reaches
    // nothing behind it.
    bool menuOrBoxCovers(int x, int y);
    // Whether the press is the second of a double click whose first press a
    // menu or box took; forgets that first press either way.
    bool isSecondPressOfTakenClick(int x, int y);
    // The pointer over the widgets (their buttons light up).
    void mouseMoveInGameMenus(int x, int y);
    const PopupMenu &getInGameMenu() const { return popupMenu; }
    const PopupMenu &getSwitchTeamsMenu() const { return popupMenuSwitchTeams; }
    const PopupMenu &getDisconnectPlayerMenu() const { return popupMenuDisconnectPlayer; }
    const GraphicMessageBox &getMainMessageBox() const { return mainMessageBox; }
    GraphicMessageBox &getSwitchTeamConfirmMessageBox() { return switchTeamConfirmMessageBox; }
    const GraphicMessageBox &getDisconnectPlayerConfirmMessageBox() const { return disconnectPlayerConfirmMessageBox; }
    const GraphicMessageBox &getErrorMessageBox() const { return errorMessageBox; }
    // The item index of each entry of the in-game menu, -1 when absent.
    int getExitGameMenuIndex() const { return exitGameMenuIndex; }
    int getJoinTeamMenuIndex() const { return joinTeamMenuIndex; }
    int getPauseMenuIndex() const { return pauseMenuIndex; }
    int getSaveMenuIndex() const { return saveMenuIndex; }
    int getKeyboardSetupMenuIndex() const { return keyboardSetupMenuIndex; }
    int getDisconnectPlayerMenuIndex() const { return disconnectPlayerMenuIndex; }

protected:
    // The names of the players whose slot is connected but who have not yet
    // finished loading the match they join (host only).
    virtual std::vector<std::string> playersStillJoining();
    // Whether the player's slot has shaken hands but played no frame yet.
    virtual bool slotJustJoined(int startLocationIndex);

private:
    bool playsByKeyFrames() const;
    bool sendJoinNotice();
    void clearCachesForResume();
    void carryOutMenuEntry(int itemIndex);
    void showSwitchTeamsMenu();
    void showDisconnectPlayerMenu();
    void chooseTeam(int itemIndex);
    void chooseDisconnectPlayer(int itemIndex);
    void answerSwitchTeamVote(int button);
    // Shows the team-switch question while the own faction has a vote it has
    // not answered (a peer asked to join the own team).
    void askOpenSwitchTeamVote();
    // The saved game's document (and its replay) written to path.
    void writeSavedGame(const std::string &path);
    // The player's line for a save that failed.
    static std::string saveFailureText(const std::exception &error);
    // While the key set-up is open over the match, the event goes to its menu
    // alone (true); the menu goes once its screen has closed.
    template <typename Event>
    bool routeToKeySetup(Event event) {
        if (currentUIState == nullptr) return false;
        event(*currentUIState);
        releaseClosedKeySetup();
        return true;
    }
    // Deletes the key set-up's menu once its screen has cleared
    // currentUIState; never inside the screen's own handler.
    void releaseClosedKeySetup();
    void syncErrorMessageBox();
    void renderInGameWidgets();
    // The widget of a layer: a menu (layerMenu) or a box (layerBox), the
    // other null.
    PopupMenu *layerMenu(InGameLayer layer);
    GraphicMessageBox *layerBox(InGameLayer layer);
    GraphicComponent &layerWidget(InGameLayer layer);
    bool isLayerShown(InGameLayer layer);
    bool layerCovers(InGameLayer layer, int x, int y);
    // The shown layer on top under the point; false when none lies there.
    bool topInGameLayerAt(int x, int y, InGameLayer &top);
    void clickMenuEntry(InGameLayer layer, int itemIndex);
    void answerBox(InGameLayer layer, int button);
    // A point no widget lies on.
    static constexpr int offScreen = -100;
    void hideMenus();
    // Menus hidden, boxes closed, no entry indexes: a match starts without them.
    void resetInGameWidgets();
    // One text to everybody per distinct player language, each in that
    // language (an unknown one in the default).
    void sendToEveryLanguage(const std::string &key, const std::string &english,
                             const CheckedTextFormat::Arguments &arguments, int pauseMillis);

    bool paused = false;
    bool networkGame = false;
    bool pausedForJoinGame = false;
    bool pausedBeforeJoinGame = false;
    bool pauseStateChanged = false;
    bool joinPauseRequestSent = false;
    bool initialResumeSpeedLoops = false;
    PopupMenu popupMenu{"Game", "popupMenu"};
    PopupMenu popupMenuSwitchTeams{"Game", "popupMenuSwitchTeams"};
    PopupMenu popupMenuDisconnectPlayer{"Game", "popupMenuDisconnectPlayer"};
    std::map<int, int> switchTeamIndexMap;
    std::map<int, int> disconnectPlayerIndexMap;
    int playerIndexDisconnect = -1;
    int exitGameMenuIndex = -1;
    int joinTeamMenuIndex = -1;
    int pauseMenuIndex = -1;
    int saveMenuIndex = -1;
    int keyboardSetupMenuIndex = -1;
    int disconnectPlayerMenuIndex = -1;
    GraphicMessageBox switchTeamConfirmMessageBox{"Game", "switchTeamConfirmMessageBox"};
    GraphicMessageBox disconnectPlayerConfirmMessageBox{"Game", "disconnectPlayerConfirmMessageBox"};
    GraphicMessageBox mainMessageBox{"Game", "mainMessageBox"};
    GraphicMessageBox errorMessageBox{"Game", "errorMessageBox"};
    // --- End of pause, the in-game menu and the message boxes ---
public:
    // --- The speed lock and the performance timer of the scripts (game_flow_switches.cpp) ---
    // While locked, the player's speed-up and slow-down requests do nothing.
    bool getDisableSpeedChange() const { return disableSpeedChange; }
    void setDisableSpeedChange(bool value) { disableSpeedChange = value; }
    // Capture on; both averages start again at -1 ("not measured yet").
    void startPerformanceTimer();
    // Capture off; the averages keep their values.
    void endPerformanceTimer();
    // x: the average world updates per second, y: the frames rendered per second.
    Vec2i getPerformanceTimerResults() const { return Vec2i(updateFpsAvgTest, renderFpsAvgTest); }
    // Once a second with that second's counts: while capturing, each average
    // takes the first count as it is and then the truncated mean with the next.
    void tickPerformanceTimer(int updatesLastSecond, int rendersLastSecond);

private:
    bool disableSpeedChange = false;
    bool captureAvgTestStatus = false;
    int updateFpsAvgTest = -1;
    int renderFpsAvgTest = -1;
    // --- End of the speed lock and the performance timer ---
public:
    // --- Network duties of a running match (game_network_duties.cpp) ---
    // On the host, at most every 5 seconds: each faction whose network
    // player's connection is gone goes to a computer player (an observer's
    // only is marked), and every player is told in its own language.
    void ReplaceDisconnectedNetworkPlayersWithAI(bool isNetworkGame, int role);
    bool isDisconnectHandled(int factionIndex) const;
    // The world checksum history of a network match with checksum flags.
    void writeWorldCrcLog(const std::string &fileSuffix);
    // The server's lag report: the next host update asks for a pause or a
    // resume. Always true.
    bool onClientLag(int clientIndex, bool lagDetected);
    // The callback to register with the server while this match runs.
    ClientLagCallbackInterface *getClientLagCallback();
    // The host's slots check each client's unit orders against this match's
    // units (on the match's thread); installed by init, removed with the match.
    void installServerUnitLookup(ServerInterface *server);
    // The host's part of each update: the lag pause, a joining player and
    // the slot switches.
    void updateHostNetworkDuties(ServerInterface *server);
    // Carries out the queued switch requests of slots startIndex to
    // endIndex - 1; a request that names no valid slot, the host's slot or
    // a slot held by someone is dropped. True when anything changed.
    bool switchSetupForSlots(ServerInterface *server, int startIndex, int endIndex, bool onlyNetworkUnassigned);
    // The marks, removals and highlights the peers sent; one of no faction
    // of this match or off the map is dropped.
    void updateNetworkMarkedCells();
    void updateNetworkUnMarkedCells();
    void receiveNetworkHighlightedCells();
    // The installed languages the players' notices go out in.
    static std::vector<std::string> noticeLanguages(const GameSettings &settings);
    static std::string disconnectNotice(const std::string &language, bool observer, int playerNumber,
                                        const std::string &playerName);
    // The steps over their thresholds (printed with displayWarnings).
    std::string reportPerformanceCounts(bool displayWarnings);

private:
    void updateLagPause();
    void updateNetworkDuties();
    // A client's world steps of this update call, evened out against the
    // server's pace.
    int paceClientSteps(int steps);
    ClientPace clientPace;
    // Players joining the running match (game_join_*.cpp). True when
    // the update call ends here: the join pause was asked for.
    bool updateJoinDuties(ServerInterface *server);
    void setUpJoiningSlots(ServerInterface &server);
    bool takeOverJoiningFactions(ServerInterface &server);
    // Saves the match for the joiners of the slots and announces it to each;
    // false, with nothing sent, when the save or its compressed copy failed.
    bool sendSavedGameToJoiners(ServerInterface &server, const std::vector<int> &slots);
    static std::string joinSavedGameCopyPath();
    // Whether every player in the match has reported the pause frame and the
    // host has applied all their orders, on this and the previous call (a
    // slot's thread may be filing a list between the two reads). Orders
    // applied after the save would be missing from the joiner's world.
    bool ordersBeforeJoinPauseApplied(ServerInterface &server);
    int joinSaveQuietCalls = 0;
    // The players the join pause is for: once each of them plays or has
    // left, the others' match goes on.
    JoinBatch joinBatch;
    // The joiners whose last Ready came are marked as playing.
    void noteJoinersIn(ServerInterface &server);
    void resumeAfterJoin();
    // A joining player past the bound of its stage of the join is dropped,
    // with a line to the others; the match then goes on without it.
    JoinStageWatch joinStageWatch;
    void dropOverdueJoiners(ServerInterface &server);
    // At the join pause, on every peer alike: the factions that the network
    // settings now give to a player (not one the computer replaced) leave
    // the computer's control. Control changes what the world's rules do
    // (path finding, targeting), so it changes on the same frame everywhere.
    void handJoinedFactionsToTheirPlayers();
    bool joinResumeRequestSent = false;
    // The slow steps, printed (when the warnings are on) at most every three
    // seconds; they are not drawn.
    void reportSlowSteps();
    std::vector<bool> disconnectHandled;
    double lastNetworkPlayerConnectionCheck = 0;
    bool lagPauseRequested = false;
    bool lagResumeRequested = false;
    std::unique_ptr<ClientLagCallbackInterface> clientLagCallback;
    bool serverUnitLookupInstalled = false;
    int64_t lastPerformanceReportSeconds = 0;
    // --- End of network duties ---

public:
    // --- Computer players (game_computer_players.cpp) ---
    // One AiInterface for every faction of the world that this machine plays
    // as a computer player, made after World::init (start location -1: each
    // Ai draws its own).
    void initComputerPlayers();
    // Stops and frees them (each waits for its step to end).
    void endComputerPlayers();
    // The faction's computer player, null for a faction the computer does
    // not play here.
    AiInterface *getAiInterface(int factionIndex) const;
    int getComputerPlayerCount() const;
    // The AI step of one world step, before the world frame: every computer
    // player the scenario lets play is signalled with the world's frame count
    // and waited for (up to 20000 ms), through a thread controller when the
    // setting "EnableNewThreadManager" was on at initComputerPlayers; a
    // player without a worker steps at once on either road. Without the
    // controller, only steps worth a worker go to workers, all at once, and
    // are waited for together; the others, and the last one worth a worker,
    // are taken on the calling thread. An error a step left is raised here,
    // on the main thread.
    void stepComputerPlayers();
    // After this long waiting for a step the match logs that it still waits.
    void setComputerPlayerWaitLimit(int64_t millis) { computerPlayerWaitLimitMillis = millis; }
    // One "AiInterface" child per computer player, in faction order.
    void saveComputerPlayers(Shared::Xml::XmlNode *gameNode) const;
    // After initComputerPlayers, from a saved "Game" node.
    void loadComputerPlayers(const Shared::Xml::XmlNode *gameNode);

private:
    // The steps of the current world step that went to workers; it outlives
    // the players, whose workers tell it of a step's end.
    AiStepBatch computerPlayerSteps;
    std::vector<std::unique_ptr<AiInterface>> aiInterfaces;
    // The players signalled, or handed to workers, in the current step (kept
    // to allocate nothing).
    std::vector<AiInterface *> signalledComputerPlayers;
    // Which players' steps go to their workers in the current step.
    std::vector<bool> computerPlayersToWorkers;
    // The controller road's controller and its slave list, or null.
    std::unique_ptr<Shared::Platform::SlaveThreadController> computerPlayerController;
    std::vector<Shared::Platform::SlaveThreadControllerInterface *> computerPlayerSlaves;
    int computerPlayerFrame = 0;
    int64_t computerPlayerWaitLimitMillis = 20000;
    void stepComputerPlayersByController(int frame);
    void waitForComputerPlayers(int frame);
    // Until every step of computerPlayerSteps ended.
    void waitForHandedComputerPlayerSteps(int frame);

    static Game *instance;
    World *world = nullptr;
    uint32_t flagTypes1 = 0;
    bool nativeLanguageTechtree = true;
    bool gameOver = false;
    GameSettings gameSettings;
    GameCamera gameCamera;
    Commander commander;
    std::vector<ReplayCommandEntry> recordedReplayCommands;
    // The "SaveCommandsForReplay" setting as last read, and the settings'
    // change count it was read at (none yet at the start).
    bool savingCommandsForReplay = false;
    uint64_t replaySettingReadAt = UINT64_MAX;

    // --- The program state's own members ---
    void resetMatchState();
    void endMatch();
    void initCamera();
    // The interface, the scripts and the computer players, each from its
    // node when the match comes from a saved game.
    void initInterfaceScriptsAndComputerPlayers();
    // The content of the match (tileset, tech tree, map, scenario).
    void loadContent(int loadTypes);
    // The error a world that failed to load ends the match with: it names
    // the saved game the world came from.
    std::string worldLoadFailureText(const std::string &reason) const;
    // Logs the error and throws it on as the failure of the match's load.
    [[noreturn]] void throwLoadFailure(const char *function, const std::exception &error) const;
    void updateWorldSteps(int steps);
    // A player whose host went (or dropped it) is told why in the error box,
    // and the match is marked as ended by the lost host.
    void noteLostHost();
    void followCameraUnit();
    void reportUpdateError(const std::string &text);
    void reportSlotError(const char *function, int line, const std::string &text);
    void updateRenderStatistics();
    void renderWorker();

    // The world of a match built by the program (null for the tests' own).
    std::unique_ptr<World> ownedWorld;
    std::unique_ptr<ScriptManager> ownedScriptManager;
    // The player's input, with the selection and the panel's model.
    Gui gui;
    ChatManager chatManager;
    Shared::Util::Checksum checksum;
    bool headlessServerMode = false;
    bool initialised = false;
    bool gameStarted = false;
    bool isFirstRender = true;
    bool loadedFromSavedGame = false;
    bool quitPendingIndicator = false;
    bool quitTriggeredIndicator = false;
    // The match ended with the connection to the host, or its host left:
    // nobody won or lost; the end screen's key for which.
    bool endedByLostHost = false;
    std::string hostEndResultKey;
    // The outcome box's text and header while it waits for the scenario's
    // messages; empty when none waits.
    std::pair<std::string, std::string> heldEndOfBattleQuestion;
    bool quitGameDone = false;
    bool inGameMenuOpen = false;
    // The slot of the key set-up's menu, which its screen clears when it
    // closes, and the menu itself, which the match owns.
    MainMenu *currentUIState = nullptr;
    MainMenu *keySetupMenu = nullptr;
    int speed = 1;
    int updateCallsThisSecond = 0;
    int lastUpdateFps = 0;
    int avgUpdateFps = -1;
    int renderFps = 0;
    int lastRenderFps = -1;
    int avgRenderFps = -1;
    int avgRenderFpsTotal = 0;
    int renderFrameCount = 0;
    uint64_t tickCount = 0;
    int healthbarMode = 4;
    int renderExtraTeamColor = 0;
    bool photoModeEnabled = false;
    bool visibleHUD = true;
    bool timeDisplay = true;
    bool withRainEffect = true;
    float scrollSpeed = 1.5f;
    int64_t lastMaxUnitCalcTime = 0;
    int original_updateFps = 0;
    int original_cameraFps = 0;
    bool ratesSaved = false;
    Unit *cameraFollowUnit = nullptr;
    PerformanceCounts performanceCounts;
    // The network layer's callback before load installed ErrorDisplayMessage.
    void (*previousDisplayMessageCallback)(const char *, bool) = nullptr;
    bool displayCallbackInstalled = false;

    // Texts ErrorDisplayMessage queued, from any thread.
    static std::mutex errorQueueMutex;
    static std::vector<std::string> queuedErrorTexts;
};

}}  // namespace Zorvan::Game
