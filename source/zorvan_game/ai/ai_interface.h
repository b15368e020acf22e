#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_platform_random.h"
#include "type_instances/command_result.h"
#include "types/command_class.h"
#include "types/field.h"
#include "world/cell_pos.h"

namespace Shared {
namespace Platform {
class Mutex;
}
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class AiInterfaceThread;
class AiStepBatch;
class CommandType;
class Commander;
class Console;
class Faction;
class FactionType;
class Game;
class GameSettings;
class Map;
class ProducibleType;
class RequirableType;
class Resource;
class ResourceType;
struct SwitchTeamVote;
class TechTree;
class Unit;
class UnitType;
class World;

// A computer player's only door to the match, one per faction this machine
// plays as a computer player. It owns the faction's Ai and, unless the
// setting "EnableAIWorkerThreads" is off, the worker thread that steps it;
// it answers the Ai's questions about the world, turns its decisions into
// unit orders, writes the faction's AI log and saves its part of a game.
//
// During a step (on the worker, or inline on the main thread) the world
// stands still: the main thread waits for every computer player before the
// world frame, so the queries read the world without locks.
class AiInterface {
public:
    // The match's world, commander, console and settings come from game;
    // startLocation -1 lets the Ai draw its own. Raises for a missing "AiLog"
    // or "AiRedir" setting or a log file that cannot be opened.
    AiInterface(Game *game, int factionIndex, int startLocation = -1);
    ~AiInterface();
    AiInterface(const AiInterface &) = delete;
    AiInterface &operator=(const AiInterface &) = delete;

    // --- The AI step ---
    // With a worker: signals it, or for a step that runs no rule takes the
    // step itself; without: timer + 1 and Ai::update at once.
    void signalWorkerFrame(int frameIndex);
    // With a worker: whether its step for the frame has ended; raises, on the
    // calling (main) thread, the error a failed step left. Without: true.
    bool isWorkerFrameDone(int frameIndex) const;
    // Sleeps until the frame's step is done or at most waitMillis; answers
    // and raises as isWorkerFrameDone.
    bool waitWorkerFrameDone(int frameIndex, int64_t waitMillis) const;
    AiInterfaceThread *getWorkerThread() const { return aiThread; }
    // Whether signalWorkerFrame would wake the worker: there is one and the
    // next step runs a rule.
    bool nextStepWakesWorker() const;
    // Whether the next step is worth a worker: there is one that has not
    // failed, and the step's due rules took long enough at their last runs to
    // pay for waking it and waiting for it (or have not run yet). A step that
    // is not worth it costs less on the calling thread.
    bool nextStepPaysForWorker() const;
    // Gives the frame's step to the worker, which tells the batch when it
    // ended; without a worker the step runs at once and the batch is told.
    void handStepToWorker(int frameIndex, AiStepBatch *batch);
    // Raises, on the calling (main) thread, the error a failed step left.
    void raiseStepFailure() const;
    // The time a step must be expected to take for a worker to take it;
    // waking one and being woken by it cost some tens of microseconds on a
    // quiet machine, and far more on a loaded one.
    static constexpr int64_t workerStepMicros = 2000;
    // The step for the frame (0 or more) on the calling thread, as
    // signalWorkerFrame's step without a rule runs: for a caller that would
    // only wait for the worker. Without a worker: as signalWorkerFrame.
    void stepOnCaller(int frameIndex);
    // timer + 1 and Ai::update, on the calling thread, without the lock.
    void stepInline();

    // --- Plain reads ---
    int getTimer() const { return timer; }
    void incrementTimer() { ++timer; }
    int getFactionIndex() const { return factionIndex; }
    // The faction's team as it is now: a team switch moves the player's
    // sight and exploration to the new team's planes with it.
    int getTeamIndex() const;
    const std::vector<Vec2i> &getEnemyAlertPositions() const { return enemyAlertPositions; }
    Faction *getMyFaction() const;
    const FactionType *getMyFactionType() const;
    int getMyUnitCount() const;
    int getMyUpgradeCount() const;
    int getControlType() const;
    const Map *getMap() const;
    int getMaxPlayers() const;
    const TechTree *getTechTree() const;
    Vec2i getStartLocation(int locationIndex) const;
    Vec2i getHomePosition() const;
    // Null when the faction holds no record of the type.
    const Resource *getMyResource(const ResourceType *resourceType) const;
    bool isLoggingAt(int level) const { return logLevel >= level; }
    World *getWorld() const { return world; }
    const GameSettings *getGameSettings() const { return gameSettings; }
    Ai *getAi() { return &ai; }
    const Ai *getAi() const { return &ai; }
    const std::string &getLogFilePath() const { return logFilePath; }

    // --- Forwarding checks for the AI's faction ---
    bool checkCosts(const ProducibleType *producible, const CommandType *commandType) const;
    bool reqsOk(const CommandType *commandType) const;
    bool reqsOk(const RequirableType *requirableType) const;
    bool usesResourceType(const FactionType *factionType, const ResourceType *resourceType) const;
    bool isFreeCells(const Vec2i &pos, int size, Field field) const;

    // --- Units (an index outside the unit list raises) ---
    Unit *getMyUnitPtr(int unitIndex) const;
    const Unit *getMyUnit(int unitIndex) const;

    // --- Searches ---
    bool findNearestResource(const ResourceType *resourceType, const Vec2i &from, Vec2i *result,
                             bool usableOnly = false);
    // What findNearestResource answers (usableOnly false), with the same
    // draws, without the walk over the whole map for the nearest cell.
    bool knowsResource(const ResourceType *resourceType, const Vec2i &from);
    // Scans the square of that radius around pos, its directions mirrored by
    // two draws from this AI's own platform generator.
    bool findResourceNear(const Vec2i &pos, const ResourceType *resourceType, Vec2i *result, int radius);
    // The first enemy seen within radius of home, or null; position and
    // field may be left holding an enemy out of range.
    const Unit *findEnemyNearHome(Vec2i *pos, Field *field, int radius);
    void removeEnemyAlertPosition(const Vec2i &pos);

    // --- Orders ---
    // The group id of orders given together. Orders travelling through the
    // commander carry it provisionally: the commander draws the world's
    // command-group id for it when it applies the orders on the main thread,
    // faction by faction, so computer players stepping side by side give the
    // same match as stepped one after the other. Rules take group ids only
    // from here, never from the world.
    int getNextCommandGroupId();
    CommandResult giveCommand(int unitIndex, const CommandType *commandType, const Vec2i &pos,
                              int commandGroupId = -1);
    CommandResult giveCommand(int unitIndex, const CommandType *commandType, const Vec2i &pos,
                              const UnitType *unitType);
    CommandResult giveCommand(int unitIndex, const CommandType *commandType, const Unit *targetUnit);
    // The unit type's first command of the class; a type without one gives
    // code 4 with a text.
    CommandResult giveCommand(int unitIndex, CommandClass commandClass, const Vec2i &pos = Vec2i(0, 0));
    CommandResult giveCommand(const Unit *unit, const CommandType *commandType, const Vec2i &pos,
                              int commandGroupId = -1);
    CommandResult sendSwitchTeamVote(const Faction *faction, const SwitchTeamVote *vote);
    // Whether this faction's orders take the commander's road (else they go
    // to the unit at once); asked anew for every order.
    bool ordersGoOverNetwork() const;
    // A computer player that stands in for a player of another kind (a
    // human seat in a network match, played by a test or by an assistant)
    // gives its orders through the commander as well, so that every peer
    // applies them at the key frame.
    void setOrdersThroughCommander(bool value) { ordersThroughCommander = value; }

    // This AI's stand-in for the C library's generator (see AiPlatformRandom).
    AiPlatformRandom *getPlatformRandom() { return &platformRandom; }

    // --- Log, save and load ---
    void writeLog(int level, const std::string &text);
    // A text that is not yet a string becomes one only when the log takes
    // it: the computer players log on every rule with the log off.
    void writeLog(int level, const char *text) {
        if (isLoggingAt(level)) writeLog(level, std::string(text));
    }
    // Appends one "AiInterface" child (with the Ai's node first) to the
    // game node.
    void saveGame(Shared::Xml::XmlNode *gameNode) const;
    // Reads the "AiInterface" child of that faction, if any.
    void loadGame(const Shared::Xml::XmlNode *gameNode, const Faction *faction);
    int getCachedHarvesterCount() const { return static_cast<int>(cacheUnitHarvestResourceLookup.size()); }

    // The mutex every step runs under (the worker's), for its detaching.
    Shared::Platform::Mutex *getInterfaceMutex() const { return interfaceMutex.get(); }

private:
    void openLog();
    void loadHarvesterCache(const Shared::Xml::XmlNode *node);
    void loadEnemyAlertPositions(const Shared::Xml::XmlNode *node);
    std::string buildLogFilePath() const;
    // The unit at the index (raising as getMyUnitPtr does), checked as the
    // orders require: found, with a type that has the command type.
    Unit *checkedUnit(int unitIndex, const CommandType *commandType) const;
    void checkUnitHasCommandType(const Unit *unit, const CommandType *commandType) const;
    CommandResult executeCommand(Unit *unit, const CommandType *commandType, const Vec2i &pos,
                                 const UnitType *unitType, const Unit *targetUnit, int commandGroupId);
    // The unit id of one of the faction's harvesters of the type, or -1.
    int cachedHarvesterOf(const ResourceType *resourceType);
    // findNearestResource; without nearest, the first cell found answers.
    bool searchResource(const ResourceType *resourceType, const Vec2i &from, Vec2i *result, bool usableOnly,
                        bool nearest);
    bool isHiddenByEmptyCellMap(const Unit *unit) const;
    bool isVisibleToMySide(const Vec2i &cellPos) const;
    int countEnemiesAround(const Vec2i &pos, Field field) const;

    World *world = nullptr;
    Commander *commander = nullptr;
    Console *console = nullptr;
    const GameSettings *gameSettings = nullptr;
    Ai ai;
    int timer = 0;
    int factionIndex = 0;
    // The team the player was made or loaded with, for the traces only (the
    // world may be gone when the player is deleted); getTeamIndex decides.
    int tracedTeamIndex = 0;
    bool redir = false;
    int logLevel = 0;
    std::string logFilePath;
    FILE *logFile = nullptr;
    // Keyed by the type's name: a map keyed by addresses would be walked
    // (and saved) in a different order on every run.
    std::map<std::string, std::pair<const ResourceType *, int>> cacheUnitHarvestResourceLookup;
    std::unique_ptr<Shared::Platform::Mutex> interfaceMutex;
    AiInterfaceThread *aiThread = nullptr;
    // Room for the places a match's enemies are usually met at, taken at the
    // start: a new alert comes in a fight, which should not allocate.
    static constexpr std::size_t enemyAlertRoom = 64;
    std::vector<Vec2i> enemyAlertPositions;
    // The ids countEnemiesAround met, kept so that its room stays: it runs
    // whenever an enemy stands near home.
    mutable std::vector<int> countedEnemyIds;
    AiPlatformRandom platformRandom;
    int nextCommandGroupToken = 0;
    bool ordersThroughCommander = false;
    // Provisional group ids of the direct road, drawn from the world at
    // their first use.
    std::map<int, int> directCommandGroupIds;
};

}}  // namespace Zorvan::Game
