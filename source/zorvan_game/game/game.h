#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "util/checksum.h"

#include "game/chat_manager.h"
#include "game/commander.h"
#include "game/console.h"
#include "game/game_camera.h"
#include "game/unit_highlight.h"
#include "global/game_settings.h"
#include "gui/display.h"
#include "gui/gui.h"
#include "gui/selection.h"
#include "main/program_state.h"
#include "network/local_game_network_interface.h"
#include "network/network_marked_cell.h"
#include "world/cell_pos.h"

namespace Shared {
namespace Platform {
class SlaveThreadController;
class SlaveThreadControllerInterface;
}  // namespace Platform
namespace Xml {
class XmlNode;
class XmlTree;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class AiInterface;
class Faction;
class Logger;
class Program;
class ScriptManager;
class Unit;
class World;

// The running match: a program state that owns everything that lives for one
// match (the world, the computer players, the interface, the order channel,
// the console, the camera and its own copy of the settings), loads its
// content, sets it up, steps it 40 times a second and draws it. It is the
// process-wide match (getInstance) from construction to destruction. Its
// hooks are virtual so that tests can record what the units ask of it.
class Game : public ProgramState {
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
    bool isCapturingKeys() override { return false; }

    // A white console line without a sender or sound.
    void addConsoleLine(const std::string &line);
    // The key's value becomes value + old / 2 (a new key's old value is 0).
    void addPerformanceSample(const std::string &key, int64_t value);
    const std::map<std::string, int64_t> &getPerformanceCounts() const { return performanceCounts; }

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
    const std::vector<ReplayCommandEntry> &getRecordedReplayCommands() const { return recordedReplayCommands; }
    // The local player changed teams: the interface is built anew.
    virtual void reInitGui() {}
    // Whether the faction has lost the match (decided by the winner checks).
    virtual bool factionLostGame(const Faction *faction) const;

    // Set once the match is decided; the map may then be shown whole.
    bool getGameOver() const { return gameOver; }
    void setGameOver(bool value) { gameOver = value; }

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
    // none); a surface cell outside the map raises.
    void clearMarkedCell(const Vec2i &surfacePos, const Faction *faction);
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
    // --- Saved game (game_save_game.cpp) ---
    // Writes the saved game, root "talvor-saved-game" (version, timestamp),
    // to the path getSavedGamePath gives, creating its folders; answers that
    // path. Its "Game" node holds, in this order, the world's node, one
    // "AiInterface" per computer player, the script manager's node (when the
    // world has one), the match's own values and its unit highlights.
    std::string saveGame(const std::string &name, const std::string &folder);
    // folder + name under the logs folder, else under "UserData_Root", else
    // in the working folder; "talvor-saved_%s.xml" and
    // "talvor-auto-saved_%s.xml" get the local time for "%s".
    static std::string getSavedGamePath(const std::string &name, const std::string &folder);
    // Resumes this match from the saved game at path: reads and checks the
    // file (a broken or foreign file, or a version this game cannot load,
    // raises talvor_runtime_error), takes the "Game" node's own values
    // (the match starts paused), hands the "World" node to the world and
    // keeps the document until initMatch has set the match up. Needs the
    // world; the caller loads the match's content and settings.
    void loadGame(const std::string &path);
    // The saved "Game" node while a loaded match is being set up, else null.
    const Shared::Xml::XmlNode *getLoadGameNode() const { return loadGameNode; }
    // The match's set-up once its content is loaded: World::init (the
    // settings' default units, the factions), the scripts (ScriptManager::init
    // with the saved "Game" node, when the world has a script manager), the
    // computer players (with their saved nodes). A resumed match lets its
    // saved document go at the end, also when a step raised.
    void initMatch();

private:
    void saveUnitHighlights(Shared::Xml::XmlNode *gameNode) const;
    void endLoadGame();

    // The saved game being resumed and its "Game" node (see loadGame).
    std::unique_ptr<Shared::Xml::XmlTree> loadGameTree;
    const Shared::Xml::XmlNode *loadGameNode = nullptr;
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
    // --- The match's pause for the scripts (game_pause.cpp) ---
    // In a network game only a forced change takes effect; pausing and
    // resuming say so on the console.
    virtual void setPaused(bool value, bool forceAllowPauseStateChange, bool clearCaches = false,
                           bool joinNetworkGame = false);
    bool getPaused() const { return paused; }
    bool isNetworkGame() const { return networkGame; }
    void setNetworkGame(bool value) { networkGame = value; }

private:
    bool paused = false;
    bool networkGame = false;
    // --- End of the match's pause for the scripts ---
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
    // player without a worker steps at once on either road. An error a step
    // left is raised here, on the main thread.
    void stepComputerPlayers();
    // After this long waiting for a step the match logs that it still waits.
    void setComputerPlayerWaitLimit(int64_t millis) { computerPlayerWaitLimitMillis = millis; }
    // One "AiInterface" child per computer player, in faction order.
    void saveComputerPlayers(Shared::Xml::XmlNode *gameNode) const;
    // After initComputerPlayers, from a saved "Game" node.
    void loadComputerPlayers(const Shared::Xml::XmlNode *gameNode);

private:
    std::vector<std::unique_ptr<AiInterface>> aiInterfaces;
    // The players signalled in the current step (kept to allocate nothing).
    std::vector<AiInterface *> signalledComputerPlayers;
    // The controller road's controller and its slave list, or null.
    std::unique_ptr<Shared::Platform::SlaveThreadController> computerPlayerController;
    std::vector<Shared::Platform::SlaveThreadControllerInterface *> computerPlayerSlaves;
    int computerPlayerFrame = 0;
    int64_t computerPlayerWaitLimitMillis = 20000;
    void stepComputerPlayersByController(int frame);
    void waitForComputerPlayers(int frame);

    static Game *instance;
    World *world = nullptr;
    uint32_t flagTypes1 = 0;
    bool nativeLanguageTechtree = true;
    bool gameOver = false;
    GameSettings gameSettings;
    GameCamera gameCamera;
    Commander commander;
    std::vector<ReplayCommandEntry> recordedReplayCommands;

    // --- The program state's own members ---
    void resetMatchState();
    void endMatch();
    void initCamera();
    void updateWorldSteps(int steps);
    void followCameraUnit();
    void reportUpdateError(const std::string &text);
    void checkForWinner();
    int countTeamsAlive() const;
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
    bool quitGameDone = false;
    bool inGameMenuOpen = false;
    // The setting "AutoTest", read once for the match.
    bool autoTestMode = false;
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
    std::map<std::string, int64_t> performanceCounts;
    // The network layer's callback before load installed ErrorDisplayMessage.
    void (*previousDisplayMessageCallback)(const char *, bool) = nullptr;
    bool displayCallbackInstalled = false;

    // Texts ErrorDisplayMessage queued, from any thread.
    static std::mutex errorQueueMutex;
    static std::vector<std::string> queuedErrorTexts;
};

}}  // namespace Zorvan::Game
