// The unit's frame update: fixed-point skill and animation progress, turning
// and tilt, the switch of skills and the energy charge of a cycle.

#include <cmath>
#include <cstdio>

#include "facilities/game_constants.h"
#include "graphics/particle_math.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/progress_bound_skill_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/surface_cell.h"

using Shared::Graphics::truncateDecimal;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

const int64_t updateFps = GameConstants::updateFps;
// Takes the place of progressCycle as the distance factor for a diagonal step. Progress grows in
// proportion to this factor.
const int64_t diagonalMoveFactor = 71000;
const float degreesPerRadian = 360.0f / 6.283185f;

// Cuts to two decimals toward zero instead of rounding: 1.239 becomes 123 and then 1.23, and
// -1.239 becomes -1.23.
float trunc2(float value) {
    const float scaled = value * 100.0f;
    return static_cast<float>(static_cast<double>(static_cast<int64_t>(scaled)) / 100.0);
}

// These are the skill classes whose animation may follow hit points or production instead of time.
// isAnimProgressBound still asks the skill itself.
bool isProgressBoundClass(SkillClass skillClass) {
    return skillClass == scBeBuilt || skillClass == scProduce || skillClass == scUpgrade || skillClass == scMorph;
}

// Moves by at most one unit per call and lands exactly on the target: from 10 toward 12.5 it gives
// 11, 12 and then 12.5, with no swinging around the goal.
float stepToward(float current, float target) {
    if (current < target) return current + 1.0f < target ? current + 1.0f : target;
    if (current > target) return current - 1.0f > target ? current - 1.0f : target;
    return current;
}

}  // namespace

// Integer arithmetic throughout, with the division last so that little is lost. With fps 40, speed
// 100 and both factors 100000, the product 10^12 over 4 * 10^8 adds 2500.
int64_t Unit::getUpdatedProgress(int64_t currentProgress, int64_t fps, int64_t speed, int64_t diagonalFactor,
                                 int64_t heightFactor) {
    const int64_t denominator = fps * 10000000;
    int64_t increase = denominator != 0 ? speed * diagonalFactor * heightFactor / denominator : 0;
    // A positive speed must always make headway. With fps 40, speed 1 and both factors 10000, 10^8
    // over 4 * 10^8 truncates to 0, so 1 is added instead and the skill cannot stall forever.
    if (speed > 0 && diagonalFactor > 0 && heightFactor > 0 && increase == 0) {
        increase = 1;
    }
    return currentProgress + increase;
}

int64_t Unit::getDiagonalFactor() const {
    if (currSkill != nullptr && currSkill->getClass() == scMove) {
        const int dx = pos.x - lastPos.x;
        const int dy = pos.y - lastPos.y;
        // One step in x plus one in y sums to 2, which marks a diagonal move. A straight step sums
        // to 1 and gets the plain factor, as does every skill other than moving.
        if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) == 2) {
            return diagonalMoveFactor;
        }
    }
    return progressCycle;
}

// Only a moving unit consults the map; for other skills the multiplier comes back unchanged. Both
// the unit's cell and the target cell must exist while it moves, otherwise this throws.
int64_t Unit::getHeightFactor(int64_t multiplier) const {
    if (currSkill == nullptr || currSkill->getClass() != scMove) {
        return multiplier;
    }
    const Cell *unitCell = map->getCell(pos, false);
    if (unitCell == nullptr) {
        throw talvor_runtime_error("unitCell == NULL");
    }
    const Cell *targetCell = map->getCell(targetPos, false);
    if (targetCell == nullptr) {
        throw talvor_runtime_error("targetCell == NULL");
    }
    // Heights are cut to two decimals before they enter the calculation, so digits beyond that
    // have no influence on progress.
    const float h1 = trunc2(truncateDecimal(unitCell->getHeight()));
    const float h2 = trunc2(truncateDecimal(targetCell->getHeight()));
    const float m = static_cast<float>(multiplier);
    const int64_t difference = static_cast<int64_t>(h1 * m - h2 * m);
    int64_t factor = multiplier + difference / (5 * multiplier);
    if (factor < multiplier / 5) factor = multiplier / 5;
    if (factor > 5 * multiplier) factor = 5 * multiplier;
    return factor;
}

// Works out what progress would be after the next update without storing it. The speed rule and
// both factors have to stay in step with update(), or needToUpdate would predict a different frame
// than the one in which the cycle really ends.
int64_t Unit::getUpdateProgress() const {
    // update() resets or caps progress at progressCycle, so a larger value here means that
    // something else has broken that rule.
    if (progress > progressCycle) {
        char text[512];
        std::snprintf(text, sizeof(text), "In [%s::%s Line: %d] ERROR: progress > %lld, progress = [%lld]\n", __FILE__,
                      __FUNCTION__, __LINE__, static_cast<long long>(progressCycle), static_cast<long long>(progress));
        throw talvor_runtime_error(text);
    }
    if (currSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    if (currSkill->getClass() == scDie) {
        return progress;
    }
    int64_t speed = currSkill->getTotalSpeed(&totalUpgrade);
    // After a change of active command that came at least switchSpacingFrames after the previous
    // one, switchSpeed replaces the skill's own speed until the flag is cleared. update() applies
    // the same test.
    if (changedActiveCommand && changedActiveCommandFrame - lastChangedActiveCommandFrame >= switchSpacingFrames) {
        speed = switchSpeed;
    }
    return getUpdatedProgress(progress, updateFps, speed, getDiagonalFactor(), getHeightFactor(progressCycle));
}

bool Unit::needToUpdate() const {
    // A dying unit never asks for an update here. The test comes first, so its progress is not
    // computed at all.
    if (currSkill != nullptr && currSkill->getClass() == scDie) {
        return false;
    }
    return getUpdateProgress() >= progressCycle;
}

bool Unit::isAnimProgressBound() const {
    if (currSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    if (!isProgressBoundClass(currSkill->getClass())) {
        return false;
    }
    // The class alone is not enough: the skill must also derive from ProgressBoundSkillType and
    // have the binding turned on. Otherwise its animation runs on time.
    const ProgressBoundSkillType *bound = dynamic_cast<const ProgressBoundSkillType *>(currSkill);
    return bound != nullptr && bound->getAnimProgressBound();
}

// Advances the animation in one of two ways. A bound animation chases the share of the cycle given
// by hit points or production, while any other runs at the skill's animation speed.
void Unit::advanceAnimation(int64_t heightFactor) {
    if (isAnimProgressBound()) {
        float ratio = 0.0f;
        if (currSkill->getClass() == scBeBuilt) {
            ratio = getHpRatio();
        } else {
            ratio = getProductionRatio();
        }
        const float target = static_cast<float>(progressCycle) * ratio;
        const float current = static_cast<float>(animProgress);
        // The gap closes by 1/updateFps of itself per call and by at least 1, so it slows as it
        // gets near. The animation never runs backwards: if the ratio drops, it waits where it is.
        if (target > current) {
            int64_t increase = static_cast<int64_t>((target - current) / static_cast<float>(updateFps));
            if (increase == 0) {
                increase = 1;
            }
            animProgress += increase;
        }
        return;
    }
    int64_t animSpeed = currSkill->getAnimSpeed();
    if (currSkill->getClass() == scAttack) {
        animSpeed += totalUpgrade.getAttackSpeed(currSkill);
    }
    int64_t increase = heightFactor * animSpeed / (updateFps * 100);
    // The minimum step of 1 depends on the skill's own animation speed, not on the sum with the
    // attack upgrade, so a skill with speed 0 is not nudged forward.
    if (increase == 0 && currSkill->getAnimSpeed() > 0 && heightFactor > 0) {
        increase = 1;
    }
    animProgress += increase;
}

// Turns from lastRotation to targetRotation over the first half of the cycle and leaves rotation
// alone in the second half. Stopped units, and types without a move skill, keep their facing.
void Unit::turn() {
    if (currSkill->getClass() == scStop || !type->hasSkillClass(scMove)) {
        return;
    }
    const float fraction = truncateDecimal(static_cast<float>(progress) / static_cast<float>(progressCycle));
    if (fraction >= 0.5f) {
        return;
    }
    const float last = lastRotation;
    const float target = targetRotation;
    float delta;
    // Picks the shorter way round. From 350 to 10 the plain difference is 340, so delta becomes 10
    // - 350 + 360 = 20. At a quarter of the cycle, rotation is 350 + 0.25 * 20 * 2 = 360.
    if (static_cast<int>(std::fabs(last - target)) < 180) {
        delta = target - last;
    } else if (target > last) {
        delta = target - last - 360.0f;
    } else {
        delta = target - last + 360.0f;
    }
    rotation = last + fraction * delta * 2.0f;
}

// Remembers the last target lookup and repeats it only when the faction, the unit id or the
// faction's unit list generation has changed. A null result is remembered too. The stored pointer
// is trusted while all three match, so the generation must change whenever the list of units does.
const Unit *Unit::frameTarget() {
    const Faction *targetFaction = targetRef.getFaction();
    if (targetFaction == nullptr) {
        return nullptr;
    }
    if (targetFaction != knownTargetFaction || targetRef.getUnitId() != knownTargetId ||
        targetFaction->getUnitListGeneration() != knownTargetGeneration) {
        knownTarget = targetRef.getUnit();
        knownTargetFaction = targetFaction;
        knownTargetId = targetRef.getUnitId();
        knownTargetGeneration = targetFaction->getUnitListGeneration();
    }
    return knownTarget;
}

// Advances the unit by one frame and returns true when a living unit has completed a skill cycle.
// A dying unit always gets false, even at the end of its cycle.
bool Unit::update() {
    if (highlight > 0.0f) {
        // Takes off 2 / updateFps per call, so a highlight of 1 is gone after about updateFps / 2
        // calls.
        highlight -= 1.0f / (static_cast<float>(updateFps) * 0.5f);
    }
    if (currSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    int64_t speed = currSkill->getTotalSpeed(&totalUpgrade);
    const int sight = type->getTotalSight(&totalUpgrade);
    // Cells are explored here only when the sight range changes, for instance after an upgrade.
    if (sight != lastSight) {
        lastSight = sight;
        exploreCells(true);
    }
    if (changedActiveCommand && changedActiveCommandFrame - lastChangedActiveCommandFrame >= switchSpacingFrames) {
        speed = switchSpeed;
    }
    const int64_t diagonalFactor = getDiagonalFactor();
    // Both factors are taken before the target below refreshes targetPos, so a target that has
    // moved affects the height factor from the next call on.
    const int64_t heightFactor = getHeightFactor(progressCycle);
    // The old value has to be saved before advanceAnimation changes it.
    lastAnimProgress = animProgress;
    queueTimedSkillParticles();
    progress = getUpdatedProgress(progress, updateFps, speed, diagonalFactor, heightFactor);
    advanceAnimation(heightFactor);

    const Unit *target = frameTarget();
    if (target != nullptr) {
        targetPos = target->getCellPos();
        // With x as the first argument, 0 degrees points along positive y: an offset of (0, 1)
        // gives 0 and (1, 0) gives 90.
        targetRotation = Shared::Util::streflopAtan2f(static_cast<float>(targetPos.x - pos.x),
                                                      static_cast<float>(targetPos.y - pos.y)) *
                         degreesPerRadian;
        targetVec = target->getCurrVectorAsTarget();
    }
    turn();

    if (type->getProperty(pRotatedClimb)) {
        // The slope is read only while the unit is changing cells. Once it stands still, the last
        // tilt targets stay, and the two steps below keep easing toward them.
        if (pos != lastPos) {
            const Shared::Graphics::Vec3f normal = map->getSurfaceCell(Map::toSurfCoords(pos))->getNormal();
            const float rz = Shared::Util::streflopAtan2f(std::fabs(normal.x), std::fabs(normal.y)) * degreesPerRadian;
            // The angle is computed from absolute values and gets its sign from the normal. With x
            // and y both 0.5, rz is 45 and the target becomes -45, while equal z and y give +45 on
            // the other axis.
            targetRotationZ = (normal.x >= 0.0f) == (normal.y >= 0.0f) ? -rz : rz;
            const float rx = Shared::Util::streflopAtan2f(std::fabs(normal.z), std::fabs(normal.y)) * degreesPerRadian;
            targetRotationX = (normal.z >= 0.0f) == (normal.y >= 0.0f) ? rx : -rx;
        }
        rotationZ = stepToward(rotationZ, targetRotationZ);
        rotationX = stepToward(rotationX, targetRotationX);
    } else {
        rotationZ = 0.0f;
        rotationX = 0.0f;
    }
    moveParticlesWithUnit();

    const bool dying = currSkill->getClass() == scDie;
    // The animation wraps on its own schedule, independent of the skill's progress. A dying unit
    // is held at the end so that its death animation does not start over.
    if (animProgress > progressCycle) {
        if (currSkill->canCycleNextRandomAnimation(&animationRandomCycleCount)) {
            lastModelIndexForCurrSkillType = -1;
        }
        animProgress = dying ? progressCycle : 0;
    }
    if (progress >= progressCycle) {
        // The finished turn becomes the starting point for the next cycle's turn().
        lastRotation = targetRotation;
        if (!dying) {
            // Progress restarts at 0, and any overshoot past the cycle is dropped rather than
            // carried over.
            progress = 0;
            refreshAttackBoosts();
            changedActiveCommand = false;
            return true;
        }
        // The cap keeps getUpdateProgress from throwing and brings every later update back here.
        // deadCount therefore grows by one per update until it reaches deadLimit and the unit is
        // marked for removal.
        progress = progressCycle;
        ++deadCount;
        // The path finder's digests read the dead count from the map.
        map->refreshOccupantStates(this);
        if (deadCount >= deadLimit) {
            toBeUndertaken = true;
        }
    }
    refreshAttackBoosts();
    return false;
}

void Unit::setCurrSkill(SkillClass skillClass) {
    if (type == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "type == NULL"));
    }
    // If the type has no skill of this class and the lookup yields null, the other overload
    // throws.
    setCurrSkill(type->getFirstSkillTypeOfClass(skillClass));
}

void Unit::setCurrSkill(const SkillType *skill) {
    if (skill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    if (currSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "this->currSkill == NULL"));
    }
    // The moving list is changed only when the unit enters or leaves the move class, which needs
    // the old skill, so this must run before currSkill is replaced.
    if (currSkill->getClass() == scMove && skill->getClass() != scMove) {
        faction->removeUnitFromMovingList(id);
    } else if (currSkill->getClass() != scMove && skill->getClass() == scMove) {
        faction->addUnitToMovingList(id);
    }
    changedActiveCommand = false;
    // Skills are compared by class and name here, not by pointer. Setting an equal skill again
    // lets its animation and particles run on.
    if (currSkill->getClass() != skill->getClass() || currSkill->getName() != skill->getName()) {
        animProgress = 0;
        lastAnimProgress = 0;
        endSkillParticles();
        World *world = getWorld();
        if (world != nullptr) {
            const Command *command = getCurrCommand();
            const CommandType *commandType = command != nullptr ? command->getCommandType() : nullptr;
            if (commandType != nullptr && commandType->getFogOfWarSkillType() != nullptr &&
                commandType->hasFogOfWarSkillAttachment(skill->getName())) {
                // The current command decides whether the new skill gets a fog of war entry.
                // Without a match, any earlier entry for this unit is taken out.
                world->addFogOfWarSkillUnit(this, commandType->getFogOfWarSkillType());
            } else {
                world->removeFogOfWarSkillUnit(this);
            }
        }
    }
    if (unitParticleSystems.empty()) {
        startSkillParticles(skill->getUnitParticleSystemTypes(), true);
    }
    progress2 = 0;
    if (skill != currSkill) {
        lastModelIndexForCurrSkillType = -1;
        animationRandomCycleCount = 0;
    }
    // The faction is told while currSkill still holds the old skill, so both can be compared. The
    // event below comes after the assignment, so its listeners find the new one.
    faction->updateUnitBeingBuiltState(this, skill);
    const bool changed = skill != currSkill;
    currSkill = skill;
    if (changed) {
        raiseEvent(uteSkillChanged);
    }
}

// Returns true when the unit cannot pay for its current skill, and ep then stays as it was. False
// means the cost has been charged.
bool Unit::computeEp() {
    if (currSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    // The subtraction is done in 64 bits so that a large negative cost cannot overflow.
    const int64_t remaining = static_cast<int64_t>(ep) - currSkill->getEpCost();
    if (remaining < 0) {
        return true;
    }
    ep = static_cast<int>(remaining);
    if (currSkill->getEpCost() != 0) {
        raiseEvent(uteEpChanged);
    }
    checkType(__FUNCTION__, __LINE__);
    const int maximum = type->getTotalMaxEp(&totalUpgrade);
    // A negative cost gives energy back, which can exceed the maximum: 50 with a cost of -20 gives
    // 70, cut to 60 if that is the limit. The change event is then raised a second time.
    if (ep > maximum) {
        ep = maximum;
        raiseEvent(uteEpChanged);
    }
    return false;
}

// Drops the chosen animation when the hit points have left its range, and returns true if it did.
// With a range of 0 to 50, a unit at 70 loses its choice, while one at exactly 50 keeps it. A
// range of 0 to 0 means no limit.
bool Unit::checkAnimationForNewHp() {
    if (currSkill == nullptr || currSkill->getAnimationCount() <= 1 || lastModelIndexForCurrSkillType < 0) {
        return false;
    }
    const AnimationAttributes attributes = currSkill->getAnimationAttribute(lastModelIndexForCurrSkillType);
    if ((attributes.minHp == 0 && attributes.maxHp == 0) || (hp >= attributes.minHp && hp <= attributes.maxHp)) {
        return false;
    }
    lastModelIndexForCurrSkillType = -1;
    animationRandomCycleCount = 0;
    return true;
}

}}  // namespace Zorvan::Game
