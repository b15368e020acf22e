// The unit updater's frame driver, its dispatch by command class, the stop
// and move steps, the path finder forwarding and the saved node.

#include "world/unit_updater.h"

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "ai/path_finder.h"
#include "game/game.h"
#include "game/game_camera.h"
#include "global/config.h"
#include "global/config_change_watch.h"
#include "global/core_data.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_math.h"
#include "graphics/renderer.h"
#include "platform/sdl/mutex.h"
#include "sound/random_sound_set.h"
#include "sound/sound_renderer.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/attack_command_type.h"
#include "types/attack_skill_type.h"
#include "types/attack_stopped_command_type.h"
#include "types/command_type.h"
#include "types/die_skill_type.h"
#include "types/move_command_type.h"
#include "types/projectile_type.h"
#include "types/skill_sound_item.h"
#include "types/skill_type.h"
#include "types/move_skill_type.h"
#include "types/stop_command_type.h"
#include "types/stop_skill_type.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/unit_updater_steps.h"
#include "world/world.h"
#include "xml/xml_node.h"

using Shared::Graphics::truncateDecimal;
using Shared::Platform::Mutex;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Turns the integer progress into a fraction of the skill cycle, the unit in which the skills'
// start times are compared.
float windowBound(int64_t progress) {
    return static_cast<float>(progress) / static_cast<float>(Unit::progressCycle);
}

// The upper bound is excluded so that windows that follow each other share no moment: an event at
// 0.3 falls in 0.3 to 0.4 and not in 0.2 to 0.3, and so happens once. A window of no length holds
// nothing.
bool inWindow(float t, float lower, float upper) { return lower <= t && t < upper; }

bool isCommandClass(const Command *command, CommandClass commandClass) {
    return command != nullptr && command->getCommandType() != nullptr &&
           command->getCommandType()->getClass() == commandClass;
}

}  // namespace

UnitUpdater::UnitUpdater()
    : mutexAttackWarnings(new Mutex(CODE_AT_LINE)), mutexUnitRangeCellsLookupItemCache(new Mutex(CODE_AT_LINE)) {
    attackWarnings.reserve(attackWarningRoom);
}

// The path finder and the particles are dropped in the body, while the other members still exist,
// instead of being left to the reverse order of declaration.
UnitUpdater::~UnitUpdater() {
    pathFinder.reset();
    {
        Shared::Platform::MutexLocker locker(mutexAttackWarnings.get(), CODE_AT_LINE);
        attackWarnings.clear();
    }
    // Projectiles still flying hold damagers that point at this updater.
    headlessParticles.reset();
}

// The game must not be null, but its world may be; map and scriptManager are then null too, which
// is why later steps test them. The path finder type is checked before a path finder is made, so
// an unsupported type throws without replacing the present one.
void UnitUpdater::init(Game *value) {
    game = value;
    gameCamera = game->getGameCamera();
    world = game->getWorld();
    map = world != nullptr ? world->getMap() : nullptr;
    scriptManager = world != nullptr ? world->getScriptManager() : nullptr;
    attackWarnRange = Config::getInstance().getFloat("AttackWarnRange", "50.0");
    checkPathFinderType();
    pathFinder.reset(new PathFinder());
    pathFinder->init(map);
}

// Type 0 is the one accepted. moveStep asks again before each search, so a setting changed during
// the match is noticed there as well.
void UnitUpdater::checkPathFinderType() const {
    if (game != nullptr && game->getGameSettings()->getPathFinderType() != 0) {
        throw talvor_runtime_error("detected unsupported pathfinder type!");
    }
}

// A hook that answers true has taken over the step, and the caller then leaves out its own work.
// Without a hook the answer is false and the normal step runs.
bool UnitUpdater::hooked(Step step, Unit *unit, int frameIndex) const {
    return stepHook != nullptr && stepHook->onStep(step, unit, frameIndex);
}

// Answers -1 without a world, which isShownToLocalTeam has to rule out before it uses the team as
// an index.
int UnitUpdater::localTeam() const { return world != nullptr ? world->getThisTeamIndex() : -1; }

bool UnitUpdater::isShownToLocalTeam(const Vec2i &cellPos) const {
    // A fully shown map is decided before any cell is looked up. Otherwise visibility is kept per
    // surface cell, so the position is converted first, and a missing map, cell or team counts as
    // not shown.
    const int team = localTeam();
    if (world != nullptr && world->isWholeMapShownTo(world->getThisFactionIndex())) {
        return true;
    }
    const SurfaceCell *surfaceCell = map != nullptr ? map->getSurfaceCell(Map::toSurfCoords(cellPos)) : nullptr;
    return team >= 0 && surfaceCell != nullptr && surfaceCell->isVisible(team);
}

// ---- Frame driver ----

bool UnitUpdater::updateUnit(Unit *unit) {
    // Both bounds are read before unit->update, so the sounds, the shake, the death spawn and the
    // attack particles of this frame all test the same stretch of the cycle.
    const float lower = windowBound(unit->getLastAnimProgress());
    const float upper = windowBound(unit->getAnimProgress());
    playSkillSounds(unit, lower, upper);
    shakeCamera(unit, lower, upper);
    unit->updateTimedParticles();
    spawnOnDeathInWindow(unit, lower, upper);
    startAttackParticlesInWindow(unit, lower, upper);
    const bool completed = unit->update();
    if (completed) {
        // The next command step and skill are chosen here, at the end of a cycle, so an order does
        // not break into a skill that is still running through this path.
        afterCompletedCycle(unit);
    }
    // Tested after the completed cycle, because the command step in it can set a new skill. A unit
    // that is no longer alive but is not in a dying skill is killed here, or it would go on with
    // that skill.
    if (!unit->isAlive() && unit->getCurrSkill() != nullptr && unit->getCurrSkill()->getClass() != scDie) {
        unit->kill();
    }
    return completed;
}

void UnitUpdater::playSkillSounds(const Unit *unit, float lower, float upper) const {
    const SkillType *skill = unit->getCurrSkill();
    if (skill == nullptr || skill->getSkillSoundItems().empty()) {
        return;
    }
    for (const SkillSoundItem *item : skill->getSkillSoundItems()) {
        // The cheap time test comes first, so the visibility lookup is made just for the few items
        // that are due in this frame.
        if (!inWindow(item->getStartTime(), lower, upper) || !isShownToLocalTeam(unit->getPos())) {
            continue;
        }
        // The pick only varies what is heard, never the match.
        Shared::Sound::StaticSound *sound = const_cast<RandomSoundSet &>(item->getSoundSet()).getRandomSound();
        if (sound != nullptr) {
            SoundRenderer::getInstance().playFx(sound, unit->getCurrMidHeightVector(), cameraPosition());
        }
    }
}

Shared::Graphics::Vec3f UnitUpdater::cameraPosition() const {
    // A match without a camera (a host without a player) hears nothing near.
    return gameCamera != nullptr ? gameCamera->getPos() : Shared::Graphics::Vec3f(0.0f, 0.0f, 0.0f);
}

void UnitUpdater::shakeCamera(const Unit *unit, float lower, float upper) const {
    const SkillType *skill = unit->getCurrSkill();
    if (skill == nullptr || !skill->getShake() || !inWindow(skill->getShakeStartTime(), lower, upper) ||
        gameCamera == nullptr || world == nullptr) {
        return;
    }
    bool enabled;
    bool visible;
    bool inCameraView;
    bool distanceAffected;
    // The unit's own faction is tested before its team, since the local player's units belong to
    // the local team too and would otherwise take the team's settings.
    if (unit->getFactionIndex() == world->getThisFactionIndex()) {
        enabled = skill->getShakeSelfEnabled();
        visible = skill->getShakeSelfVisible();
        inCameraView = skill->getShakeSelfInCameraView();
        distanceAffected = skill->getShakeSelfCameraAffected();
    } else if (unit->getFaction()->getTeam() == localTeam()) {
        enabled = skill->getShakeTeamEnabled();
        visible = skill->getShakeTeamVisible();
        inCameraView = skill->getShakeTeamInCameraView();
        distanceAffected = skill->getShakeTeamCameraAffected();
    } else {
        enabled = skill->getShakeEnemyEnabled();
        visible = skill->getShakeEnemyVisible();
        inCameraView = skill->getShakeEnemyInCameraView();
        distanceAffected = skill->getShakeEnemyCameraAffected();
    }
    // The visible and camera view settings are demands, not permissions: one that is off asks for
    // nothing. With visible off and inCameraView on, a unit the team cannot see still shakes the
    // camera if isVisible answers true.
    if (enabled && (!visible || isShownToLocalTeam(unit->getPos())) && (!inCameraView || unit->isVisible())) {
        gameCamera->shake(skill->getShakeDuration(), skill->getShakeIntensity(), distanceAffected,
                          unit->getCurrMidHeightVector());
    }
}

void UnitUpdater::spawnOnDeathInWindow(Unit *unit, float lower, float upper) {
    const SkillType *skill = unit->getCurrSkill();
    if (skill == nullptr || skill->getClass() != scDie) {
        return;
    }
    const DieSkillType *die = static_cast<const DieSkillType *>(skill);
    if (!die->getSpawn()) {
        return;
    }
    // The start time counts in whole cycles: any time below 1 spawns at the
    // start of the dying.
    const float start = truncateDecimal(static_cast<float>(static_cast<int64_t>(die->getSpawnStartTime())));
    // The start and both bounds go through truncateDecimal, so they are compared at the same
    // precision.
    if (inWindow(start, truncateDecimal(lower), truncateDecimal(upper))) {
        spawnOnDeath(unit, die->getSpawnUnit(), die->getSpawnUnitCount(), die->getSpawnUnitHealthPercentMin(),
                     die->getSpawnUnitHealthPercentMax(), die->getSpawnProbability());
    }
}

namespace {

// Writes printf's "%f" of the widened float at out and answers the end:
// six decimals, correctly rounded, ties to even. A float is mantissa *
// 2^exponent, so its value in millionths is an exact integer product shifted
// and rounded; what does not fit (no number, 2^31 and beyond) goes to
// std::to_chars, which is exact too. At most maxSixDecimalsLength chars.
const std::size_t maxSixDecimalsLength = 64;
// The steps are exact integer arithmetic. For 1.5 the mantissa is 12582912 and the exponent -23;
// times a million and shifted right by 23 that gives 1500000, written as 1.500000.
char *writeSixDecimals(char *out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t exponentBits = (bits >> 23) & 0xffu;
    // The exponent is stored with 127 added, so 158 stands for 2^31. Infinity and NaN have the
    // exponent bits 255 and take the same way out.
    const uint32_t largeExponentBits = 127u + 31u;
    if (exponentBits >= largeExponentBits) {
        // The largest float has 39 digits before the point.
        return std::to_chars(out, out + maxSixDecimalsLength, static_cast<double>(value), std::chars_format::fixed, 6)
            .ptr;
    }
    uint64_t mantissa = bits & 0x7fffffu;
    // The exponent of zero and the subnormal numbers, which have no implied leading bit. Other
    // floats get that bit added below and an exponent counted from the mantissa's lowest bit.
    int exponent = -149;
    if (exponentBits != 0) {
        mantissa |= 0x800000u;
        exponent = static_cast<int>(exponentBits) - 150;
    }
    // Cannot overflow: the mantissa is below 2^24 and a million below 2^20, so the product stays
    // below 2^44. The left shift is at most 7 and keeps it below 2^51.
    const uint64_t millionths = mantissa * 1000000u;
    // Stays 0 when the right shift would be 64 or more. Such a shift is undefined for a 64-bit
    // value, and the number is then far below half a millionth anyway.
    uint64_t rounded = 0;
    if (exponent >= 0) {
        rounded = millionths << exponent;
    } else if (-exponent < 64) {
        const int shift = -exponent;
        rounded = millionths >> shift;
        // The part the shift dropped, compared with half a millionth to decide the rounding.
        const uint64_t rest = millionths - (rounded << shift);
        const uint64_t half = uint64_t(1) << (shift - 1);
        // A tie goes to the even neighbour, as printf does: 0.0078125 is 7812.5 millionths and
        // becomes 0.007812, while 0.0234375 is 23437.5 and becomes 0.023438.
        if (rest > half || (rest == half && (rounded & 1u) != 0)) {
            ++rounded;
        }
    }
    // The sign is taken from its bit and not from a comparison with zero, so negative zero is
    // written as -0.000000, again as printf does.
    if ((bits >> 31) != 0) {
        *out++ = '-';
    }
    // Below 2^31 the whole part has at most 10 digits.
    out = std::to_chars(out, out + 16, rounded / 1000000u).ptr;
    uint64_t fraction = rounded % 1000000u;
    out[0] = '.';
    // Filled from the last digit back, which keeps the leading zeros: a fraction of 50000
    // millionths becomes 050000.
    for (int i = 6; i >= 1; --i) {
        out[i] = static_cast<char>('0' + fraction % 10u);
        fraction /= 10u;
    }
    return out + 7;
}

// Copies a literal's characters, without its closing zero, at out.
template <std::size_t N>
char *writeLiteral(char *out, const char (&literal)[N]) {
    std::memcpy(out, literal, N - 1);
    return out + N - 1;
}

}  // namespace

void UnitUpdater::writeAttackStartLog(std::string &text, float attackStartTime, float lastAnimProgress,
                                      float animProgress, bool startNow) {
    // The text enters the units' checksums and saved games, so it is the
    // printf form "%f" of each value, written without printf's cost: into a
    // buffer first and into the string at once, as a match that checks its
    // synchronisation writes it for every attacking unit in every frame.
    char buffer[3 * maxSixDecimalsLength + 128];
    // The writes below do not check for room. The literals come to 89 characters, within the 128
    // set aside, and each number stays within its 64; a longer text needs a larger buffer.
    char *out = writeLiteral(buffer, "attackStartTime = ");
    out = writeSixDecimals(out, attackStartTime);
    out = writeLiteral(out, ", lastAnimProgress = ");
    out = writeSixDecimals(out, lastAnimProgress);
    out = writeLiteral(out, ", animProgress = ");
    out = writeSixDecimals(out, animProgress);
    out = startNow ? writeLiteral(out, " startAttackParticleSystemNow = 1")
                   : writeLiteral(out, " startAttackParticleSystemNow = 0");
    text.assign(buffer, out);
}

void UnitUpdater::startAttackParticlesInWindow(Unit *unit, float lower, float upper) {
    const SkillType *skill = unit->getCurrSkill();
    if (skill == nullptr || skill->getClass() != scAttack) {
        return;
    }
    const AttackSkillType *ast = static_cast<const AttackSkillType *>(skill);
    const float low = truncateDecimal(lower);
    const float high = truncateDecimal(upper);
    bool startNow = false;
    float tested = 0.0f;
    if (!ast->getProjectileTypes().empty()) {
        for (const ProjectileType *projectile : ast->getProjectileTypes()) {
            // After the loop tested holds the time that matched, or the last projectile's if none
            // did, and that is the value the log shows. With times 0.2 and 0.5 and a window of 0.4
            // to 0.6 it is 0.5.
            tested = projectile->getAttackStartTime();
            if (inWindow(tested, low, high)) {
                startNow = true;
                // One match is enough, because startAttackParticleSystem is called once per frame
                // and is given the whole window.
                break;
            }
        }
    } else {
        // A skill without projectiles has just its own start time to test.
        tested = truncateDecimal(ast->getAttackStartTime());
        startNow = inWindow(tested, low, high);
    }
    // Stored every frame for every attacking unit, written out when read.
    unit->setAttackStartLog(tested, low, high, startNow);
    if (startNow) {
        startAttackParticleSystem(unit, low, high);
    }
}

void UnitUpdater::afterCompletedCycle(Unit *unit) {
    // The order matters: the command step picks the skill of the next cycle, and computeEp is
    // asked after it, so the energy is settled for the new skill and not for the finished one. The
    // index -1 marks the main step, not a worker's path pass.
    updateUnitCommand(unit, -1);
    if (unit->getCurrSkill() != nullptr && unit->computeEp()) {
        gaveUpForLackOfEnergy(unit);
    }
    // Read again, since a unit that lacked energy has been put into its stop skill and must not
    // spawn an attack's units.
    const SkillType *skill = unit->getCurrSkill();
    if (skill != nullptr && skill->getClass() == scAttack) {
        const AttackSkillType *ast = static_cast<const AttackSkillType *>(skill);
        if (!ast->getSpawnUnit().empty() && ast->getSpawnUnitCount() > 0) {
            spawnAttack(unit, ast->getSpawnUnit(), ast->getSpawnUnitCount(), 100, 100, 100,
                        ast->getSpawnUnitAtTarget(), Vec2i(-10, -10));
        }
    }
    // Read once more after the spawning, so that the cells move according to the skill the unit
    // has now.
    skill = unit->getCurrSkill();
    if (skill != nullptr && skill->getClass() == scMove && world != nullptr) {
        world->moveUnitCells(unit, true);
        playWaterSound(unit);
    }
}

void UnitUpdater::gaveUpForLackOfEnergy(Unit *unit) {
    std::string holdName;
    const Command *front = unit->getCurrCommand();
    // The name is copied before the order is cancelled, as the command must not be used after
    // that.
    if (isCommandClass(front, ccAttackStopped)) {
        holdName = front->getCommandType()->getName(false);
    }
    unit->setCurrSkill(scStop);
    // The order that cannot be paid for is the one being carried out.
    unit->cancelCurrCommand();
    // Other orders simply end here. An attack-stopped order is looked up again by its name, so
    // that the unit can go back to holding its place.
    if (holdName.empty()) {
        return;
    }
    const UnitType *type = unit->getType();
    for (int i = 0; i < type->getCommandTypeCount(); ++i) {
        const CommandType *commandType = type->getCommandType(i);
        if (commandType == nullptr || commandType->getClass() != ccAttackStopped ||
            commandType->getName(false) != holdName) {
            continue;
        }
        const AttackStoppedCommandType *hold = static_cast<const AttackStoppedCommandType *>(commandType);
        // Given again only if the unit can pay for the stop skill of that order; otherwise it
        // would be left with an order whose waiting it cannot afford.
        if (unit->getFaction()->reqsOk(commandType) && hold->getStopSkillType() != nullptr &&
            unit->getEp() >= hold->getStopSkillType()->getEpCost()) {
            unit->giveCommand(new Command(commandType, Vec2i(0, 0)), true);
        }
        // The first command type with that name decides, whether or not the order could be given.
        return;
    }
}

void UnitUpdater::playWaterSound(const Unit *unit) const {
    if (map == nullptr || unit->getCurrField() != fLand) {
        return;
    }
    const Cell *cell = map->getCell(unit->getPos(), false);
    // Goes on only where the water stands above the ground of the cell; both heights are truncated
    // alike before they are compared.
    if (cell == nullptr || !(truncateDecimal(map->getWaterLevel()) > truncateDecimal(cell->getHeight()))) {
        return;
    }
    // Looked up by its key only when the settings change: a lookup makes two
    // texts, at every step of a unit at the water's edge.
    thread_local WatchedSetting<bool> waterSoundsDisabled("DisableWaterSounds", "false");
    if (waterSoundsDisabled.get()) {
        return;
    }
    Shared::Sound::StaticSound *sound = CoreData::getInstance().getWaterSound();
    if (sound != nullptr) {
        SoundRenderer::getInstance().playFx(sound, unit->getCurrMidHeightVector(), cameraPosition());
    }
}

// ---- Dispatch ----

void UnitUpdater::updateUnitCommand(Unit *unit, int frameIndex) {
    try {
        if (unit->hasAnyCommand()) {
            runCommandStep(unit->getCurrCommand()->getCommandType(), unit, frameIndex);
        }
        // The unit is asked again because the step above may have finished its last order. A
        // negative index is required so that a worker's path pass gives no new orders.
        if (frameIndex < 0 && !unit->hasAnyCommand() && unit->isOperative()) {
            const UnitType *type = unit->getType();
            // The skill is set apart from the order, so a type with a stop skill but no stop
            // command still comes to rest.
            if (type->hasSkillClass(scStop)) {
                unit->setCurrSkill(scStop);
            }
            const CommandType *stop = type->getFirstCommandTypeOfClass(ccStop);
            if (stop != nullptr) {
                unit->giveCommand(new Command(stop, Vec2i(0, 0)));
            }
        }
    }
    UNIT_UPDATER_RETHROW
}

bool UnitUpdater::isPreparedByWorkers(const CommandType *commandType, int frameIndex) {
    // The worker thread's path pass prepares only the moves of the frame.
    return commandType != nullptr && frameIndex > 0 && commandType->movesUnit();
}

void UnitUpdater::runCommandStep(const CommandType *commandType, Unit *unit, int frameIndex) {
    // The sign of frameIndex selects the pass: negative carries out the command, positive prepares
    // paths ahead, and 0 does nothing.
    if (commandType == nullptr || frameIndex == 0) {
        return;
    }
    if (frameIndex > 0) {
        if (!isPreparedByWorkers(commandType, frameIndex)) {
            return;
        }
        // The path prepared earlier is dropped before the command looks for a new one, so an old
        // result cannot be taken for this frame's.
        if (!hooked(stepDropPathData, unit, frameIndex) && pathFinder != nullptr) {
            pathFinder->invalidateUnitPrecache(unit);
        }
    }
    // The command type receives this updater and calls back the step that belongs to its class.
    commandType->update(this, unit, frameIndex);
}

// ---- Stop and move ----

void UnitUpdater::runGuarded(Step step, Unit *unit, int frameIndex, void (UnitUpdater::*body)(Unit *, int)) {
    // The hook is asked outside the try block, so an exception it throws passes through without
    // the handling meant for the body.
    if (hooked(step, unit, frameIndex)) {
        return;
    }
    try {
        (this->*body)(unit, frameIndex);
    }
    UNIT_UPDATER_RETHROW
}

void UnitUpdater::updateStop(Unit *unit, int frameIndex) {
    runGuarded(stepStop, unit, frameIndex, &UnitUpdater::stopStep);
}

// Shared start of steps that stay in place and need no path. Null means the call came from a path
// pass and the step is over; a missing command in the main step is an error and throws.
const Command *UnitUpdater::commandOfHoldingStep(Unit *unit, int frameIndex) {
    if (frameIndex >= 0) {
        if (pathFinder != nullptr) {
            pathFinder->invalidateUnitPrecache(unit);
        }
        return nullptr;
    }
    const Command *command = unit->getCurrCommand();
    if (command == nullptr) {
        throw talvor_runtime_error("command == NULL");
    }
    return command;
}

void UnitUpdater::stopStep(Unit *unit, int frameIndex) {
    const Command *command = commandOfHoldingStep(unit, frameIndex);
    if (command == nullptr) {
        return;
    }
    const StopCommandType *stop = static_cast<const StopCommandType *>(command->getCommandType());
    // Set before the search for enemies, so the unit stands still if none is found; an order given
    // below then takes over.
    unit->setCurrSkill(stop->getStopSkillType());
    const UnitType *type = unit->getType();
    const int sight = type->getTotalSight(unit->getTotalUpgrade());
    if (type->hasSkillClass(scAttack)) {
        for (int i = 0; i < type->getCommandTypeCount(); ++i) {
            const CommandType *commandType = type->getCommandType(i);
            const AttackSkillType *ast = UnitUpdaterSteps::attackSkillOf(commandType);
            Unit *enemy = nullptr;
            // The command types are tried in the type's order and the first whose attack finds an
            // enemy within sight wins. Types without an attack skill give null and are passed
            // over.
            if (ast != nullptr && unitOnRange(unit, sight, &enemy, ast, false)) {
                unit->giveCommand(new Command(commandType, enemy->getPos()));
                return;
            }
        }
        // A unit that can attack does not flee, even when none of its attacks found an enemy.
        return;
    }
    const CommandType *move = type->getFirstCommandTypeOfClass(ccMove);
    Unit *enemy = nullptr;
    if (move != nullptr && unitOnRange(unit, sight, &enemy, nullptr, false)) {
        // Away from the enemy: its position mirrored through the unit's.
        const Vec2i escape = unit->getPos() * 2 - enemy->getPos();
        // With the unit at (10, 10) and the enemy at (13, 9) the escape point is (7, 11), as far
        // from the unit as the enemy is, on the opposite side.
        unit->giveCommand(new Command(move, escape));
    }
}

void UnitUpdater::updateMove(Unit *unit, int frameIndex) {
    runGuarded(stepMove, unit, frameIndex, &UnitUpdater::moveStep);
}

void UnitUpdater::moveStep(Unit *unit, int frameIndex) {
    const Command *command = unit->getCurrCommand();
    if (command == nullptr) {
        throw talvor_runtime_error("command == NULL");
    }
    const Unit *target = command->getUnit();
    // A target unit's position is read again at each step, so the order follows a unit that moves.
    const Vec2i destination = target != nullptr ? target->getCenteredPos() : command->getPos();
    // Logged in the main step alone; a path pass leaves this step's log without an entry.
    if (frameIndex < 0) {
        UNIT_UPDATER_SYNCH_LOG(unit, "[updateMove] pos [%s] unit [%d - %s] cmd [%s]", cellPosText(destination).c_str(),
                               unit->getId(), unit->getFullName(false).c_str(), command->toString(false).c_str());
    }
    checkPathFinderType();
    const TravelState state = pathFinder->findPath(unit, destination, nullptr, frameIndex);
    // A path pass ends with the search. The skill and the order change in the main step, where the
    // search is asked for again.
    if (frameIndex >= 0) {
        return;
    }
    if (state == tsMoving) {
        const MoveCommandType *move = static_cast<const MoveCommandType *>(command->getCommandType());
        unit->setCurrSkill(move->getMoveSkillType());
    } else if (state == tsBlocked) {
        unit->setCurrSkill(scStop);
        // Being blocked stops the unit but does not end its order by itself, so the next cycle
        // tries again. The order is given up once the path itself reports that it is blocked.
        if (unit->getPath()->isBlocked()) {
            unit->finishCommand();
        }
    } else {
        // Any state other than moving or blocked ends the order.
        unit->finishCommand();
    }
    UNIT_UPDATER_SYNCH_LOG(unit, "[updateMove] tsValue [%d]", static_cast<int>(state));
}


// ---- Path finder precaches ----

void UnitUpdater::clearAllUnitPrecaches() {
    if (pathFinder != nullptr) {
        pathFinder->clearAllUnitPrecaches();
    }
}

void UnitUpdater::eraseUnitPrecache(Unit *unit) {
    // A hook may take over the erasing; without one, and before init has made a path finder, there
    // is nothing to erase.
    if (!hooked(stepErasePrecache, unit, -1) && pathFinder != nullptr) {
        pathFinder->eraseUnitPrecache(unit);
    }
}

// ---- Projectiles of a headless match ----

Shared::Graphics::ParticleManager *UnitUpdater::getParticleManager() {
    Shared::Graphics::ParticleManager *manager = Renderer::getGameParticleManager();
    if (manager != nullptr) {
        return manager;
    }
    // Made on first need and then kept, so later calls get the same manager and
    // updateHeadlessParticles moves the projectiles given to it.
    if (headlessParticles == nullptr) {
        headlessParticles.reset(new Shared::Graphics::ParticleManager());
        headlessParticles->setUndrawn(true);
    }
    return headlessParticles.get();
}

// Asking for the manager here also creates the headless one if the renderer has none, so restored
// projectiles have a place to go in either kind of match.
void UnitUpdater::manageRestoredProjectiles() { restoredProjectiles.handTo(*getParticleManager()); }

void UnitUpdater::updateHeadlessParticles() {
    // Null as long as the renderer's manager serves the match, so projectiles managed there are
    // not moved from here.
    if (headlessParticles != nullptr) {
        headlessParticles->update();
    }
}

// ---- Saved game ----

void UnitUpdater::saveGame(Shared::Xml::XmlNode *rootNode) const {
    Shared::Xml::XmlNode *node = rootNode->addChild("UnitUpdater");
    char text[64];
    // The largest float needs 39 digits, a sign, the point and six decimals, 47 characters in all,
    // which fits the 64.
    std::snprintf(text, sizeof(text), "%.*f", 6, static_cast<double>(attackWarnRange));
    node->addAttribute("attackWarnRange", text);
    if (pathFinder != nullptr) {
        // Written inside the UnitUpdater node, which is where loadGame looks for it.
        pathFinder->saveGame(node);
    }
}

void UnitUpdater::loadGame(const Shared::Xml::XmlNode *rootNode) {
    const Shared::Xml::XmlNode *node = rootNode->getChild("UnitUpdater");
    // Read first but stored last, so if the path finder's loading throws, the present range is
    // kept.
    const float savedAttackWarnRange = node->getAttribute("attackWarnRange")->getFloatValue();
    // A saved game of an older build has no path finder node: its searches
    // start afresh.
    if (pathFinder != nullptr && node->hasChild("PathFinder")) {
        pathFinder->loadGame(node);
    }
    attackWarnRange = savedAttackWarnRange;
}

}}  // namespace Zorvan::Game
