#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graphics/vec.h"
#include "world/attack_warning.h"
#include "world/cell_pointer_pool.h"
#include "world/cell_pos.h"
#include "world/restored_projectiles.h"

namespace Shared {
namespace Graphics {
class ParticleManager;
class ParticleSystem;
}  // namespace Graphics
namespace Platform {
class Mutex;
}  // namespace Platform
namespace Xml {
class XmlNode;
}  // namespace Xml
}  // namespace Shared

namespace Zorvan { namespace Game {

class AttackSkillType;
class BuildCommandType;
class Command;
class Cell;
class CommandType;
class Faction;
class Game;
class GameCamera;
class HarvestCommandType;
class Resource;
class Map;
class PathFinder;
class RandomSoundSet;
class ScriptManager;
class SkillType;
class TechTree;
class Unit;
class UnitType;
class World;

// Carries out, frame by frame, everything a unit does on its own: the
// effects tied to its skill cycle (sounds, camera shake, projectiles), the
// advance of its skill, and at every completed cycle the step of its current
// order. The command types only forward to the step of their class here.
//
// The world owns one updater. updateUnit runs on the main thread only;
// updateUnitCommand also runs on the faction workers with a frame number
// (0 or more): that evaluation pass only works out and caches paths and
// searches ranges; it changes no unit, order or map and draws no random
// number. The range-cells cache is shared by all threads under its own mutex.
class UnitUpdater {
public:
    // The steps a command type reaches, for the step hook.
    enum Step {
        stepStop,
        stepMove,
        stepAttack,
        stepAttackStopped,
        stepBuild,
        stepHarvest,
        stepRepair,
        stepProduce,
        stepUpgrade,
        stepMorph,
        stepHarvestEmergencyReturn,
        // The unit's precached path was dropped before a worker's path pass.
        stepDropPathData,
        // The path finder forgot the unit's precached paths (it died or
        // leaves the match).
        stepErasePrecache
    };

    // Told of every step before it runs, for tools that trace a match and
    // for tests of the command types' forwarding. Answering true takes the
    // step over: the updater's own step then does not run.
    class StepHook {
    public:
        virtual ~StepHook() = default;
        virtual bool onStep(Step step, Unit *unit, int frameIndex) = 0;
    };

    // Cells within a range of a unit of some size at some position.
    typedef std::vector<Cell *> RangeCells;

    UnitUpdater();
    ~UnitUpdater();
    UnitUpdater(const UnitUpdater &) = delete;
    UnitUpdater &operator=(const UnitUpdater &) = delete;

    // Binds the updater to the match: its world, map, camera and scripts,
    // "AttackWarnRange", and a new path finder on the map. A match whose path
    // finder type is not 0 is refused.
    void init(Game *game);
    PathFinder *getPathFinder() const { return pathFinder.get(); }

    // --- Frame driver ---
    // One frame of one unit; true when its skill cycle completed.
    bool updateUnit(Unit *unit);
    // The unit's particle log of each attacking frame, which its checksum
    // holds: "attackStartTime = %f, lastAnimProgress = %f, animProgress = %f
    // startAttackParticleSystemNow = %d", written into text.
    static void writeAttackStartLog(std::string &text, float attackStartTime, float lastAnimProgress,
                                    float animProgress, bool startNow);
    // Runs the current order's step: always for frame index -1, for a
    // worker's frame number above 0 only for orders that move the unit
    // (after dropping its precached path), never for 0. An operative unit
    // left without orders stops.
    void updateUnitCommand(Unit *unit, int frameIndex);
    // The same for a given command type (null: nothing runs).
    void runCommandStep(const CommandType *commandType, Unit *unit, int frameIndex);
    // Whether a worker's pass for that frame runs the step of an order of
    // that type: only orders that move the unit, and never for frame 0.
    static bool isPreparedByWorkers(const CommandType *commandType, int frameIndex);

    // --- Steps of the command classes ---
    void updateStop(Unit *unit, int frameIndex);
    void updateMove(Unit *unit, int frameIndex);
    void updateAttack(Unit *unit, int frameIndex);
    void updateAttackStopped(Unit *unit, int frameIndex);
    // Harvesting and production are carried out by their own steps in a
    // later stage; until then their orders wait.
    void updateBuild(Unit *unit, int frameIndex);
    void updateHarvest(Unit *unit, int frameIndex);
    void updateRepair(Unit *unit, int frameIndex);
    // --- Produce, upgrade and morph (unit_updater_produce.cpp) ---
    // Work in place counted in cycles of the order's skill: a new unit beside
    // the producer sent to its meeting point, a finished upgrade of the
    // faction, the unit turned into another type on its reserved footprint.
    void updateProduce(Unit *unit, int frameIndex);
    void updateUpgrade(Unit *unit, int frameIndex);
    void updateMorph(Unit *unit, int frameIndex);
    void updateHarvestEmergencyReturn(Unit *unit, int frameIndex);

    // --- Harvest (unit_updater_harvest.cpp) ---
    // Moves the position of the unit's current order to the first cell, in
    // squares of radius 0 to 9 around it, whose resource hct gathers and that
    // no harvester of the faction gave up on; false when there is none.
    bool searchForResource(Unit *unit, const HarvestCommandType *hct);

    // --- Attacks and damage ---
    // Starts the projectiles of the unit's attack whose start time lies in
    // [lower, upper), or hits at once when the attack has none.
    void startAttackParticleSystem(Unit *unit, float lower, float upper);
    // One hit at targetPos in targetField: every unit in the splash circle,
    // or the one unit standing there.
    void hit(Unit *attacker, const AttackSkillType *ast, const Vec2i &targetPos, int targetField,
             int damagePercentage);
    // Damage to one unit, with the kill's statistics, loot and events.
    void damage(Unit *attacker, const AttackSkillType *ast, Unit *attacked, float distance, int damagePercentage);
    // Units that an attack or a death brings forth; (-10, -10) stands for
    // the unit's target position (spawnAttack) or centred position
    // (spawnUnit).
    void spawnAttack(Unit *unit, const std::string &spawnUnitName, int spawnUnitCount, int healthMinPercent,
                     int healthMaxPercent, int probability, bool spawnAtTarget, Vec2i targetPos);
    void spawnOnDeath(Unit *unit, const std::string &spawnUnitName, int amount, int healthMinPercent,
                      int healthMaxPercent, int probability);
    Unit *spawnUnit(Unit *unit, const std::string &spawnUnitName, Vec2i spawnPos);
    // The particle manager projectiles fly in: the renderer's game scope when
    // a match draws, else the updater's own (a headless server), which
    // updateHeadlessParticles moves once per world frame.
    Shared::Graphics::ParticleManager *getParticleManager();
    void updateHeadlessParticles();
    // The projectiles the units of a saved game bring back wait here until
    // every unit is read; manageRestoredProjectiles then lets them fly on.
    RestoredProjectiles &getRestoredProjectiles() { return restoredProjectiles; }
    void manageRestoredProjectiles();

    // --- Range searches, target choice and attack warnings ---
    // Chooses an enemy within range (fields limited to those ast hits, when
    // given); outside evaluation mode with the computer player's refinements
    // and the local player's attack warning.
    bool unitOnRange(Unit *unit, int range, Unit **rangedPtr, const AttackSkillType *ast, bool evalMode);
    // Every enemy within the attack range of ast (or the sight), scan order.
    void enemyUnitsOnRange(const Unit *unit, const AttackSkillType *ast, std::vector<Unit *> &enemies);
    std::pair<bool, Unit *> findEnemyInAttackRange(const Unit *unit);
    void findEnemyInAttackRange(std::pair<bool, Unit *> &result, const Unit *unit, const AttackSkillType *ast,
                                float *distance);
    // Every alive unit of any faction (the unit itself included) standing in
    // a cell within radius, each once, in scan order: x outer, y inner, land
    // before air. Fills units, which keeps its room. Uncached.
    void findUnitsInRange(const Unit *unit, int radius, std::vector<Unit *> &units) const;
    // The cells of the square of a unit of that size at pos, range cells
    // beyond it on each side, whose distance from center floored is at most
    // range + 1, x outer and y inner, cut at the map's edges.
    static void scanRangeCells(const Map *map, const Vec2i &pos, int size, int range,
                               const Shared::Graphics::Vec2f &center, RangeCells &cells);
    // "pos [%d] size [%d] range [%d][%d] total KB: %s".
    std::string getUnitRangeCellsLookupItemCacheStats() const;
    // Forgets the cached cells; they belong to the map that ends or is
    // replaced.
    void clearRangeCellsCache();
    // Between two frames, on the main thread (no search holds an entry):
    // forgets the cached cells once they hold more than
    // maxRangeCacheCellPointers. Units roam a large map over a long match,
    // and a cache of every place they stood would grow all match long.
    void boundRangeCellsCache();
    static constexpr int64_t maxRangeCacheCellPointers = 1 << 20;
    int64_t getRangeCacheCellPointers() const { return rangeCacheCellPointers; }
    // Lookups of the range-cells cache since the updater was made.
    int64_t getRangeCacheHits() const { return rangeCacheHits; }
    int64_t getRangeCacheMisses() const { return rangeCacheMisses; }
    // Whether searches use the cell cache (on by default); off only to
    // compare with the plain scan.
    void setRangeCacheEnabled(bool value) { rangeCacheEnabled = value; }
    float getAttackWarnRange() const { return attackWarnRange; }
    int getAttackWarningCount() const;
    const AttackWarning *getAttackWarning(int i) const { return &attackWarnings[static_cast<std::size_t>(i)]; }
    // Sightings that raised a new warning (with its sound and marker).
    int getAttackWarningsRaised() const { return attackWarningsRaised; }

    // --- Build and repair (unit_updater_build.cpp, unit_updater_repair.cpp) ---
    // The unit whose building the unit's linked repair order helps to raise:
    // the faction's unit of the linked id that carries the build order, else
    // one of that id in a repair order; null without a linked repair order.
    Unit *findPeerUnitBuilder(Unit *unit) const;
    // Re-points the faction's helping workers linked to oldStateValue at
    // newStateValue, when stateType is the linked state and commandType
    // builds.
    void SwapActiveCommandState(Unit *unit, int stateType, const CommandType *commandType, int oldStateValue,
                                int newStateValue);
    // Every alive unit of another team than faction's standing in the square
    // of size around pos widened by radius, land then air, once per cell it
    // covers; only units that can attack with attackersOnly.
    void findEnemiesNearArea(const Vec2i &pos, int size, int radius, const Faction *faction,
                             std::vector<Unit *> &units, bool attackersOnly) const;

    // --- Path finder precaches ---
    void clearAllUnitPrecaches();
    void eraseUnitPrecache(Unit *unit);

    // --- Saved game ---
    void saveGame(Shared::Xml::XmlNode *rootNode) const;
    void loadGame(const Shared::Xml::XmlNode *rootNode);

    void setStepHook(StepHook *value) { stepHook = value; }
    World *getWorld() const { return world; }
    GameCamera *getGameCamera() const { return gameCamera; }
    Game *getGame() const { return game; }

private:
    // True when the hook took the step over.
    bool hooked(Step step, Unit *unit, int frameIndex) const;
    // Raises "detected unsupported pathfinder type!" when the match's path
    // finder is not the one this updater drives.
    void checkPathFinderType() const;
    int localTeam() const;
    // Where 3D sounds are heard from.
    Shared::Graphics::Vec3f cameraPosition() const;
    bool isShownToLocalTeam(const Vec2i &cellPos) const;

    // updateUnit's parts, in their order.
    void playSkillSounds(const Unit *unit, float lower, float upper) const;
    void shakeCamera(const Unit *unit, float lower, float upper) const;
    void spawnOnDeathInWindow(Unit *unit, float lower, float upper);
    void startAttackParticlesInWindow(Unit *unit, float lower, float upper);
    void afterCompletedCycle(Unit *unit);
    void gaveUpForLackOfEnergy(Unit *unit);
    void playWaterSound(const Unit *unit) const;

    // A step's body behind the step hook, its errors logged and raised again.
    void runGuarded(Step step, Unit *unit, int frameIndex, void (UnitUpdater::*body)(Unit *, int));
    // The front order of a step that has to move or hold the unit; its
    // evaluation pass (frameIndex >= 0) only drops the unit's stale precache
    // and answers null.
    const Command *commandOfHoldingStep(Unit *unit, int frameIndex);
    void stopStep(Unit *unit, int frameIndex);
    void moveStep(Unit *unit, int frameIndex);
    void attackStep(Unit *unit, int frameIndex);
    void attackStoppedStep(Unit *unit, int frameIndex);
    // Produce, upgrade and morph (unit_updater_produce.cpp).
    void produceStep(Unit *unit, int frameIndex);
    void upgradeStep(Unit *unit, int frameIndex);
    void morphStep(Unit *unit, int frameIndex);
    void placeProducedUnit(Unit *producer, const CommandType *produceCommandType, const UnitType *producedType);
    void tellLocalPlayerInvalidPosition(const Unit *unit) const;
    void splashHit(Unit *attacker, const AttackSkillType *ast, const Vec2i &targetPos, int targetField,
                   int damagePercentage);
    void recordKill(Unit *attacker, Unit *attacked);
    // Build and repair steps' parts.
    void buildStep(Unit *unit, int frameIndex);
    void walkToBuildSite(Unit *unit, Command *command, const BuildCommandType *bct, int frameIndex);
    void placeBuilding(Unit *unit, Command *command, const BuildCommandType *bct);
    void raiseBuilding(Unit *unit, const Command *command, const BuildCommandType *bct);
    void repairStep(Unit *unit, int frameIndex);
    void takeOverBuildOrder(Unit *unit, Command *command, Unit *peer);
    void SwapActiveCommand(Unit *fromUnit, Unit *toUnit);
    void makeOwnBuildOrder(Unit *unit, Command *command);
    void walkToRepair(Unit *unit, const Command *command, int frameIndex);
    // The build sounds are heard when the local player may see the builder.
    void playBuilderSound(const Unit *unit, RandomSoundSet &sounds) const;
    void moveLoot(const Unit *attacker, const Unit *attacked) const;
    // The spawned unit's start health cut, when the percents ask for it.
    void applySpawnHealth(Unit *spawned, Unit *unit, int healthMinPercent, int healthMaxPercent);
    bool spawnSkipped(Unit *unit, int probability);

    // --- Harvest steps (unit_updater_harvest.cpp) ---
    void harvestStep(Unit *unit, int frameIndex);
    void harvestEmergencyReturnStep(Unit *unit, int frameIndex);
    // The resource on the surface cell of a cell position, null off the map.
    Resource *resourceAt(const Vec2i &pos) const;
    void harvestToStore(Unit *unit, Command *command, const HarvestCommandType *hct, int frameIndex);
    void deliverLoad(Unit *unit, Command *command);
    void harvestToResource(Unit *unit, Command *command, const HarvestCommandType *hct,
                           const Resource *commandResource, int frameIndex);
    void harvestBlocked(Unit *unit, Command *command, const HarvestCommandType *hct,
                        const Resource *commandResource, bool stuck, int frameIndex);
    // True when the unit started to hit the resource at target.
    bool startHitting(Unit *unit, Command *command, const HarvestCommandType *hct, const Resource *commandResource,
                      const Vec2i &target, int frameIndex);
    void hitResource(Unit *unit, const HarvestCommandType *hct);
    void searchResourceOrFinish(Unit *unit, const HarvestCommandType *hct);

    // The cells of the scan square of a unit of that size at that position
    // within range, from the cache or a new scan (stored when not empty).
    CellPointerPool::Span rangeCells(const Vec2i &pos, int size, int range, const Shared::Graphics::Vec2f &center,
                                     RangeCells &scratch);
    // visit(units, presence slots), each by field, for each occupied cell of
    // rangeCells' list, in its order: a unit of one cell walks its circle's
    // columns in the map's copies kept by column, and neither reads the
    // cache nor fills it. With othersOfTeam a team that has a slot
    // (Map::holdsOthersPlanes), such a walk leaves out the cells that hold
    // only its allies by their slots; the others visit them all.
    template <typename Visit>
    void forEachOccupiedRangeCell(const Vec2i &pos, int size, int range, const Shared::Graphics::Vec2f &center,
                                  int othersOfTeam, Visit visit);
    void collectEnemies(const Unit *unit, int range, const AttackSkillType *ast, bool commandTarget,
                        std::vector<Unit *> &enemies);
    Unit *chooseEnemy(Unit *unit, const std::vector<Unit *> &enemies, bool evalMode);
    // The enemy chooseEnemy(collectEnemies(...)) gives where its choice is
    // the nearest enemy that attacks (in evaluation mode, or for a faction
    // without the computer players' refinements), for a unit of one cell
    // without a target: the circle's columns are walked from the unit's
    // outwards, and those that can hold no nearer enemy are left out. False
    // where it does not decide, and the whole list is to be made.
    bool findNearestEnemy(const Unit *unit, int range, const AttackSkillType *ast, bool evalMode, Unit *&choice);
    // How far an enemy's centre may lie from its cells when it is not one
    // of them (the largest side of a unit type with a cell map, less one; 0
    // without one) in the match's tech tree; -1 before it is known, or
    // where a unit type is too large for the search.
    int enemyCentreSlack();
    void warnOfAttack(const Unit *unit, const Unit *enemy);

    Game *game = nullptr;
    GameCamera *gameCamera = nullptr;
    Map *map = nullptr;
    World *world = nullptr;
    ScriptManager *scriptManager = nullptr;
    std::unique_ptr<PathFinder> pathFinder;
    std::unique_ptr<Shared::Platform::Mutex> mutexAttackWarnings;
    float attackWarnRange = 0.0f;
    // The live warnings, oldest first, in room taken at the start: a fight
    // raises them all along. A warning past that room drops the oldest.
    static constexpr std::size_t attackWarningRoom = 64;
    std::vector<AttackWarning> attackWarnings;
    int attackWarningsRaised = 0;
    std::unique_ptr<Shared::Platform::Mutex> mutexUnitRangeCellsLookupItemCache;
    // The cached cells by position, unit size and range. Hashed: every idle
    // unit looks its cells up each cycle. The lists live in the pool and
    // never move, so a span of one stays valid while the cache is not
    // cleared.
    struct RangeCellsKey {
        Vec2i pos;
        int size;
        int range;
        bool operator==(const RangeCellsKey &other) const {
            return pos == other.pos && size == other.size && range == other.range;
        }
    };
    struct RangeCellsKeyHash {
        std::size_t operator()(const RangeCellsKey &key) const;
    };
    std::unordered_map<RangeCellsKey, CellPointerPool::Span, RangeCellsKeyHash> unitRangeCellsLookupItemCache;
    CellPointerPool rangeCellsPool;
    bool rangeCacheEnabled = true;
    // The cell pointers the cache's entries hold together.
    int64_t rangeCacheCellPointers = 0;
    int64_t rangeCacheHits = 0;
    int64_t rangeCacheMisses = 0;
    // Written by the main thread for the tree it was measured in, read by
    // the workers' searches.
    std::atomic<int> centreSlackPlusOne{0};
    const TechTree *slackTechTree = nullptr;
    std::unique_ptr<Shared::Graphics::ParticleManager> headlessParticles;
    RestoredProjectiles restoredProjectiles;
    StepHook *stepHook = nullptr;
};

}}  // namespace Zorvan::Game
