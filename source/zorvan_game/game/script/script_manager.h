#pragma once

#include <exception>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "facilities/graphic_message_box.h"
#include "game/script/cell_trigger_event.h"
#include "game/script/player_modifiers.h"
#include "game/script/script_manager_message.h"
#include "game/script/timer_trigger_event.h"
#include "graphics/vec.h"
#include "lua/lua_script.h"
#include "util/random_gen.h"
#include "world/cell_pos.h"

struct lua_State;

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class GameCamera;
class Scenario;
class Unit;
class World;

// Codes of ScriptManager::onUnitTriggerEvent.
enum UnitTriggerEvent {
    uteHpChanged = 1,
    uteEpChanged = 2,
    uteLevelChanged = 3,
    uteFieldChanged = 4,
    uteSkillChanged = 5
};

// The scenario script engine of one match: one fenced Lua state holding the
// scenario's scripts as global functions, the engine functions the scripts
// call, the scenario's queued message boxes and the script's per-faction
// switches. The match holds one for its whole life and calls init once its
// world and camera are ready.
//
// Every engine function is registered; an error in one is reported as a
// script error, and the script goes on. The functions of each topic live in files of their own
// (script_manager_*_functions.cpp). The world and the units raise the events;
// the registered triggers and the script's globals are kept in saved games.
class ScriptManager {
public:
    // The number of engine functions scripts can call.
    static const int engineFunctionCount = 131;
    static const int maxFactions = 8;

    ScriptManager();
    virtual ~ScriptManager();
    ScriptManager(const ScriptManager &) = delete;
    ScriptManager &operator=(const ScriptManager &) = delete;

    // Binds the match and starts its scripts: registers the engine functions,
    // loads the scenario's code (a failure to compile or run it is thrown to
    // the caller), then calls "global" and "startup" (or "onLoad" for a saved
    // game, savedGameNode being its root). An error of those calls is shown in
    // an "error" box and the match goes on. A saved game of a scripted
    // scenario whose "ScriptManager" node lacks its "code" is thrown to the
    // caller: the scenario could never go on as it was.
    void init(World *world, GameCamera *gameCamera, const Shared::Xml::XmlNode *savedGameNode = nullptr);

    // Registers every engine function in the given state.
    static void registerEngineFunctions(Shared::Lua::LuaScript &script);
    // The names of the engine functions, in registration order.
    static const char *getEngineFunctionName(int index);
    // Whether an engine function of that name is built.
    static bool isEngineFunctionBuilt(const std::string &name);
    // The Lua code of a scenario's script: the text as the body of a global
    // function of the script's name, on the line numbers of the text.
    static std::string wrapScript(const std::string &name, const std::string &code);
    // The same text as the body of a function that the chunk returns, with
    // the wrap's own separators. It compiles only when the text is one
    // function's body: a text that closes the function early and goes on
    // outside it (to run when the scenario loads) leaves code after the
    // return, which ends a chunk; in the global function's wrap it compiles.
    static std::string wrapScriptAsValue(const std::string &code);

    // Shows an error caught in an engine function to the player (a box headed
    // "error " and the count of such errors) and logs it.
    void reportError(lua_State *luaState, const std::exception &error, const char *sourceFile,
                     const char *functionName, int line);

    // Shows the next queued message for this player; popFront first drops the
    // one on screen (the player acknowledged it).
    void onMessageBoxOk(bool popFront = true);

    // Events that the world and the units raise. Each records what the script
    // may ask about and calls the script's handler of the event's name; a
    // handler's error is reported like an engine function's (an "error N"
    // box) and the match goes on.
    virtual void onUnitCreated(const Unit *unit);
    virtual void onUnitDied(const Unit *unit);
    virtual void onUnitTriggerEvent(const Unit *unit, UnitTriggerEvent event);
    // A unit stepped into new cells (the scripts' cell and area triggers).
    virtual void onCellTriggerEvent(const Unit *unit);
    // An attacker's hit reached a unit (once per unit a splash reaches); a
    // unit was hit and lives on.
    virtual void onUnitAttacking(const Unit *attacker);
    virtual void onUnitAttacked(const Unit *attacked);
    // A harvester delivered its load to a store.
    virtual void onResourceHarvested();
    // Once a frame: the script's day and night event (when the time of day
    // crossed over) and its timers.
    virtual void onDayNightTriggerEvent();
    virtual void onTimerTriggerEvent();

    // The per-faction switches; a faction index outside 0..7 reads the defaults.
    virtual bool getConsumeEnabled(int factionIndex) const;
    const PlayerModifiers &getPlayerModifiers(int factionIndex) const;
    bool getGameOver() const { return gameOver; }

    const std::list<ScriptManagerMessage> &getMessageQueue() const { return messageQueue; }
    const GraphicMessageBox &getMessageBox() const { return messageBox; }
    GraphicMessageBox &getMessageBox() { return messageBox; }
    int getErrorCount() const { return errorCount; }
    Shared::Lua::LuaScript &getLuaScript() { return luaScript; }

    // The manager the engine functions act on; null before the first init and
    // after that manager is gone.
    static ScriptManager *getActiveScriptManager() { return activeScriptManager; }

    // --- Messages, display text, console, camera, sound, video, markers and selection ---
    // The overlay text the match draws while no message is queued.
    const std::string &getDisplayText() const { return displayText; }
    // Appends a copy at the back of the message queue, counted against the
    // script's memory cap; raises talvor_runtime_error when it has no room.
    void queueMessage(const ScriptManagerMessage &message);
    // The first space after more than width characters since the last break
    // becomes a line break; a text without spaces is never broken.
    static std::string wrapDisplayText(const std::string &text, int width);
    // --- End of messages, display text, console, camera, sound, video, markers and selection ---

    // --- Game flow, switches and information of the scripts (script_manager_flow_functions.cpp) ---
    friend class ScriptManagerFlowFunctions;

    // --- Script events, triggers and the saved script state ---
    // The match was decided; won: whether the local player's side won.
    void onGameOver(bool won);
    // Appends the "ScriptManager" node of a saved game to gameNode, after the
    // script's "onSave" ran.
    void saveGame(Shared::Xml::XmlNode *gameNode);
    // Restores the state from gameNode's "ScriptManager" child; init calls it
    // for a loaded game. A broken node raises talvor_runtime_error.
    void loadGame(const Shared::Xml::XmlNode *gameNode);

    // What the events recorded last.
    const std::string &getLastCreatedUnitName() const { return lastCreatedUnitName; }
    int getLastCreatedUnitId() const { return lastCreatedUnitId; }
    const std::string &getLastDeadUnitName() const { return lastDeadUnitName; }
    int getLastDeadUnitId() const { return lastDeadUnitId; }
    int getLastDeadUnitCauseOfDeath() const { return lastDeadUnitCauseOfDeath; }
    const std::string &getLastDeadUnitKillerName() const { return lastDeadUnitKillerName; }
    int getLastDeadUnitKillerId() const { return lastDeadUnitKillerId; }
    const std::string &getLastAttackedUnitName() const { return lastAttackedUnitName; }
    int getLastAttackedUnitId() const { return lastAttackedUnitId; }
    const std::string &getLastAttackingUnitName() const { return lastAttackingUnitName; }
    int getLastAttackingUnitId() const { return lastAttackingUnitId; }
    bool getGameWon() const { return gameWon; }
    const CellTriggerEventList &getCellTriggerEventList() const { return cellTriggerEventList; }
    const TimerTriggerEventList &getTimerTriggerEventList() const { return timerTriggerEventList; }
    const std::map<int, int> &getUnitTriggerEventList() const { return unitTriggerEventList; }
    bool isDayNightEventRegistered() const { return registeredDayNightEvent; }
    int getLastDayNightTriggerStatus() const { return lastDayNightTriggerStatus; }
    int getLastUnitTriggerEventUnitId() const { return lastUnitTriggerEventUnitId; }
    int getLastUnitTriggerEventType() const { return lastUnitTriggerEventType; }
    const std::map<std::string, std::string> &getLuaSavedGameData() const { return luaSavedGameData; }

private:
    friend class ScriptManagerEngineFunctions;

    void loadScenarioCode(const Scenario &scenario);
    void callStartFunctions();
    bool isForThisPlayer(const ScriptManagerMessage &message) const;
    // "loadScenario" (name, keep factions): queued in the world for its next frame.
    void loadScenario(const std::string &name, bool keepFactions);

    // The game-flow switches of the scripts. A faction index outside 0..7 is
    // no error: the setters change nothing and the getters answer false.
    PlayerModifiers *findPlayerModifiers(int factionIndex);
    void disableAi(int factionIndex);
    void enableAi(int factionIndex);
    bool getAiEnabled(int factionIndex) const;
    void disableConsume(int factionIndex);
    void enableConsume(int factionIndex);
    bool getScriptConsumeEnabled(int factionIndex) const;
    void setPlayerAsWinner(int factionIndex);
    void endGame();
    void setRandomGenInit(int seed);
    int getRandomGen(int min, int max);

    // --- Messages, display text, console, camera, sound, video, markers and selection ---
    // (script_manager_message_functions.cpp, script_manager_camera_functions.cpp,
    // script_manager_marker_functions.cpp; their engine functions in
    // script_manager_interface_functions.cpp)
    friend class ScriptManagerInterfaceFunctions;
    World &requireMatchWorld();
    GameCamera &requireCamera();
    void showMessage(const std::string &text, const std::string &header);
    void networkShowMessageForFaction(const std::string &text, const std::string &header, int factionIndex);
    // teamNumber counts teams from 1.
    void networkShowMessageForTeam(const std::string &text, const std::string &header, int teamNumber);
    void setDisplayText(const std::string &textKey);
    void clearDisplayText();
    // The format as it is (values: null for a missing value).
    void DisplayFormattedText(const std::string &format, const std::vector<const char *> &values);
    // The format already translated.
    void DisplayFormattedLangText(const std::string &format, const std::vector<const char *> &values);
    void addConsoleText(const std::string &textKey);
    void addConsoleLangText(const std::string &format, const std::vector<const char *> &values);

    void setCameraPosition(const Shared::Graphics::Vec2i &pos);
    void networkSetCameraPositionForFaction(int factionIndex, const Shared::Graphics::Vec2i &pos);
    void networkSetCameraPositionForTeam(int teamIndex, const Shared::Graphics::Vec2i &pos);
    // With cameraDistanceAffected the shake weakens with the camera's distance
    // from the unit; an id that no unit has shakes nothing.
    void shakeCamera(int strength, int duration, bool cameraDistanceAffected, int unitId);
    void playStaticSound(const std::string &path);
    void playStreamingSound(const std::string &path);
    void stopStreamingSound(const std::string &path);
    void stopAllSound();
    void playStaticVideo(const std::string &path);
    void stopAllVideo();

    void addCellMarker(int factionIndex, const std::string &note, const std::string &textureFile,
                       const Shared::Graphics::Vec2i &pos);
    void removeCellMarker(int factionIndex, const Shared::Graphics::Vec2i &pos);
    void showMarker(int flashCount, int factionIndex, const std::string &note, const std::string &textureFile,
                    const Shared::Graphics::Vec2i &pos);
    void highlightUnit(int unitId, float radius, float thickness, const Shared::Graphics::Vec4f &colour);
    void unhighlightUnit(int unitId);
    bool selectUnit(int unitId);
    void unselectUnit(int unitId);
    void addUnitToGroupSelection(int unitId, int groupIndex);
    void recallGroupSelection(int groupIndex);
    void removeUnitFromGroupSelection(int unitId, int groupIndex);
    // --- End of messages, display text, console, camera, sound, video, markers and selection ---

    // What the scripts ask of the world; talvor_runtime_error without one.
    const World &requireWorld() const;
    int getWorldFrameCount() const;
    int getHumanFactionId() const;
    // The control type of the world's faction at that index; 0 without one.
    int getFactionPlayerType(int factionIndex) const;

    // --- Units, commands and queries of the scripts (script_manager_unit_functions.cpp,
    // script_manager_unit_queries.cpp; their engine functions in script_manager_unit_engine.cpp) ---
    friend class ScriptManagerUnitFunctions;
    World &requireUnitWorld();
    void createUnit(const std::string &unitTypeName, int factionIndex, const Vec2i &pos);
    void createUnitNoSpacing(const std::string &unitTypeName, int factionIndex, const Vec2i &pos);
    void setLockedUnitForFaction(const std::string &unitTypeName, int factionIndex, bool lock);
    void destroyUnit(int unitId);
    void giveKills(int unitId, int count);
    // The flag counts only when it is exactly 1.
    void morphToUnit(int unitId, const std::string &morphName, int ignoreRequirements);
    void moveToUnit(int unitId, int destUnitId);
    void giveResource(const std::string &resourceName, int factionIndex, int amount);
    void setUnitPosition(int unitId, const Vec2i &pos);
    void giveAttackCommand(int unitId, int unitToAttackId);
    void giveAttackStoppedCommand(int unitId, const std::string &itemName, int ignoreRequirements);
    void givePositionCommand(int unitId, const std::string &commandName, const Vec2i &pos);
    void giveProductionCommand(int unitId, const std::string &producedName);
    void giveStopCommand(int unitId);
    void giveUpgradeCommand(int unitId, const std::string &upgradeName);
    // Unknown ids answer 0, "", -1, -1 and "" where the Parts say so.
    int getIsUnitAlive(int unitId);
    Vec2i getUnitPosition(int unitId);
    int getUnitFaction(int unitId);
    std::string getUnitName(int unitId);
    int getUnitCurrentField(int unitId);
    int getUnitProperty(int unitId, int property);
    std::string getUnitPropertyName(int unitId, int property);
    int getUnitCount(int factionIndex);
    int getUnitCountOfType(int factionIndex, const std::string &unitTypeName);
    int getResourceAmount(const std::string &resourceName, int factionIndex);
    Vec2i getStartLocation(int factionIndex);
    std::vector<int> getUnitsForFaction(int factionIndex, const std::string &commandTypeName, int field);
    int isFreeCells(int unitSize, int field, const Vec2i &pos);
    int isFreeCellsOrHasUnit(int field, int unitId, const Vec2i &pos);
    // --- End of units, commands and queries of the scripts ---

    std::string code;
    Shared::Lua::LuaScript luaScript;
    World *world = nullptr;
    GameCamera *gameCamera = nullptr;
    std::list<ScriptManagerMessage> messageQueue;
    GraphicMessageBox messageBox;
    std::string displayText;
    int errorCount = 0;

    // The room of each unit name below, taken at the start.
    static constexpr std::size_t unitNameRoom = 64;
    // The handler of a unit type's creation, named in kept room.
    std::string typedHandlerName;
    std::string lastCreatedUnitName;
    int lastCreatedUnitId = -1;
    std::string lastDeadUnitName;
    int lastDeadUnitId = 0;
    int lastDeadUnitCauseOfDeath = 0;
    std::string lastDeadUnitKillerName;
    int lastDeadUnitKillerId = 0;
    std::string lastAttackedUnitName;
    int lastAttackedUnitId = 0;
    std::string lastAttackingUnitName;
    int lastAttackingUnitId = 0;

    bool gameOver = false;
    bool gameWon = false;
    PlayerModifiers playerModifiers[maxFactions];
    int currentEventId = 0;
    // The scripts' own random numbers, apart from the match's.
    Shared::Util::RandomGen random;

    const Shared::Xml::XmlNode *rootNode = nullptr;
    // Whether the code came whole from "script.lua" (no wrapping lines).
    bool externalScriptLoaded = false;
    std::map<std::string, std::string> luaSavedGameData;


    // --- Script events, triggers and the saved script state ---
    friend class ScriptManagerTriggerFunctions;
    // The trigger and saved-data engine function of that name; null for others.
    static Shared::Lua::LuaFunction findTriggerEngineFunction(const std::string &name);
    // The trace line every event writes first.
    static void traceEvent(const char *function, int line);
    // Calls the script's function of that name, if it has one; an error is
    // reported and the match goes on. False when the call failed.
    bool callEventHandler(const std::string &functionName);
    // Whether a cell or area trigger fires for the unit that moved.
    bool cellTriggerFires(CellTriggerEvent &trigger, const Unit &unit);
    // The first cell of the trigger's area through which a unit of that size
    // standing at pos is inside it; none when it is outside.
    bool findAreaEntryCell(const CellTriggerEvent &trigger, int unitSize, const Vec2i &pos, Vec2i &cell) const;
    int addCellTrigger(const CellTriggerEvent &trigger, const std::string &target);
    int registerCellTriggerEventForUnitToUnit(int sourceUnitId, int destUnitId);
    int registerCellTriggerEventForUnitToLocation(int unitId, const Vec2i &pos);
    int registerCellTriggerEventForFactionToUnit(int factionIndex, int destUnitId);
    int registerCellTriggerEventForFactionToLocation(int factionIndex, const Vec2i &pos);
    int registerCellAreaTriggerEventForUnitToLocation(int unitId, const Shared::Graphics::Vec4i &area);
    int registerCellAreaTriggerEventForFactionToLocation(int factionIndex, const Shared::Graphics::Vec4i &area);
    int registerCellAreaTriggerEvent(const Shared::Graphics::Vec4i &area);
    int getCellTriggerEventCount(int eventId) const;
    void unregisterCellTriggerEvent(int eventId);
    int startTimerEvent();
    int startEfficientTimerEvent(int triggerSeconds);
    int resetTimerEvent(int eventId);
    int stopTimerEvent(int eventId);
    int getTimerEventSecondsElapsed(int eventId) const;
    int timerSecondsElapsed(const TimerTriggerEvent &timer) const;
    void registerDayNightEvent();
    void unregisterDayNightEvent();
    void registerUnitTriggerEvent(int unitId);
    void unregisterUnitTriggerEvent(int unitId);
    // "storeSaveGameData" and "loadSaveGameData".
    void storeSaveGameData(const std::string &name, const std::string &value);
    std::string loadSaveGameData(const std::string &name);
    void loadSavedState(const Shared::Xml::XmlNode &managerNode);
    static void requireSavedScriptState(const Shared::Xml::XmlNode &gameNode, const Scenario &scenario);
    void loadSavedTriggers(const Shared::Xml::XmlNode &managerNode);
    // The id of a new cell trigger or timer.
    int takeEventId();
    // The message queue's changes, which keep its memory counted against
    // the script's cap. pushMessage refuses (false) when the cap has no room.
    bool pushMessage(const ScriptManagerMessage &message);
    void popMessage();
    void clearMessages();

    CellTriggerEventList cellTriggerEventList;
    TimerTriggerEventList timerTriggerEventList;
    int currentCellTriggeredEventId = 0;
    int currentCellTriggeredEventUnitId = 0;
    int currentCellTriggeredEventAreaEntryUnitId = 0;
    int currentCellTriggeredEventAreaExitUnitId = 0;
    int currentTimerTriggeredEventId = 0;
    // Set while a pass over the cell triggers runs: removals asked for by its
    // handlers wait in unRegisterCellTriggerEventList until it ends.
    bool inCellTriggerEvent = false;
    std::vector<int> unRegisterCellTriggerEventList;
    bool registeredDayNightEvent = false;
    // 0 nothing fired yet, 1 day, 2 night.
    int lastDayNightTriggerStatus = 0;
    // The units whose changes the script follows (the value is always 0).
    std::map<int, int> unitTriggerEventList;
    int lastUnitTriggerEventUnitId = -1;
    int lastUnitTriggerEventType = 0;

    static ScriptManager *activeScriptManager;
};

}}  // namespace Zorvan::Game
