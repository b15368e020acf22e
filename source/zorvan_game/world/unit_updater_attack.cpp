// The unit updater's combat: attack and hold-position orders, projectiles,
// hits with splash, the damage formula, the kill's bookkeeping with loot,
// and the units attacks and deaths bring forth.

#include <cstdarg>
#include <algorithm>
#include <climits>
#include <memory>
#include <cstdio>
#include <string>

#include "ai/path_finder.h"
#include "platform/common/file_utils.h"
#include "game/game.h"
#include "game/stats.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_math.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/particle_system_type_splash.h"
#include "graphics/projectile_particle_system.h"
#include "graphics/splash_particle_system.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/attack_command_type.h"
#include "types/attack_skill_type.h"
#include "types/attack_stopped_command_type.h"
#include "types/faction_type.h"
#include "types/lootable_resource.h"
#include "types/move_skill_type.h"
#include "types/stop_skill_type.h"
#include "types/projectile_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/formatted_text.h"
#include "util/streflop_math.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/circular_cell_iterator.h"
#include "world/map.h"
#include "world/particle_damager.h"
#include "world/unit_updater.h"
#include "world/unit_updater_steps.h"
#include "world/world.h"

using Shared::Graphics::truncateDecimal;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace UnitUpdaterSteps {

bool synchLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled; }

// The text is fully formatted before the unit is called, so the argument list is closed again
// whatever writeSynchLog does. File and line are those of the caller, passed in, not this
// function's own.
void synchLog(Unit *unit, const char *file, int line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Shared::Util::formatTextV(format, args);
    va_end(args);
    unit->writeSynchLog(file, line, text.c_str());
}

// Either flag is enough, and without a game instance the answer is false. Callers ask this before
// they build a record's text, so matches without synch records do not pay for the strings.
bool keepsSynchRecords() {
    const Game *game = Game::getInstance();
    return game != nullptr &&
           (game->isFlagType1Set(Game::flagSynchCheck) || game->isFlagType1Set(Game::flagSynchMonitor));
}

// The class of the command type decides which cast is made. A null type or any other class gives
// null, so a caller can pass any command type and take null as "this order has no attack skill".
const AttackSkillType *attackSkillOf(const CommandType *commandType) {
    if (commandType == nullptr) {
        return nullptr;
    }
    if (commandType->getClass() == ccAttack) {
        return static_cast<const AttackCommandType *>(commandType)->getAttackSkillType();
    }
    if (commandType->getClass() == ccAttackStopped) {
        return static_cast<const AttackStoppedCommandType *>(commandType)->getAttackSkillType();
    }
    return nullptr;
}

// The error is built and returned, not thrown, so the throw stays with the caller. A null error
// stands for an exception that had no std::exception to ask. Then the location becomes part of the
// message, while otherwise the location goes to the log alone and the returned error carries just
// what().
talvor_runtime_error stepError(const char *file, const char *function, int line, const std::exception *error) {
    const std::string fileName = Shared::PlatformCommon::extractFileNameFromPath(file);
    if (error == nullptr) {
        char text[8096];
        std::snprintf(text, sizeof(text), "In [%s::%s %d] UNKNOWN error\n", fileName.c_str(), function, line);
        SystemFlags::handleDebug(SystemFlags::debugError, "%s", text);
        return talvor_runtime_error(text);
    }
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", fileName.c_str(),
                             function, line, error->what());
    return talvor_runtime_error(error->what());
}

}  // namespace UnitUpdaterSteps

namespace {

// Values past the int range stop at its ends instead of wrapping around: 3000000000 becomes
// 2147483647, so a huge gain cannot turn into a loss.
int clampToInt(int64_t value) { return static_cast<int>(Shared::Util::clampInt64(value, INT_MIN, INT_MAX)); }

// A change of nothing is left out: every change also caps the amount to the
// faction's stores, which would let a loot entry take more than was held.
void changeResource(Faction *faction, const ResourceType *resourceType, int64_t delta) {
    if (delta != 0) {
        faction->incResourceAmount(resourceType, clampToInt(delta));
    }
}

}  // namespace

// ---- Attack and hold position ----

void UnitUpdater::updateAttack(Unit *unit, int frameIndex) {
    // When hooked returns true the built-in step is left out for this unit and pass.
    if (hooked(stepAttack, unit, frameIndex)) {
        return;
    }
    try {
        attackStep(unit, frameIndex);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Loc [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        // The new error keeps the text of the caught one but not its type; the place it passed
        // through is found only in the log entry above. Exceptions that do not derive from
        // std::exception go by uncaught.
        throw talvor_runtime_error(error.what());
    }
}

void UnitUpdater::attackStep(Unit *unit, int frameIndex) {
    // A negative frame index marks the pass that may change the unit. With any other index this
    // step still runs the range checks and the path search, but each change of skill, target or
    // order below is held behind this flag.
    const bool mainThread = frameIndex < 0;
    Command *command = unit->getCurrCommand();
    if (command == nullptr || command->getCommandType() == nullptr) {
        return;
    }
    // The cast is unchecked, so this step may run only for a unit whose current order is an attack
    // order.
    const AttackCommandType *act = static_cast<const AttackCommandType *>(command->getCommandType());
    const AttackSkillType *ast = act->getAttackSkillType();
    const Unit *commandTarget = command->getUnit();
    // An order on a bare position has no target unit and is treated like one whose target died: it
    // gives way as soon as a second order is queued. With a single order the step goes on, and the
    // unit keeps looking for enemies on its way.
    if (!(commandTarget != nullptr && commandTarget->isAlive()) && unit->getCommandSize() >= 2) {
        // The target is gone and other orders wait.
        if (mainThread) {
            unit->finishCommand();
        }
        return;
    }
    Unit *enemy = nullptr;
    // Range is tested before any path search, so a unit that can already strike does not move
    // closer. The range includes the unit's upgrades, and enemy is filled in by the call.
    if (unitOnRange(unit, ast->getTotalAttackRange(unit->getTotalUpgrade()), &enemy, ast, !mainThread)) {
        if (mainThread) {
            // With too few energy points the unit stands still but keeps its order, so a later
            // step tries the attack again once the energy suffices.
            if (unit->getEp() < ast->getEpCost()) {
                unit->setCurrSkill(scStop);
            } else {
                unit->setCurrSkill(ast);
                unit->setTarget(enemy);
            }
        }
        return;
    }
    // The order's own cell is the fallback. A target unit takes precedence and is followed,
    // because its centre is read anew each step. Without a target unit, an enemy within sight, a
    // range measured apart from attack range, draws the unit off its way.
    Vec2i destination = command->getPos();
    if (commandTarget != nullptr) {
        destination = commandTarget->getCenteredPos();
    } else if (unitOnRange(unit, unit->getType()->getTotalSight(unit->getTotalUpgrade()), &enemy, ast,
                           !mainThread)) {
        destination = enemy->getPos();
    }
    checkPathFinderType();
    // The search runs in both passes with the frame index handed on; its result is acted on only
    // in the pass with the negative index.
    const TravelState state = pathFinder->findPath(unit, destination, nullptr, frameIndex);
    if (!mainThread) {
        return;
    }
    // A blocked state alone does not end the order: the path must report itself blocked too, and
    // until then the unit tries again at the next step. Any state other than moving or blocked,
    // such as arrival with nobody in range, ends it.
    if (state == tsMoving) {
        unit->setCurrSkill(act->getMoveSkillType());
    } else if (state != tsBlocked || unit->getPath()->isBlocked()) {
        unit->finishCommand();
    }
}

void UnitUpdater::updateAttackStopped(Unit *unit, int frameIndex) {
    runGuarded(stepAttackStopped, unit, frameIndex, &UnitUpdater::attackStoppedStep);
}

void UnitUpdater::attackStoppedStep(Unit *unit, int frameIndex) {
    // A null command means there is nothing to do in this pass, and the step ends without touching
    // the unit.
    const Command *command = commandOfHoldingStep(unit, frameIndex);
    if (command == nullptr) {
        return;
    }
    if (unit->getCommandSize() > 1) {
        // Holding gives way to the next order.
        unit->finishCommand();
        return;
    }
    const AttackStoppedCommandType *asct = static_cast<const AttackStoppedCommandType *>(command->getCommandType());
    const AttackSkillType *ast = asct->getAttackSkillType();
    // The second half of the pair counts only when the first is true, so both are read together.
    // If this search yields no enemy, unitOnRange looks once more over the same upgraded attack
    // range before the unit gives up.
    std::pair<bool, Unit *> found(false, nullptr);
    float distance = -1.0f;
    findEnemyInAttackRange(found, unit, ast, &distance);
    Unit *enemy = found.first ? found.second : nullptr;
    if (enemy == nullptr && !unitOnRange(unit, ast->getTotalAttackRange(unit->getTotalUpgrade()), &enemy, ast,
                                         false)) {
        // With no enemy the unit takes the stop skill of its own hold order, and the order stays
        // current, so the search is repeated at later steps. No path is ever sought here: a
        // holding unit does not move.
        unit->setCurrSkill(asct->getStopSkillType());
        return;
    }
    unit->setCurrSkill(ast);
    unit->setTarget(enemy);
}

// ---- Projectiles ----

namespace {

// Position and visibility are set before the manager receives the splash, so it is never managed
// half prepared. The pointer is returned because a projectile's flight must be linked to it. The
// const_cast lets create be called on a type that the skill hands out as const.
Shared::Graphics::SplashParticleSystem *startSplash(Shared::Graphics::ParticleManager *particleManager,
                                                    const ParticleSystemTypeSplash *splashType,
                                                    const Shared::Graphics::Vec3f &pos, bool visible) {
    Shared::Graphics::SplashParticleSystem *splash = const_cast<ParticleSystemTypeSplash *>(splashType)->create(nullptr);
    splash->setPos(pos);
    splash->setVisible(visible);
    particleManager->manage(splash);
    return splash;
}

}  // namespace

void UnitUpdater::startAttackParticleSystem(Unit *unit, float lower, float upper) {
    // The unit must still be in its attack skill when the particles start. A skill that was
    // changed in between is an error here, not a shot quietly dropped.
    const AttackSkillType *ast = dynamic_cast<const AttackSkillType *>(unit->getCurrSkill());
    if (ast == nullptr) {
        throw talvor_runtime_error("Start attack particle ast == NULL!");
    }
    // One shown end is enough to show the whole shot, so an arrow out of the dark is seen by its
    // victim's side. The flag goes only to the particle systems; hits below do not depend on it,
    // since what the local team sees differs from peer to peer.
    const bool visible = isShownToLocalTeam(unit->getPos()) || isShownToLocalTeam(unit->getTargetPos());
    const Shared::Graphics::Vec3f start = unit->getCurrMidHeightVector();
    const Shared::Graphics::Vec3f end = unit->getTargetVec();
    const ParticleSystemTypeSplash *splashType = ast->getSplashParticleType();
    // Without projectiles the time window is not looked at: each call lands one full hit of 100
    // percent straight away. The caller must therefore make the call once per attack for such
    // skills.
    if (ast->getProjectileTypes().empty()) {
        if (UnitUpdaterSteps::keepsSynchRecords()) {
            unit->addNetworkCRCDecHp("Unit hitting [startAttackParticleSystem] no proj");
        }
        hit(unit, ast, unit->getTargetPos(), unit->getTargetField(), 100);
        if (splashType != nullptr) {
            startSplash(getParticleManager(), splashType, end, visible);
        }
        return;
    }
    for (const ProjectileType *projectile : ast->getProjectileTypes()) {
        const float t = projectile->getAttackStartTime();
        // The window includes its lower end and leaves out its upper end. A projectile due at 0.5
        // is passed over in the window 0.4 to 0.5 and launched in 0.5 to 0.6, so windows that
        // follow on from each other launch it exactly once.
        if (!(lower <= t && t < upper)) {
            continue;
        }
        const ParticleSystemTypeProjectile *flightType = projectile->getProjectileParticleSystemType();
        if (flightType == nullptr) {
            // Nothing to fly: the projectile lands at once.
            hit(unit, ast, unit->getTargetPos(), unit->getTargetField(), projectile->getDamagePercentage());
            continue;
        }
        // The owner is left unset: a unit that is removed before its
        // projectile lands must not be told of it; the damager checks the
        // attacker through its reference instead.
        Shared::Graphics::ProjectileParticleSystem *flight =
            const_cast<ParticleSystemTypeProjectile *>(flightType)->create(nullptr);
        // Path, observer and visibility are all in place before the manager takes the flight over,
        // so it cannot be run without knowing where to land or whom to tell.
        flight->setPath(start, end);
        // The target cell and field are handed over as they are at launch. The unit may pick
        // another target while the projectile is in the air without redirecting this shot.
        flight->setObserver(new ParticleDamager(unit, ast, projectile, this, gameCamera, unit->getTargetPos(),
                                                unit->getTargetField()));
        flight->setVisible(visible);
        getParticleManager()->manage(flight);
        if (splashType != nullptr) {
            // Managed like the flight, it waits hidden until the flight lands.
            flight->link(startSplash(getParticleManager(), splashType, end, visible));
        }
    }
}

// ---- Hits and damage ----

void UnitUpdater::hit(Unit *attacker, const AttackSkillType *ast, const Vec2i &targetPos, int targetField,
                      int damagePercentage) {
    if (ast->getSplash()) {
        splashHit(attacker, ast, targetPos, targetField, damagePercentage);
        return;
    }
    // A hit is aimed at a cell, not at a unit: the victim is whoever occupies the field there at
    // the moment of impact. If the target has walked off, the blow falls on its successor or on
    // nobody, in which case nothing happens. Distance 0 below gives the full strength.
    Unit *attacked = map->getCell(targetPos)->getUnit(targetField);
    if (UnitUpdaterSteps::keepsSynchRecords()) {
        attacker->addNetworkCRCDecHp("Unit hitting [UnitUpdater::hit 2] attacked = " +
                                     std::to_string(attacked != nullptr ? attacked->getId() : -1));
    }
    if (attacked != nullptr) {
        damage(attacker, ast, attacked, 0.0f, damagePercentage);
    }
}

void UnitUpdater::splashHit(Unit *attacker, const AttackSkillType *ast, const Vec2i &targetPos, int targetField,
                            int damagePercentage) {
    if (UnitUpdaterSteps::keepsSynchRecords()) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "Unit hitting [UnitUpdater::hit] hasSplash = %d radius = %d damageall = %d",
                      ast->getSplash() ? 1 : 0, ast->getSplashRadius(), ast->getSplashDamageAll() ? 1 : 0);
        attacker->addNetworkCRCDecHp(text);
    }
    // The field is checked before the first cell is visited, so an invalid one stops the hit
    // before anybody has been damaged.
    if (targetField != fLand && targetField != fAir) {
        throw talvor_runtime_error("Invalid field value" + std::to_string(targetField));
    }
    CircularCellIterator cells(map, targetPos, ast->getSplashRadius());
    // The loop goes by cells, not by units. A unit that is found in several cells of the circle is
    // damaged once for each of them, with the distance of that cell.
    while (cells.next()) {
        const Vec2i pos = cells.getPos();
        Unit *attacked = map->getCell(pos)->getUnit(targetField);
        if (attacked == nullptr) {
            continue;
        }
        // Allies are spared around the impact but not in the target cell itself, unless the skill
        // damages all.
        if (!ast->getSplashDamageAll() && attacker->isAlly(attacked) && pos != targetPos) {
            continue;
        }
        // The victim's id is stored before the script event is raised, so a handler that asks the
        // attacker for it gets this victim and not the one before.
        attacker->setLastAttackedUnitId(attacked->getId());
        if (scriptManager != nullptr) {
            scriptManager->onUnitAttacking(attacker);
        }
        // The differences are widened to 64 bits so that their squares cannot overflow. For a
        // target at (10, 10) and a cell at (13, 14) they are 3 and 4, the sum of squares is 25 and
        // the distance 5, so damage divides the strength by 6.
        const int64_t dx = pos.x - targetPos.x;
        const int64_t dy = pos.y - targetPos.y;
        const float distance = truncateDecimal(Shared::Util::streflopSqrtf(static_cast<float>(dx * dx + dy * dy)));
        damage(attacker, ast, attacked, distance, damagePercentage);
    }
}

void UnitUpdater::damage(Unit *attacker, const AttackSkillType *ast, Unit *attacked, float distance,
                         int damagePercentage) {
    if (attacker == nullptr) {
        throw talvor_runtime_error("attacker == NULL");
    }
    if (ast == nullptr) {
        throw talvor_runtime_error("ast == NULL");
    }
    if (attacked == nullptr) {
        throw talvor_runtime_error("attacked == NULL");
    }
    // Strength and armor are both kept at zero or above, so a malus can neither make a blow heal
    // nor make armor add to the damage.
    const int strength = std::max(0, ast->getTotalAttackStrength(attacker->getTotalUpgrade()));
    const int variation = ast->getAttackVar();
    const int armor = std::max(0, attacked->getType()->getTotalArmor(attacked->getTotalUpgrade()));
    const TechTree *techTree = attacker->getFaction()->getTechTree();
    const float multiplier = truncateDecimal(static_cast<float>(
        techTree->getDamageMultiplier(ast->getAttackType(), attacked->getType()->getArmorType())));
    // One number is drawn per call from the attacker's own generator, even when the variation is
    // 0. Adding, dropping or reordering draws changes all later results of this unit, and peers
    // that did so differently would drift apart.
    const int draw = attacker->getRandom()->randRange(-variation, variation);
    attacked->setLastAttackerUnitId(attacker->getId());

    // The sum of draw and strength is taken in 64 bits: boosts and upgrades
    // may bring the strength near the int limit on every peer alike.
    const float base = static_cast<float>(static_cast<int64_t>(draw) + strength);
    // Distance thins the strength first, armor comes off the rest, and the multiplier scales what
    // is left. Strength 100, draw 5, distance 1, armor 10 and multiplier 1.5 give (105 / 2 - 10) *
    // 1.5 = 63.75. A projectile of 50 percent makes that 31.875, which lands as 31.
    float x = (base / (distance + 1.0f) - static_cast<float>(armor)) * multiplier;
    x = truncateDecimal(x);
    x = x * static_cast<float>(damagePercentage) / 100.0f;
    // Cut toward zero, at least 1, and never past the int range.
    const float bounded = std::max(1.0f, x);
    // 2147483520 is the largest float below 2 to the power of 31. The next float is that power
    // itself, which an int cannot hold, and casting it would be undefined.
    const int damageValue = bounded >= 2147483520.0f ? INT_MAX : static_cast<int>(bounded);
    if (UnitUpdaterSteps::keepsSynchRecords()) {
        attacker->addNetworkCRCDecHp("Unit hitting [UnitUpdater::damage] damageVal = " + std::to_string(damageValue));
    }

    // Only the hit for which decHp returns true is booked as the kill. Otherwise the script hears
    // of the attack only if the victim still lives, so a unit that was dead already raises neither
    // a second kill nor an attack event.
    if (attacked->decHp(damageValue)) {
        recordKill(attacker, attacked);
    } else if (attacked->isAlive() && scriptManager != nullptr) {
        scriptManager->onUnitAttacked(attacked);
    }
}

void UnitUpdater::recordKill(Unit *attacker, Unit *attacked) {
    const UnitType *attackedType = attacked->getType();
    // Teams decide what counts as an enemy kill, whereas factions decide about loot below. Killing
    // an ally's unit is therefore no enemy kill but still moves loot, and killing a unit of the
    // own faction moves none.
    const bool enemyKill = attacker->getFaction()->getTeam() != attacked->getFaction()->getTeam();
    if (world != nullptr) {
        world->getStats()->addKill(attacker->getFactionIndex(), enemyKill, attackedType->getCountUnitKillInStats());
    }
    // This switch is separate from the one for the statistics: a kill may show up in one count and
    // not in the other.
    if (attackedType->getCountKillForUnitUpgrade()) {
        attacker->incKills(attacked->getFaction()->getTeam());
    }
    if (attacker->getFaction() != attacked->getFaction()) {
        moveLoot(attacker, attacked);
    }
    checkPathFinderType();
    // Cause, death statistics and the script's death event.
    attacked->recordDeath(Unit::causeAttack);
}

void UnitUpdater::moveLoot(const Unit *attacker, const Unit *attacked) const {
    Faction *winner = attacker->getFaction();
    Faction *loser = attacked->getFaction();
    const UnitType *type = attacked->getType();
    for (int i = 0; i < type->getLootableResourceCount(); ++i) {
        const LootableResource *loot = type->getLootableResource(i);
        // A loser that has no entry for the resource counts as holding 0, so its percentage shares
        // come out as 0. The stock is read anew for each loot entry, so a second entry for the
        // same resource works on what the first one left.
        const Resource *held = loser->getResource(loot->getResourceType(), true);
        const int64_t stock = held != nullptr ? held->getAmount() : 0;
        // 64-bit products and sums, clamped: percents and values of any size
        // give the same amounts on every peer.
        int64_t lossShare = stock * loot->getLossFactionPercent() / 100;
        int64_t lossValue = loot->getLossValue();
        int64_t gainShare = stock * loot->getAmountFactionPercent() / 100;
        int64_t gainValue = loot->getAmountValue();
        // Unless the entry allows going negative, each amount is held to the stock: with 30 in
        // store, a loss value of 50 becomes 30.
        if (!loot->isNegativeAllowed()) {
            lossShare = std::min(lossShare, stock);
            lossValue = std::min(lossValue, stock);
            gainShare = std::min(gainShare, stock);
            gainValue = std::min(gainValue, stock);
        }
        // Loss and gain are separate settings and need not match. From a stock of 250, a loss of
        // 20 percent plus 10 takes 50 and 10, while a gain of 10 percent plus 5 gives 25 and 5.
        // All four amounts come from the stock as it was before the first change.
        changeResource(loser, loot->getResourceType(), -lossShare);
        changeResource(loser, loot->getResourceType(), -lossValue);
        changeResource(winner, loot->getResourceType(), gainShare);
        changeResource(winner, loot->getResourceType(), gainValue);
    }
}

// ---- Units brought forth ----

bool UnitUpdater::spawnSkipped(Unit *unit, int probability) {
    // Values of 0 or less and of 100 or more mean the spawn goes ahead, and no number is drawn.
    // Between them the draw decides: with 30, draws of 1 to 30 skip the spawn and 31 to 100 let it
    // happen.
    if (probability <= 0 || probability >= 100) {
        return false;
    }
    // Kept as content relies on it: the spawn goes ahead when the draw is
    // above the probability.
    return unit->getRandom()->randRange(1, 100) <= probability;
}

void UnitUpdater::applySpawnHealth(Unit *spawned, Unit *unit, int healthMinPercent, int healthMaxPercent) {
    // A usable range has a minimum of 1 to 99 and a maximum from that minimum up to 100. Anything
    // else leaves the unit at its full health, and no number is drawn.
    if (healthMinPercent < 1 || healthMinPercent > 99 || healthMaxPercent < healthMinPercent ||
        healthMaxPercent > 100) {
        return;
    }
    // The number comes from the generator of the unit that spawns, not from that of the new unit.
    const int64_t percent = unit->getRandom()->randRange(healthMinPercent, healthMaxPercent);
    // What is taken off is the share missing from the drawn percentage: at 200 points and 40
    // percent, 60 * 200 / 100 = 120 go and 80 remain. As the percentage is at least 1 and the
    // division rounds down, a living unit is never brought to zero here.
    spawned->decHp(clampToInt((100 - percent) * spawned->getHp() / 100));
}

void UnitUpdater::spawnAttack(Unit *unit, const std::string &spawnUnitName, int spawnUnitCount,
                              int healthMinPercent, int healthMaxPercent, int probability, bool spawnAtTarget,
                              Vec2i targetPos) {
    if (spawnUnitName.empty() || spawnUnitCount <= 0) {
        return;
    }
    for (int i = 0; i < spawnUnitCount; ++i) {
        // Each unit of the count makes its own draw, so with a probability between 1 and 99
        // anything from none to all of them may appear.
        if (spawnSkipped(unit, probability)) {
            continue;
        }
        // The pair (-10, -10) means that no position was given; the unit's own target is used
        // then. The parameter is a copy, so the first replacement also holds for the remaining
        // turns of the loop.
        if (targetPos == Vec2i(-10, -10)) {
            targetPos = unit->getTargetPos();
        }
        // A null result covers a reached unit limit as well as a lack of room. The loop goes on,
        // since the next try draws again.
        Unit *spawned = spawnUnit(unit, spawnUnitName, spawnAtTarget ? targetPos : unit->getCenteredPos());
        if (spawned == nullptr) {
            continue;
        }
        applySpawnHealth(spawned, unit, healthMinPercent, healthMaxPercent);
        // An attack order that can reach the target's field is preferred. Only without one is the
        // new unit asked what it would do with whatever occupies the target cell, and if that
        // gives nothing either, it stays without an order.
        const CommandType *order = spawned->getType()->getFirstAttackCommand(static_cast<Field>(unit->getTargetField()));
        if (order == nullptr) {
            order = spawned->computeCommandType(targetPos, map->getCell(targetPos)->getUnit(unit->getTargetField()));
        }
        if (order != nullptr) {
            spawned->giveCommand(new Command(order, targetPos));
        }
    }
}

void UnitUpdater::spawnOnDeath(Unit *unit, const std::string &spawnUnitName, int amount, int healthMinPercent,
                               int healthMaxPercent, int probability) {
    if (spawnUnitName.empty() || amount <= 0) {
        return;
    }
    for (int i = 0; i < amount; ++i) {
        if (spawnSkipped(unit, probability)) {
            continue;
        }
        // The units appear around the centre of the dying one and get no order, unlike those of
        // spawnAttack.
        Unit *spawned = spawnUnit(unit, spawnUnitName, unit->getCenteredPos());
        if (spawned != nullptr) {
            applySpawnHealth(spawned, unit, healthMinPercent, healthMaxPercent);
        }
    }
}

Unit *UnitUpdater::spawnUnit(Unit *unit, const std::string &spawnUnitName, Vec2i spawnPos) {
    // The name is looked up among the unit types of the spawning unit's own faction, so a unit can
    // bring forth only what its faction type knows.
    const UnitType *type = unit->getFaction()->getType()->getUnitType(spawnUnitName);
    if (spawnPos == Vec2i(-10, -10)) {
        spawnPos = unit->getCenteredPos();
    }
    // A maximum of 0 means there is no limit. With a maximum of 5, the sixth unit is refused
    // before anything is created.
    if (type->getMaxUnitCount() > 0 && unit->getFaction()->countUnitsOfType(type) >= type->getMaxUnitCount()) {
        return nullptr;
    }
    checkPathFinderType();
    if (world == nullptr) {
        return nullptr;
    }
    // The unique_ptr owns the unit until a place is found. If placeUnit fails, the return below
    // destroys it and the caller gets null.
    std::unique_ptr<Unit> spawned(new Unit(world->getNextUnitId(unit->getFaction()), new UnitPathBasic(),
                                           Vec2i(0, 0), type, unit->getFaction(), map, 0));
    if (!world->placeUnit(spawnPos, 10, spawned.get(), false, false)) {
        return nullptr;
    }
    // Ownership is given up only after the placing succeeded; from here on the unit must not be
    // deleted by this function.
    Unit *placed = spawned.release();
    // The script is told last, so its handler meets a unit that is placed, created and born. The
    // null passed to born says that no command type brought it forth.
    placed->create(false);
    placed->born(nullptr);
    if (scriptManager != nullptr) {
        scriptManager->onUnitCreated(placed);
    }
    return placed;
}

}}  // namespace Zorvan::Game
