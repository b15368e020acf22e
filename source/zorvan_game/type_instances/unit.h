#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/script/script_manager.h"
#include "graphics/base_color_pick_entity.h"
#include "graphics/particle_owner.h"
#include "graphics/vec.h"
#include "platform/sdl/mutex.h"
#include "type_instances/command_result.h"
#include "type_instances/unit_attack_boost_effect.h"
#include "type_instances/unit_attack_boost_effect_originator.h"
#include "type_instances/unit_reference.h"
#include "types/skill_class.h"
#include "types/total_upgrade.h"
#include "util/checksum.h"
#include "util/random_gen.h"
#include "world/cell_pos.h"
#include "world/unit_fog_cells.h"
#include "world/world.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Shared { namespace Graphics {
class Model;
class ParticleSystem;
class ParticleSystemTypeInterface;
class ProjectileParticleSystem;
class UnitParticleSystem;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class AttackBoost;
class Command;
class CommandType;
class Faction;
class GameSettings;
class Level;
class Map;
class MorphCommandType;
class ResourceType;
class SkillType;
class UnitObserver;
class UnitPathInterface;
class UnitParticleSystemType;
class UnitType;
class UpgradeType;
class World;

// One live unit of a match: a building or a mobile unit of a faction with its
// hit and energy points, cell position and rotation, current skill and its
// fixed-point progress, command queue, path and upgrade total. Its faction
// owns it.
//
// All state changes on the main thread. The faction worker reads positions
// and the front command while the main thread waits; the queue and the
// position change only under commandsMutex (re-entrant).
//
// Aligned to a cache line, so that the fields every search reads of the
// units it meets (the first ones, see id) are one line of memory.
class alignas(64) Unit : public Shared::Graphics::BaseColorPickEntity, public Shared::Graphics::ParticleOwner {
public:
    // Fixed point of skill and animation progress: one full cycle.
    static constexpr int64_t progressCycle = 100000;
    // Completed die-cycle updates after which the corpse may be removed.
    static constexpr int deadLimit = 1000;
    // Speed of the cycle interrupted by a switch between attacking and
    // another command, and the least spacing of two switches for it to apply.
    static constexpr int64_t switchSpeed = 325;
    static constexpr uint32_t switchSpacingFrames = 160;
    // Causes of death.
    static constexpr int causeAttack = 1;
    static constexpr int causeAttackBoost = 2;
    static constexpr int causeStarvation = 3;
    static constexpr int causeNegativeRegeneration = 4;

    // pos must lie on the map, else "#2 Invalid path position = " + pos and
    // neither the faction nor the map learns of the unit. Takes ownership of
    // path.
    Unit(int id, UnitPathInterface *path, const Vec2i &pos, const UnitType *type, Faction *faction, Map *map,
         int facing);
    ~Unit() override;
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;
    // The world walks its units one after another: they lie side by side in
    // the chunks of UnitBlocks.
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);

    // --- Entering and leaving the game ---
    // Into the faction and the map; applyStaticCosts for units that no order
    // paid for (scripts, starting units).
    void create(bool applyStaticCosts);
    // Starts to exist for its faction: stores, static production, stop skill,
    // start hit and energy points. ct is the order that made it, or null.
    void born(const CommandType *ct);

    // --- Identity and state ---
    int getId() const { return id; }
    const UnitType *getType() const { return type; }
    Faction *getFaction() const { return faction; }
    int getFactionIndex() const;
    Map *getMap() const { return map; }
    int getHp() const { return hp; }
    void setHp(int value) { hp = value; }
    int getEp() const { return ep; }
    void setEp(int value) { ep = value; }
    int getLoadCount() const { return loadCount; }
    const ResourceType *getLoadType() const { return loadType; }
    void setLoad(const ResourceType *resourceType, int count);
    int getDeadCount() const { return deadCount; }
    bool isAlive() const { return alive; }
    // Starts fetching what the range searches and the path finder's area
    // digests read of the unit (its first cache line), for a search that
    // gathers many units before it tests them.
    void prefetchState() const { __builtin_prefetch(&id); }
    // Starts fetching the fields a unit's step reads first (its skill and
    // progress, its upgrades, its command switch, its queued particles),
    // a few units ahead of the walks over every unit of a faction, which
    // otherwise wait on each unit's memory in turn.
    void prefetchStepState() const {
        __builtin_prefetch(&id);
        __builtin_prefetch(&lastAnimProgress);
        __builtin_prefetch(&totalUpgrade);
        __builtin_prefetch(&changedActiveCommand);
        __builtin_prefetch(&queuedUnitParticleSystemTypes);
    }
    // The same for the world's once-a-second walks (the sight marked again,
    // the regeneration, the damage effects): its life, its sight with its
    // upgrades, its kept sight circle and its damage effects.
    void prefetchTickState() const {
        __builtin_prefetch(&id);
        __builtin_prefetch(&hp);
        __builtin_prefetch(&totalUpgrade);
        __builtin_prefetch(&cachedExploredCells);
        __builtin_prefetch(&cachedExploredEpoch);
        __builtin_prefetch(&damageParticleSystems);
        __builtin_prefetch(&fire);
    }
    void setAlive(bool value) { alive = value; }
    bool getToBeUndertaken() const { return toBeUndertaken; }
    int getCurrField() const { return currField; }
    int getModelFacing() const { return modelFacing; }
    bool getMorphCellsReserved() const { return morphCellsReserved; }
    void setMorphCellsReserved(bool value) { morphCellsReserved = value; }
    const Level *getLevel() const { return level; }
    int getKills() const { return kills; }
    int getEnemyKills() const { return enemyKills; }

    // --- Hit points, death, repair, morph and levels ---
    // Subtracts hp (a negative value adds); true when this call killed the
    // unit. A dead unit (hp 0) is left alone. The caller records the cause
    // of death and the statistics and starts the dying.
    bool decHp(int decrementValue);
    // Turns a unit whose hp reached 0 into a corpse: its static costs given
    // back, its orders undone, its cells freed, its stores removed, the die
    // skill started and its observers told.
    void kill();
    // Takes a corpse out of the match just before it is deleted: its boosts
    // taken back and its faction's lists left.
    void undertake();
    // One repair step; true when it reached the maximum hp by overshooting.
    bool repair();
    // Becomes the morph order's unit type in place; false, with the unit
    // still in its old cells, when the new type does not fit there.
    bool morph(const MorphCommandType *mct, int frameIndex);
    // Once a game second: hp and ep regeneration.
    void tick();
    // A kill of a unit of team teamIndex; enemies count for levels.
    void incKills(int teamIndex);
    // count kills of units of no team, as count calls of incKills would
    // give them, at once; the counters stop at the largest int.
    void incEnemyKills(int count);
    const Level *getNextLevel() const;
    // Gains at most one level when the enemy kills reach the next one.
    void checkUnitLevel();
    float getEpRatio() const;
    const UnitType *getPreMorphType() const { return preMorphType; }
    int getCauseOfDeath() const { return causeOfDeath; }
    void setCauseOfDeath(int value) { causeOfDeath = value; }
    int getLastAttackerUnitId() const { return lastAttackerUnitId; }
    void setLastAttackerUnitId(int value) { lastAttackerUnitId = value; }
    // The hp decrements recorded while the match checks synchronisation.
    const std::vector<std::string> &getNetworkCRCDecHpList() const { return networkCRCDecHpList; }
    // The faction empties both records once it has written them for a frame.
    void clearNetworkCRCDecHpList() { networkCRCDecHpList.clear(); }
    void clearNetworkCRCParticleInfoList() { networkCRCParticleInfoList.clear(); }
    // Records a death that decHp reported: its cause, the statistics, the
    // script event and the die sound.
    void recordDeath(int cause);
    // Plays the die skill's sound when the local player may hear it: the unit
    // is theirs, or their team is shown the whole map.
    void playDieSound() const;

    // --- Attack boosts ---
    // Gives the boost of source to this unit; false when it is refused as a
    // duplicate (same boost name from a source of the same unit type).
    bool applyAttackBoost(const AttackBoost *boost, const Unit *source);
    void deapplyAttackBoost(const AttackBoost *boost, const Unit *source);
    // The originator's step of every frame: hands the current skill's boost
    // to the units around that qualify and takes it back from the others.
    void refreshAttackBoosts();
    int getAttackBoostEffectCount() const { return static_cast<int>(currentAttackBoostEffects.size()); }
    const UnitAttackBoostEffect *getAttackBoostEffect(int i) const { return currentAttackBoostEffects[i].get(); }
    const UnitAttackBoostEffectOriginator &getAttackBoostOriginator() const {
        return currentAttackBoostOriginatorEffect;
    }
    bool showsUnitParticles() const { return showUnitParticles; }

    // --- Saved games ---
    // Adds the unit's "Unit" child to factionNode.
    void saveGame(Shared::Xml::XmlNode *factionNode) const;
    // A new unit of faction from a "Unit" node, for the caller to own and
    // add to the faction. Anything the live calls would refuse (positions off
    // the map, unknown types and skills, out-of-range numbers) raises
    // talvor_runtime_error.
    static Unit *loadGame(const Shared::Xml::XmlNode *unitNode, const GameSettings *settings, Faction *faction,
                          World *world);

    bool isBeingBuilt() const;
    bool isBuilt() const { return !isBeingBuilt(); }
    bool isOperative() const { return alive && !isBeingBuilt(); }
    bool isBuildCommandPending() const;
    bool isAlly(const Unit *unit) const;
    bool isDamaged() const;
    float getHpRatio() const;
    // progress2 over the front order's production time, clamped to 0..1; -1
    // without an order that produces.
    float getProductionRatio() const;

    // The unit's own generator; from another thread than the main one only
    // with ignoreMainThread.
    Shared::Util::RandomGen *getRandom(bool ignoreMainThread = false);

    TotalUpgrade *getTotalUpgrade() { return &totalUpgrade; }
    const TotalUpgrade *getTotalUpgrade() const { return &totalUpgrade; }
    // Adds a finished upgrade of the faction to the unit's total and raises
    // hp by the change of maximum hp it brings.
    void applyUpgrade(const UpgradeType *upgradeType);

    void addObserver(UnitObserver *observer) { observers.push_back(observer); }
    void resetHighlight() { highlight = 1.0f; }
    float getHighlight() const { return highlight; }
    bool isMeetingPointSettable() const;

    // --- Command queue ---
    CommandResult giveCommand(Command *command, bool tryQueue = false);
    // The failure texts are for a player to read: without withTexts only
    // the codes are given (computer players' orders, checked by the
    // thousands, and checks that read the code alone).
    CommandResult checkCommand(const Command *command, bool withTexts = true) const;
    void applyCommand(const Command *command);
    int undoCommand(const Command *command);
    int cancelCommand();
    int finishCommand();
    void clearCommands();
    // Puts command in place of the front order; the caller keeps the old one.
    void replaceCurrCommand(Command *command);
    Command *getCurrCommand() const;
    bool hasAnyCommand(bool ignoreStopCommands = false) const;
    int getCommandSize() const;
    // The default order at a cell (any cell: beyond the map it is a move) or
    // on a unit.
    const CommandType *computeCommandType(const Vec2i &pos, const Unit *targetUnit = nullptr) const;
    bool getChangedActiveCommand() const { return changedActiveCommand; }
    const std::string &getCurrentUnitTitle() const { return currentUnitTitle; }
    void setCurrentUnitTitle(const std::string &value) { currentUnitTitle = value; }
    int getRetryCurrCommandCount() const { return retryCurrCommandCount; }
    void setRetryCurrCommandCount(int value) { retryCurrCommandCount = value; }
    void setIgnoreCheckCommand(bool value) { ignoreCheckCommand = value; }
    bool getIgnoreCheckCommand() const { return ignoreCheckCommand; }
    int countQueuedProductionOf(const UnitType *unitType) const;

    // --- Frame update and skills ---
    // One world step; true when the current skill's cycle completed.
    bool update();
    static int64_t getUpdatedProgress(int64_t currentProgress, int64_t updateFps, int64_t speed,
                                      int64_t diagonalFactor, int64_t heightFactor);
    int64_t getUpdateProgress() const;
    bool needToUpdate() const;
    int64_t getHeightFactor(int64_t multiplier = progressCycle) const;
    int64_t getDiagonalFactor() const;
    void setCurrSkill(const SkillType *skill);
    void setCurrSkill(SkillClass skillClass);
    const SkillType *getCurrSkill() const { return currSkill; }
    bool computeEp();
    bool isAnimProgressBound() const;
    int incProgress2() { return ++progress2; }
    int getProgress2() const { return progress2; }
    bool checkAnimationForNewHp();
    int64_t getProgress() const { return progress; }
    int64_t getAnimProgress() const { return animProgress; }
    int64_t getLastAnimProgress() const { return lastAnimProgress; }
    int getLastModelIndexForCurrSkillType() const { return lastModelIndexForCurrSkillType; }
    void setLastModelIndexForCurrSkillType(int value) { lastModelIndexForCurrSkillType = value; }
    int getAnimationRandomCycleCount() const { return animationRandomCycleCount; }
    void setAnimationRandomCycleCount(int value) { animationRandomCycleCount = value; }
    float getRotation() const { return rotation; }
    float getTargetRotation() const { return targetRotation; }
    float getRotationX() const { return rotationX; }
    float getRotationZ() const { return rotationZ; }

    // --- Positions, targets, visibility ---
    Vec2i getPos() const;
    Vec2i getLastPos() const { return lastPos; }
    Vec2i getCenteredPos() const;
    Shared::Graphics::Vec2f getFloatCenteredPos() const;
    Vec2i getCellPos() const;
    Vec2i getFirstFootprintCellPos() const;
    Vec2i getTargetPos() const { return targetPos; }
    const Shared::Graphics::Vec3f &getTargetVec() const { return targetVec; }
    int getTargetField() const { return targetField; }
    Unit *getTarget() const { return targetRef.getUnit(); }
    Vec2i getMeetingPos() const { return meetingPos; }
    float computeHeight(const Vec2i &pos) const;
    Shared::Graphics::Vec3f getCurrVector() const;
    Shared::Graphics::Vec3f getCurrMidHeightVector() const;
    Shared::Graphics::Vec3f getCurrBurnVector() const;
    Shared::Graphics::Vec3f getCurrVectorAsTarget() const;
    void setPos(const Vec2i &pos, bool clearPath = false, bool threaded = false);
    void setTargetPos(const Vec2i &pos, bool threaded = false);
    void setTarget(const Unit *unit);
    void setMeetingPos(const Vec2i &pos);
    // Shows or hides the unit together with every effect it wears.
    void setVisible(bool value);
    bool isVisible() const { return visible; }
    void exploreCells(bool force = false);
    void exploreCellsKeepFow(bool force = false);
    // Drops the record of explored surface cells (their map is going), so
    // that the next exploration searches afresh.
    void forgetExploredCells();
    const ExploredCellsLookupItem &getExploredCellsRecord() const { return cachedExploredCells; }
    void refreshCachedFow(bool force = false);
    // Fills cells (emptied first) with the minimap alphas of the unit's sight.
    void computeFogCellAlphas(FogCellAlphas &cells) const;
    const UnitFogCells &getCachedFow() const { return cachedFow; }
    bool isBadHarvestTarget(const Vec2i &pos, bool checkPeers) const;
    void purgeOldBadHarvestPositions();
    void setLastHarvestResourceTarget(const Vec2i *pos);
    // Cells by the frame they were found bad at.
    using BadHarvestPositions = std::map<Vec2i, int, CellPosLess>;
    const BadHarvestPositions &getBadHarvestPosList() const { return badHarvestPosList; }

    // --- Path finder bookkeeping ---
    UnitPathInterface *getPath() const { return unitPath.get(); }
    bool isLastStuckFrameRecent(bool evaluationMode);
    void setLastStuckFrameToCurrentFrame();
    void setLastPathfindFailedFrameToCurrentFrame();
    uint32_t getLastStuckFrame() const { return lastStuckFrame; }
    void setLastStuckFrame(uint32_t value) { lastStuckFrame = value; }
    uint32_t getLastPathfindFailedFrame() const { return lastPathfindFailedFrame; }
    int getPathFindRefreshCellCount() const { return pathFindRefreshCellCount; }
    // The path search's own records on the unit: where its latest step was
    // headed, whether it is trying to get free, where it last got stuck,
    // whether its searches may use the whole node pool, and how many searches
    // in a row the node limit cut short.
    Vec2i getCurrentPathFinderDesiredFinalPos() const { return currentPathFinderDesiredFinalPos; }
    void setCurrentPathFinderDesiredFinalPos(const Vec2i &pos) { currentPathFinderDesiredFinalPos = pos; }
    bool getInBailOutAttempt() const { return inBailOutAttempt; }
    void setInBailOutAttempt(bool value) { inBailOutAttempt = value; }
    Vec2i getLastStuckPos() const { return lastStuckPos; }
    void setLastStuckPos(const Vec2i &pos) { lastStuckPos = pos; }
    bool getUsePathfinderExtendedMaxNodes() const { return usePathfinderExtendedMaxNodes; }
    void setUsePathfinderExtendedMaxNodes(bool value) { usePathfinderExtendedMaxNodes = value; }
    uint32_t getPathfindFailedConsecutiveFrameCount() const { return pathfindFailedConsecutiveFrameCount; }
    void setPathfindFailedConsecutiveFrameCount(uint32_t value) { pathfindFailedConsecutiveFrameCount = value; }

    // --- Description and particle effects (unit_description.cpp, unit_particles.cpp) ---
    // Kinds of units the interface cycles through.
    enum InterestingUnitType {
        iutIdleHarvester = 0,
        iutBuiltBuilding = 1,
        iutProducer = 2,
        iutDamaged = 3,
        iutStore = 4
    };
    // The front order of a unit about to place a building, for the preview.
    struct BuildCommandPendingInfo {
        const Unit *unit = nullptr;
        int buildFacing = 0;
        Vec2i pos;
        const UnitType *buildUnit = nullptr;
    };
    // The panel text of the selected unit.
    std::string getDesc(bool translated) const;
    // "Orders on queue" and the first orders, numbered, when more than one waits.
    std::string getQueuedCommandsDesc(bool translated) const;
    // Level name, a blank and the type name; the type name alone without a level.
    std::string getFullName(bool translated) const;
    // Whether the running match shows names translated (true outside a match).
    static bool showTranslatedTechTree();
    bool isInteresting(InterestingUnitType kind) const;
    // The model of the current skill at this moment; may pick the next random
    // animation. Null for a skill without animations.
    const Shared::Graphics::Model *getCurrentModelPtr();
    BuildCommandPendingInfo getBuildCommandPendingInfo() const;
    // progress2 in percent of the front order's production time, 0..100; -1
    // without an order that produces.
    int getProductionPercent() const;
    std::string getPickName() const override;
    // The synchronisation records as one text each.
    std::string getNetworkCRCDecHpText() const;
    std::string getParticleInfo() const;
    // Where the unit's effects sit.
    Shared::Graphics::Vec3f getParticlePos() const;

    // Damage effects, fire and smoke when hp falls below half of the maximum.
    void showDamageParticles();
    // Takes them away when hp is no longer low, or always when forced.
    void hideDamageParticles(bool force);
    // Puts the effect on the first vertex of the model mesh it names.
    void placeParticleOnMesh(Shared::Graphics::UnitParticleSystem *particleSystem);
    // The particle manager is about to delete one of the unit's effects.
    void onParticleSystemEnded(Shared::Graphics::ParticleSystem *particleSystem);
    void end(Shared::Graphics::ParticleSystem *particleSystem) override { onParticleSystemEnded(particleSystem); }
    void logParticleInfo(const std::string &info) override;
    void addAttackParticleSystem(Shared::Graphics::ParticleSystem *particleSystem);
    // Starts the effects of types that the hit-point rule and start-fixed allow.
    void startSkillParticles(const std::vector<UnitParticleSystemType *> &types, bool startFixed);
    // The hit-point range rule of the damage effects; forceRemove ends them all.
    void refreshHpParticles(bool forceRemove);
    // Starts queued skill effects whose start time came, ends those past their end.
    void updateTimedParticles();
    // Ends every effect of the unit.
    void stopAllParticleSystems();
    // Effects follow the unit's position, heading and mesh.
    void moveParticlesWithUnit();
    const std::vector<Shared::Graphics::UnitParticleSystem *> &getUnitParticleSystems() const {
        return unitParticleSystems;
    }
    const std::vector<Shared::Graphics::UnitParticleSystem *> &getDamageParticleSystems() const {
        return damageParticleSystems;
    }
    const std::map<int, Shared::Graphics::UnitParticleSystem *> &getDamageParticleSystemsInUse() const {
        return damageParticleSystemsInUse;
    }
    const std::vector<Shared::Graphics::ParticleSystem *> &getFireParticleSystems() const {
        return fireParticleSystems;
    }
    const std::vector<Shared::Graphics::UnitParticleSystem *> &getSmokeParticleSystems() const {
        return smokeParticleSystems;
    }
    const std::vector<Shared::Graphics::ParticleSystem *> &getAttackParticleSystems() const {
        return attackParticleSystems;
    }
    Shared::Graphics::ParticleSystem *getFire() const { return fire; }
    // --- End of description and particle effects ---

    // --- What the unit updater keeps on the unit (unit_updater_records.cpp) ---
    // Undoes (refunds) and drops the front order: the one whose step failed.
    int cancelCurrCommand();
    int getLastAttackedUnitId() const { return lastAttackedUnitId; }
    void setLastAttackedUnitId(int value) { lastAttackedUnitId = value; }
    // A hit's text for the synchronisation records (kept only while the
    // match checks synchronisation).
    void addNetworkCRCDecHp(const std::string &info);
    // The attack particle check of the latest attacking frame, which the
    // checksum and the saved game hold (UnitUpdater::writeAttackStartLog).
    const std::string &getNetworkCRCParticleLogInfo() const;
    void setNetworkCRCParticleLogInfo(const std::string &value) {
        networkCRCParticleLogInfo = value;
        attackStartLogPending = false;
    }
    // The values of that text, stored in every attacking frame and written
    // out only when the text is read: in most frames nobody reads it.
    void setAttackStartLog(float attackStartTime, float lastAnimProgress, float animProgress, bool startNow) {
        attackStartLog = AttackStartLog{attackStartTime, lastAnimProgress, animProgress, startNow};
        attackStartLogPending = true;
    }
    // Undoes and drops the front or the last order.
    int cancelQueuedCommand(bool front);

    // --- Harvest ---
    // The resource cell of the latest hit, where the harvest-return order
    // sends the unit back; not saved (0, 0 in a new or loaded unit).
    Vec2i getLastHarvestedResourcePos() const { return lastHarvestedResourcePos; }
    void setLastHarvestedResourcePos(const Vec2i &value) { lastHarvestedResourcePos = value; }
    // The harvest step starts counting the hits toward the next unit anew.
    void setProgress2(int value) { progress2 = value; }

    void clearCaches();
    static int getWorldFrameCount();

    // --- Synchronisation diagnostics (unit_synch.cpp) ---
    // The checksum of everything of the unit that every peer must agree on.
    Shared::Util::Checksum getCRC() const;
    // The long text dump; crcMode leaves out what peers need not share (the
    // local player's view, animation, highlight and rotations).
    std::string toString(bool crcMode = false) const;
    // An entry of the world-synch log naming where the unit's state was
    // touched; an entry identical to the last one is dropped. The main
    // thread writes the log, a faction worker queues the entry with its
    // faction for the main thread.
    void writeSynchLog(const char *file, int line, const char *source = "");
    void writeSynchLogFromThread(const char *file, int line, const char *source = "");
    // Where the renderer last drew the unit on the screen.
    const Shared::Graphics::Vec3f &getScreenPos() const { return screenPos; }
    void setScreenPos(const Shared::Graphics::Vec3f &value) { screenPos = value; }

private:
    // Every write of pos: the packed copy goes with it.
    void storePos(const Vec2i &value);
    // Whether the match keeps the records of the synchronisation checks.
    static bool synchDiagnostics();
    // The shared table of the unit's minimap alphas and the surface cell it
    // is moved to, where the unit's fog square lies well inside the map;
    // null elsewhere.
    const FogSurfaceOffsets *sharedFogTable(Vec2i *surfacePos) const;
    // Inline: the position getters that every range test calls start here.
    void checkType(const char *function, int line) const {
        if (type == nullptr) {
            throwTypeMissing(function, line);
        }
    }
    [[noreturn]] void throwTypeMissing(const char *function, int line) const;
    std::string unitError(const char *function, int line, const char *what) const;
    void raiseEvent(UnitTriggerEvent event) const;
    World *getWorld() const;
    void deleteQueuedCommand(std::list<Command *>::iterator at);
    // The queue's list node at goes to its thread's spare nodes (the next
    // after it is answered); a queued order takes a spare node first. A
    // player's and a computer player's orders come and go all match long.
    std::list<Command *>::iterator dropCommandNode(std::list<Command *>::iterator at);
    void queueCommandNode(Command *command);
    void clearPathOfUnit();
    void turn();
    void advanceAnimation(int64_t heightFactor);
    // targetRef's unit, looked up again only when the reference or its
    // faction's units changed; main thread only.
    const Unit *frameTarget();
    // hp + delta in 64 bits, clamped to int; raises the hp event on a change.
    void changeHp(int64_t delta);
    // hp reached 0: the unit is dead from now on (the caller records why).
    void becomeDead();
    // Gives (or takes back) the boost's values in the total and moves hp
    // with the maximum and the regeneration bonus.
    void changeBoostTotal(bool give, const AttackBoost *boost, const Unit *source);
    // The damage effects and the death a boost's change of hp may bring.
    void afterBoostHpChange(int oldHp, const Unit *source);
    // The death of a unit through a boost of source (cause 2).
    void dieOfBoost(const Unit *source);
    void takeBackAllBoostsGiven();
    void takeBackBoostsReceived();
    // Whether a boost of that name from a unit of source's type acts here.
    bool isBoostedByTypeOf(const AttackBoost *boost, const Unit *source) const;
    // Removes a received effect that has no giver or no boost.
    void dropInertBoostEffect(std::size_t index);
    // The giver's own effect, drawn while it boosts a unit.
    void showGiverEffect(const AttackBoost *boost);
    void moveBoostParticles();
    // The boost trace lines of verbose mode.
    void traceBoost(const char *format, const Unit *source) const;
    // Everything of a "Unit" node after construction, ending in the map.
    void readSavedState(const Shared::Xml::XmlNode *node, World *world);
    void registerSavedFogOfWarSkill(World *world);
    void putBackIntoCells(bool threaded);

    // What the range searches, the choice of an enemy, the path finder's
    // area digests and the boosts' tests read of every unit they meet, and
    // what an attacker reads of its target in every frame (its drawn
    // position), in the object's first cache line (the class is aligned to
    // one): a battle's searches and digests meet hundreds of units per
    // searcher and frame, far apart in memory, and each line more they
    // spread over was one more miss for each.
    int id;
    int deadCount = 0;
    const UnitType *type;
    const SkillType *currSkill = nullptr;
    // pos packed in one word (storePos), which the faction workers read
    // without a lock while the main thread moves other units.
    std::atomic<uint64_t> sharedPos{0};
    bool alive = true;
    Faction *faction;
    Vec2i pos;
    Vec2i lastPos;
    int currField = 0;
    Map *map;
    int64_t progress = 0;
    int hp = 0;
    int ep = 0;
    int loadCount = 0;
    int64_t lastAnimProgress = 0;
    int64_t animProgress = 0;
    float highlight = 0.0f;
    int progress2 = 0;
    int kills = 0;
    int enemyKills = 0;
    bool morphCellsReserved = false;
    int lastSight = 0;
    UnitReference targetRef;
    // What targetRef named when its faction's units were last the same: the
    // frame update reads the target of every attacking unit (main thread).
    Unit *knownTarget = nullptr;
    const Faction *knownTargetFaction = nullptr;
    int knownTargetId = -1;
    uint64_t knownTargetGeneration = 0;
    int targetField = 0;
    const Level *level = nullptr;
    Vec2i targetPos;
    Shared::Graphics::Vec3f targetVec;
    Vec2i meetingPos;
    float lastRotation = 0.0f;
    float targetRotation = 0.0f;
    float rotation = 0.0f;
    float targetRotationZ = 0.0f;
    float targetRotationX = 0.0f;
    float rotationZ = 0.0f;
    float rotationX = 0.0f;
    const UnitType *preMorphType = nullptr;
    const ResourceType *loadType = nullptr;
    int lastModelIndexForCurrSkillType = -1;
    int animationRandomCycleCount = 0;
    bool toBeUndertaken = false;
    bool showUnitParticles = false;
    TotalUpgrade totalUpgrade;
    std::unique_ptr<UnitPathInterface> unitPath;
    std::list<Command *> commands;
    std::vector<UnitObserver *> observers;
    int modelFacing;
    bool visible = true;
    int retryCurrCommandCount = 0;
    std::string currentUnitTitle;
    BadHarvestPositions badHarvestPosList;
    std::pair<Vec2i, int> lastHarvestResourceTarget;
    Vec2i lastHarvestedResourcePos;
    bool ignoreCheckCommand = false;
    uint32_t lastStuckFrame = 0;
    Vec2i lastStuckPos;
    uint32_t lastPathfindFailedFrame = 0;
    Vec2i lastPathfindFailedPos;
    Vec2i currentPathFinderDesiredFinalPos;
    bool inBailOutAttempt = false;
    bool usePathfinderExtendedMaxNodes = false;
    uint32_t pathfindFailedConsecutiveFrameCount = 0;
    int maxQueuedCommandDisplayCount = 15;
    // Held by value: a unit made in a fight allocates no lock of its own.
    mutable Shared::Platform::Mutex commandsMutex;
    bool changedActiveCommand = false;
    uint32_t lastChangedActiveCommandFrame = 0;
    uint32_t changedActiveCommandFrame = 0;
    int lastAttackerUnitId = -1;
    int lastAttackedUnitId = -1;
    int causeOfDeath = 0;
    std::vector<std::string> networkCRCDecHpList;
    // Written from attackStartLog when read while attackStartLogPending.
    mutable std::string networkCRCParticleLogInfo;
    struct AttackStartLog {
        float attackStartTime;
        float lastAnimProgress;
        float animProgress;
        bool startNow;
    };
    AttackStartLog attackStartLog{0.0f, 0.0f, 0.0f, false};
    mutable bool attackStartLogPending = false;
    UnitAttackBoostEffectOriginator currentAttackBoostOriginatorEffect;
    std::vector<std::unique_ptr<UnitAttackBoostEffect>> currentAttackBoostEffects;
    Shared::Util::RandomGen random;
    int pathFindRefreshCellCount = 0;
    // A flat list, refilled in place when the unit moves: the fog step walks
    // every local unit's list each second.
    UnitFogCells cachedFow;
    Vec2i cachedFowPos;
    ExploredCellsLookupItem cachedExploredCells;
    Vec2i cachedExploredPos;
    int cachedExploredSight = 0;
    // The team and the world's explored-flags epoch the kept item's explored
    // cells were last marked for: while both hold, the fog step marks only
    // its visible cells (the explored ones, three quarters of a circle, are
    // marked still). -1: not marked.
    int cachedExploredTeam = -1;
    uint32_t cachedExploredEpoch = 0;

    // clearCommands' undoing without dropping: the title and path cleared,
    // each queued order undone, last to first; giveCommand drops them.
    void undoAllCommands();
    // Drops the last `undone` orders of the queue and queues `joining` (if any).
    void dropUndoneCommands(std::size_t undone, Command *joining);

    // --- Particle effects (unit_particles.cpp); the particle manager owns them ---
    // Starts one effect of a type (skill or damage) at the particle position.
    Shared::Graphics::UnitParticleSystem *startParticleSystem(UnitParticleSystemType *particleType);
    void startFireAndSmoke();
    // The hit-point range of an effect type with its min/max switch on holds.
    bool isHpInParticleRange(const Shared::Graphics::ParticleSystemTypeInterface *particleType) const;
    // At a cycle's start: the skill effects that wait for their start time.
    void queueTimedSkillParticles();
    // A new skill: the old skill's effects fade, its waiting ones are dropped.
    void endSkillParticles();
    // The unit is deleted: effects that still play out forget their owner.
    void releaseParticleSystems();
    // The saved game's effects of the unit: its fire, then its lists.
    void saveFireParticleSystem(Shared::Xml::XmlNode *node) const;
    void saveParticleSystems(Shared::Xml::XmlNode *node) const;
    void loadFireParticleSystem(const Shared::Xml::XmlNode *node);
    void loadParticleSystems(const Shared::Xml::XmlNode *node);
    void restoreDamageKeys(const Shared::Xml::XmlNode *node);
    // The unit's projectiles in flight, each with its splash and the damage
    // it still carries (unit_attack_particles.cpp).
    void saveAttackParticleSystems(Shared::Xml::XmlNode *node) const;
    void loadAttackParticleSystems(const Shared::Xml::XmlNode *node, World *world);
    void restoreProjectile(const Shared::Xml::XmlNode *projectileNode, World *world);
    bool firedProjectile(const Shared::Graphics::ProjectileParticleSystem *projectile) const;
    // A system read from a saved game, taken on by the unit and the manager.
    template <class System>
    System *adoptLoadedParticleSystem(const Shared::Xml::XmlNode *node);
    std::vector<Shared::Graphics::UnitParticleSystem *> unitParticleSystems;
    std::vector<UnitParticleSystemType *> queuedUnitParticleSystemTypes;
    std::vector<Shared::Graphics::UnitParticleSystem *> damageParticleSystems;
    std::map<int, Shared::Graphics::UnitParticleSystem *> damageParticleSystemsInUse;
    std::vector<Shared::Graphics::ParticleSystem *> fireParticleSystems;
    std::vector<Shared::Graphics::UnitParticleSystem *> smokeParticleSystems;
    std::vector<Shared::Graphics::ParticleSystem *> attackParticleSystems;
    Shared::Graphics::ParticleSystem *fire = nullptr;
    std::vector<std::string> networkCRCParticleInfoList;

    // --- Synchronisation diagnostics (unit_synch.cpp) ---
    // The entry text, or empty when the log is off or the entry repeats.
    std::string composeSynchLogEntry(const char *file, int line, const char *source);
    std::string lastSynchDataString;
    std::string lastFile;
    int lastLine = 0;
    std::string lastSource;
    Shared::Graphics::Vec3f screenPos;
};

}}  // namespace Zorvan::Game
