/*
 * Makes units in pooled memory, ties them to their faction, map and path, and answers questions
 * about their health, production, harvesting and upgrades. The constructor leaves a unit in its
 * stop skill with a twentieth of its maximum hp; create enters it in the faction and on the map,
 * and born gives it its stores, production and starting hp and ep. The destructor takes it out of
 * the faction, the fog skills, the selection and the renderer's view. Hp changes in born and
 * applyUpgrade reach the scripts through raiseEvent.
 */
#include "type_instances/unit.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "facilities/game_constants.h"
#include "game/game.h"
#include "global/lang.h"
#include "graphics/particle_math.h"
#include "graphics/renderer.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit_blocks.h"
#include "type_instances/unit_path.h"
#include "types/build_command_type.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/morph_command_type.h"
#include "types/progress_bound_skill_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_type.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"

using Shared::Graphics::truncateDecimal;
using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;
using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// Frames of harvesting one target before it counts as a bad one (5 s).
const int badHarvestTargetFrames = GameConstants::updateFps * 5;


// Values past the int range stop at its ends instead of wrapping.
int clampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Gives the starting hp or ep, either a share of the maximum or a fixed value. 25 percent of 450
// is 11250 / 100 = 112, the fraction being dropped. The product is taken in 64 bits, so a large
// maximum cannot overflow before the division.
int startValue(StartValueKind kind, int percentage, int value, int maximum) {
    return kind == svkPercentage ? clampToInt(static_cast<int64_t>(percentage) * maximum / 100) : value;
}

std::string positionError(const char *label, const Vec2i &pos) {
    return std::string(label) + " Invalid path position = " + cellPosText(pos);
}

bool isInsideMapAndSurface(const Map *map, const Vec2i &pos) {
    return map->isInside(pos) && map->isInsideSurface(Map::toSurfCoords(pos));
}

// The units of every match in the process, 64 to a chunk. Made once and
// never freed: the last units may end after every static object has gone;
// its chunks go with the last unit.
UnitBlocks &unitBlocks() {
    static UnitBlocks *const blocks = new UnitBlocks(sizeof(Unit), alignof(Unit), 64);
    return *blocks;
}

}  // namespace

// Only blocks of exactly a Unit's size come from the pool; a derived class of another size gets an
// aligned heap block. The delete below makes the same size test, so the two must change together
// or a block would go back to the wrong place.
void *Unit::operator new(std::size_t size) {
    return size == sizeof(Unit) ? unitBlocks().take() : ::operator new(size, std::align_val_t(alignof(Unit)));
}

void Unit::operator delete(void *block, std::size_t size) {
    if (size == sizeof(Unit)) {
        unitBlocks().give(block);
    } else {
        ::operator delete(block, std::align_val_t(alignof(Unit)));
    }
}

bool Unit::synchDiagnostics() {
    const Game *game = Game::getInstance();
    return game != nullptr &&
           (game->isFlagType1Set(Game::flagSynchCheck) || game->isFlagType1Set(Game::flagSynchMonitor));
}

// ---- Construction and removal ----

Unit::Unit(int id, UnitPathInterface *path, const Vec2i &position, const UnitType *unitType, Faction *owner,
           Map *gameMap, int facing)
    : id(id), type(unitType), faction(owner), map(gameMap), unitPath(path), modelFacing(facing),
      commandsMutex(CODE_AT_LINE) {
    if (type == nullptr || faction == nullptr || map == nullptr || unitPath == nullptr) {
        throw talvor_runtime_error("Unit created without type, faction, map or path");
    }
    // Every test that can refuse the unit comes before any registration, so
    // a refused unit leaves no trace in the faction or the map.
    if (!isInsideMapAndSurface(map, position)) {
        throw talvor_runtime_error(positionError("#2", position));
    }
    // A type without a stop skill is refused, because the unit starts in that skill and later code
    // reads currSkill without a test.
    const SkillType *stopSkill = type->getFirstSkillTypeOfClass(scStop);
    if (stopSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    unitPath->setMap(map);
    // The seed is the unit's id, so peers that give the unit the same id draw the same numbers.
    random.init(id);
    random.setDisableLastCallerTracking(!synchDiagnostics());
    pathFindRefreshCellCount = random.randRange(10, 20);

    storePos(position);
    faction->updateUnitMobility(this, type);
    rotation = targetRotation = lastRotation = static_cast<float>(facing) * 90.0f;

    const World *world = getWorld();
    const UnitSettings settings = world != nullptr ? world->getUnitSettings() : UnitSettings();
    // Without a loader interface from the renderer no unit particles are shown, whatever the
    // settings say.
    showUnitParticles = settings.unitParticles && Renderer::getLoaderInterface() != nullptr;
    maxQueuedCommandDisplayCount = settings.maxQueuedCommandDisplayCount;

    lastPos = meetingPos = pos;
    // This is a twentieth of the type's plain maximum, without upgrades, which are summed only
    // further down: a maximum of 450 gives 22. It stands until born sets the real starting value.
    hp = type->getMaxHp() / 20;
    alive = true;
    faction->updateUnitLivingState(this);

    // A type that is not built up in place drops the facing angle for a small random one within 5
    // degrees of 0. A type with a be-built skill keeps facing * 90, such as 270 for facing 3.
    // Seeding again makes this angle independent of the draw for pathFindRefreshCellCount above.
    if (!type->hasSkillClass(scBeBuilt)) {
        random.init(id);
        rotation = targetRotation = lastRotation = static_cast<float>(random.randRange(-5, 5));
    }
    // Land is tested last, so a type that has both fields starts on land.
    if (type->getField(fAir)) currField = fAir;
    if (type->getField(fLand)) currField = fLand;

    faction->getUpgradeManager()->computeTotalUpgrade(this, &totalUpgrade);
    // The field is filled directly first, so setCurrSkill already finds a skill in place when it
    // runs.
    currSkill = stopSkill;
    setCurrSkill(stopSkill);
    faction->addExistingUnit(this);
    refreshCachedFow(false);
}

Unit::~Unit() {
    badHarvestPosList.clear();
    // The faction is used here without a test, and getWorld below goes through it again, so it
    // must outlive its units.
    faction->removeExistingUnitId(id);
    faction->removeExistingUnit(this);
    faction->forgetUnit(this);
    {
        // The unit owns its commands. They are deleted under the mutex that guards the list, and
        // the inner scope releases it before the remaining parts are taken down.
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        changedActiveCommand = false;
        while (!commands.empty()) {
            delete commands.back();
            commands.pop_back();
        }
    }
    while (!currentAttackBoostEffects.empty()) {
        currentAttackBoostEffects.pop_back();
    }
    stopAllParticleSystems();
    releaseParticleSystems();
    // World, game and renderer may each be absent when a unit ends, so each is tested before it is
    // told.
    World *world = getWorld();
    if (world != nullptr) {
        world->removeFogOfWarSkillUnit(this);
    }
    Game *game = Game::getInstance();
    if (game != nullptr) {
        game->removeUnitFromSelection(this);
    }
    // The renderer's lists of what is in view hold no unit that is gone.
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->removeUnitFromVisibleArea(this);
    }
}

// With applyStaticCosts false the unit is entered in the faction and on the map without being
// charged for.
void Unit::create(bool applyStaticCosts) {
    faction->addUnit(this);
    map->occupyUnitCells(this, pos, false, false);
    if (applyStaticCosts) {
        faction->applyStaticCosts(type, nullptr);
    }
}

void Unit::born(const CommandType *ct) {
    checkType(__FUNCTION__, __LINE__);
    faction->addStore(type);
    faction->applyStaticProduction(type, ct);
    setCurrSkill(scStop);
    // The old hp is kept so that scripts hear of a change only when the value differs. The maximum
    // used here includes the unit's upgrades, unlike the one in the constructor. A change of ep
    // raises no event.
    const int oldHp = hp;
    hp = startValue(type->getStartHpType(), type->getStartHpPercentage(), type->getStartHpValue(),
                    type->getTotalMaxHp(&totalUpgrade));
    if (hp != oldHp) {
        raiseEvent(uteHpChanged);
    }
    ep = startValue(type->getStartEpType(), type->getStartEpPercentage(), type->getStartEpValue(),
                    type->getTotalMaxEp(&totalUpgrade));
}

// ---- Small queries ----

World *Unit::getWorld() const { return faction->getWorld(); }

int Unit::getFactionIndex() const { return faction->getIndex(); }

std::string Unit::unitError(const char *function, int line, const char *what) const {
    // The head is cut to fit this buffer, ending included; the unit's own text is joined as a
    // string afterwards and is not cut.
    char head[512];
    std::snprintf(head, sizeof(head), "In [%s::%s Line: %d] ERROR: %s, Unit = [", __FILE__, function, line, what);
    return head + toString() + "]\n";
}

void Unit::throwTypeMissing(const char *function, int line) const {
    throw talvor_runtime_error(unitError(function, line, "type == NULL"));
}

// Without a script manager the event is dropped.
void Unit::raiseEvent(UnitTriggerEvent event) const {
    ScriptManager *scriptManager = faction->getScriptManager();
    if (scriptManager != nullptr) {
        scriptManager->onUnitTriggerEvent(this, event);
    }
}

void Unit::setLoad(const ResourceType *resourceType, int count) {
    loadType = resourceType;
    loadCount = count;
}

bool Unit::isBeingBuilt() const {
    if (currSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    return currSkill->getClass() == scBeBuilt;
}

// True while the current command is a build command but the skill is not yet the building one, as
// when the builder is still on its way. It reads currSkill without a test, so the skill must be
// set.
bool Unit::isBuildCommandPending() const {
    const Command *command = getCurrCommand();
    return command != nullptr && command->getCommandType()->getClass() == ccBuild && currSkill->getClass() != scBuild;
}

bool Unit::isAlly(const Unit *unit) const {
    if (unit == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "unit == NULL"));
    }
    return faction->isAlly(unit->getFaction());
}

bool Unit::isDamaged() const { return hp < type->getTotalMaxHp(&totalUpgrade); }

// The result stays within 0 and 1: 30 of 120 hp gives 0.25, and hp above the maximum gives 1. A
// maximum of 0 or less gives 0 and avoids the division.
float Unit::getHpRatio() const {
    const int maximum = type->getTotalMaxHp(&totalUpgrade);
    if (maximum <= 0) {
        return 0.0f;
    }
    float ratio = static_cast<float>(hp) / static_cast<float>(maximum);
    if (ratio < 0.0f) ratio = 0.0f;
    if (ratio > 1.0f) ratio = 1.0f;
    return ratio;
}

// Answers -1 when there is no command or it produces nothing, which callers can tell from the 0 of
// a production just begun. A product that takes no time also gives 0, avoiding a division by zero.
// Otherwise progress2 of 30 out of 120 gives 0.25.
float Unit::getProductionRatio() const {
    const Command *command = getCurrCommand();
    if (command == nullptr) {
        return -1.0f;
    }
    const ProducibleType *produced = command->getCommandType()->getProducedType();
    if (produced == nullptr) {
        return -1.0f;
    }
    if (produced->getProductionTime() == 0) {
        return 0.0f;
    }
    float ratio = static_cast<float>(progress2) / static_cast<float>(produced->getProductionTime());
    if (ratio < 0.0f) ratio = 0.0f;
    if (ratio > 1.0f) ratio = 1.0f;
    return ratio;
}

// Each draw moves the generator on, so a draw from another thread at an unpredictable moment would
// change the numbers that follow. Passing true for ignoreMainThread skips the test.
Shared::Util::RandomGen *Unit::getRandom(bool ignoreMainThread) {
    if (!ignoreMainThread && !Shared::Platform::isMainThread()) {
        throw talvor_runtime_error("Invalid access to unit random from outside main thread current id = " +
                                   std::to_string(Shared::Platform::currentThreadId()) +
                                   " main = " + std::to_string(Shared::Platform::getMainThreadId()));
    }
    return &random;
}

bool Unit::isMeetingPointSettable() const { return type != nullptr && type->hasMeetingPoint(); }

// Answers 0 without a game or world and for a negative count, so callers can cast the result to
// unsigned without wrapping.
int Unit::getWorldFrameCount() {
    const Game *game = Game::getInstance();
    if (game == nullptr || game->getWorld() == nullptr) {
        return 0;
    }
    const int frame = game->getWorld()->getFrameCount();
    return frame < 0 ? 0 : frame;
}

// Evaluation mode uses fixed spans and draws nothing, so asking leaves the unit's random sequence
// alone: stuck at frame 1000, it counts as recent through frame 1400. The other mode draws a span
// between 200 and 600 frames, or between 600 and 800 once the stuck frame is 25000 or later, and
// so moves the generator on.
bool Unit::isLastStuckFrameRecent(bool evaluationMode) {
    uint32_t span;
    if (evaluationMode) {
        span = lastStuckFrame >= 25000 ? 700 : 400;
    } else {
        span = lastStuckFrame >= 25000 ? 100 * random.randRange(6, 8) : 100 * random.randRange(2, 6);
    }
    const uint32_t frame = static_cast<uint32_t>(getWorldFrameCount());
    // The first test keeps the unsigned subtraction from wrapping when the stuck frame lies ahead
    // of the current one.
    return frame >= lastStuckFrame && frame - lastStuckFrame <= span;
}

void Unit::setLastStuckFrameToCurrentFrame() { lastStuckFrame = static_cast<uint32_t>(getWorldFrameCount()); }

void Unit::setLastPathfindFailedFrameToCurrentFrame() {
    lastPathfindFailedFrame = static_cast<uint32_t>(getWorldFrameCount());
}

// Tracks how long the same target has been reported. A new target stores its first frame, and
// later reports of it leave that frame alone, so the time adds up. If updateFps is 40, a target
// first reported at frame 1000 turns bad with a report at frame 1200 or later.
void Unit::setLastHarvestResourceTarget(const Vec2i *target) {
    if (target == nullptr) {
        // Only the position is reset; the next target other than 0,0 stores its own starting
        // frame.
        lastHarvestResourceTarget.first = Vec2i(0, 0);
        return;
    }
    const int frame = getWorldFrameCount();
    if (*target != lastHarvestResourceTarget.first) {
        lastHarvestResourceTarget = std::make_pair(*target, frame);
        return;
    }
    if (frame - lastHarvestResourceTarget.second >= badHarvestTargetFrames) {
        // Further reports of a target already marked bad renew its frame, and old entries are
        // purged on the same occasion.
        badHarvestPosList[*target] = frame;
        purgeOldBadHarvestPositions();
    }
}

// Besides the sight caches this drops the path and the last harvested position, so a call in
// mid-walk costs the unit its planned route.
void Unit::clearCaches() {
    cachedFow.clear();
    cachedFowPos = Vec2i(0, 0);
    cachedExploredCells.exploredCellList.clear();
    cachedExploredCells.visibleCellList.clear();
    cachedExploredCells.sightRunsTable = nullptr;
    // The explored position, sight and team go to -1 rather than 0, since cell 0,0 and team 0 can
    // be real values.
    cachedExploredPos = Vec2i(-1, -1);
    cachedExploredSight = -1;
    cachedExploredTeam = -1;
    unitPath->clearPath();
    lastHarvestedResourcePos = Vec2i(0, 0);
}

void Unit::applyUpgrade(const UpgradeType *upgradeType) {
    if (upgradeType == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "upgradeType == NULL"));
    }
    // An upgrade that does not affect this type returns before anything changes, so it can be
    // offered to units of other types too.
    if (!upgradeType->isAffected(type)) {
        return;
    }
    // Only the change of maximum hp this upgrade brings is added: the bonus
    // of earlier upgrades, levels and boosts was already handed out.
    const int64_t maxHpBefore = totalUpgrade.getMaxHp();
    // The gain is the difference across this sum: a bonus going from 50 to 80 adds 30, so 200 hp
    // become 230.
    totalUpgrade.sum(upgradeType, this);
    const int64_t gained = static_cast<int64_t>(totalUpgrade.getMaxHp()) - maxHpBefore;
    const int oldHp = hp;
    const int64_t newHp = static_cast<int64_t>(hp) + gained;
    // An upgrade that lowers the maximum cannot push hp below 0: 20 hp with a change of -50 end at
    // 0.
    hp = newHp < 0 ? 0 : clampToInt(newHp);
    if (hp != oldHp) {
        raiseEvent(uteHpChanged);
    }
    checkAnimationForNewHp();
}

}}  // namespace Zorvan::Game
