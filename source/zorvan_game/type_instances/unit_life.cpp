// A unit's life arithmetic: hit points and their loss, death and removal,
// repair and regeneration, morphing into another type and levels from kills.

#include <algorithm>
#include <climits>
#include <cstdio>

#include "game/game.h"
#include "game/stats.h"
#include "sound/sound_renderer.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_observer.h"
#include "types/command_type.h"
#include "types/level.h"
#include "types/morph_command_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// Adds in 64 bits and pins the result to the int range, so 2147483000 plus 1000 becomes 2147483647
// instead of wrapping to a negative value.
int clampedSum(int64_t a, int64_t b) { return static_cast<int>(Shared::Util::clampInt64(a + b, INT_MIN, INT_MAX)); }

// Air is chosen only for a type that can fly and cannot stand on land. One that can do both, or
// neither, is put on land.
int morphField(const UnitType *unitType) {
    return !unitType->getField(fLand) && unitType->getField(fAir) ? fAir : fLand;
}

}  // namespace

// Shifts the hit points with no cap at the maximum and no death check; decHp is the way to take
// damage that can end the unit. Observers hear of it only if the value really moved.
void Unit::changeHp(int64_t delta) {
    const int oldHp = hp;
    hp = clampedSum(hp, delta);
    if (hp != oldHp) {
        raiseEvent(uteHpChanged);
    }
}

// Returns true only for the call that ends the unit, so the caller can record the death once.
// Later hits find hp at 0 and return false at once.
bool Unit::decHp(int decrementValue) {
    if (synchDiagnostics()) {
        char text[8096];
        std::snprintf(text, sizeof(text), "this->hp = %d, decrementValue = %d", hp, decrementValue);
        networkCRCDecHpList.push_back(text);
    }
    if (hp == 0) {
        return false;
    }
    // Widened before the sign is turned, because the lowest int has no positive counterpart in 32
    // bits. A negative decrement adds hit points.
    hp = clampedSum(hp, -static_cast<int64_t>(decrementValue));
    if (decrementValue != 0) {
        raiseEvent(uteHpChanged);
    }
    checkAnimationForNewHp();
    checkType(__FUNCTION__, __LINE__);
    showDamageParticles();
    if (hp >= 1) {
        return false;
    }
    becomeDead();
    return true;
}

// Brings the unit into the dead state that the rest of the code relies on: not alive and exactly 0
// hit points. Statistics and the death sound belong to recordDeath, the release of cells and
// orders to kill.
void Unit::becomeDead() {
    alive = false;
    faction->updateUnitLivingState(this);
    // The last hit may have gone below zero: 5 points hit by 8 leave -3. The early exit in decHp
    // tests for exactly 0, so the value has to be set here.
    hp = 0;
    raiseEvent(uteHpChanged);
    checkAnimationForNewHp();
    // Comes after alive was cleared, and the forced form starts no new damage effects, so the dead
    // unit keeps none.
    hideDamageParticles(true);
}

void Unit::playDieSound() const {
    const SkillType *dieSkill = type->getFirstSkillTypeOfClass(scDie);
    Shared::Sound::StaticSound *sound = dieSkill != nullptr ? dieSkill->getSound() : nullptr;
    const World *world = getWorld();
    if (sound == nullptr || world == nullptr) {
        return;
    }
    // The sound is played for the watching player's own units, whatever he sees, and for others
    // only when the whole map is shown to him.
    if (getFactionIndex() == world->getThisFactionIndex() || world->isWholeMapShownTo(world->getThisFactionIndex())) {
        SoundRenderer::getInstance().playFx(sound);
    }
}

// Goes with a decHp call that returned true, as in tick. Without a world the statistics are
// skipped, but the script is still told.
void Unit::recordDeath(int cause) {
    causeOfDeath = cause;
    World *world = getWorld();
    if (world != nullptr) {
        world->getStats()->addDeath(getFactionIndex(), type->getCountUnitDeathInStats());
    }
    ScriptManager *scriptManager = faction->getScriptManager();
    if (scriptManager != nullptr) {
        scriptManager->onUnitDied(this);
    }
    playDieSound();
}

void Unit::kill() {
    // This flag and the command type are read first, because the steps below empty the queue and
    // switch to the die skill, after which neither could be asked.
    const bool wasBeingBuilt = isBeingBuilt();
    const Command *front = getCurrCommand();
    const CommandType *commandType = front != nullptr ? front->getCommandType() : nullptr;
    // An unfinished unit gives back its static costs, a finished one only its static consumption.
    // The store is likewise removed only for a finished unit.
    if (wasBeingBuilt) {
        faction->deApplyStaticCosts(type, commandType);
    } else {
        faction->deApplyStaticConsumption(type, commandType);
    }
    clearCommands();
    map->releaseUnitCells(this, pos, true);
    if (!wasBeingBuilt) {
        faction->removeStore(type);
    }
    setCurrSkill(scDie);
    // The index and the size read anew in each round keep the loop valid should an observer change
    // the list while handling the event.
    for (std::size_t i = 0; i < observers.size(); ++i) {
        observers[i]->unitEvent(UnitObserver::eKill, this);
    }
    World *world = getWorld();
    if (world != nullptr) {
        world->getUnitUpdater()->eraseUnitPrecache(this);
    }
}

// Lets go of everything others hold through the unit before it leaves its faction: the boosts it
// gave, the updater's cached data and its fog entry. The faction's own lists come last.
void Unit::undertake() {
    takeBackAllBoostsGiven();
    World *world = getWorld();
    if (world != nullptr) {
        world->getUnitUpdater()->eraseUnitPrecache(this);
        // Out of its faction the unit no longer decides anyone's fog.
        world->removeFogOfWarSkillUnit(this);
    }
    faction->removeExistingUnitId(id);
    faction->removeExistingUnit(this);
    faction->removeUnit(this);
}

// Adds one repair step and returns true once the unit is full. A step is the type's base maximum
// divided by its production time plus one: 500 points and a time of 49 give 10 per call.
bool Unit::repair() {
    checkType(__FUNCTION__, __LINE__);
    // Widened before the addition, so the largest production time does not overflow. Only a time
    // of -1 makes the divisor zero.
    const int64_t divisor = static_cast<int64_t>(type->getProductionTime()) + 1;
    if (divisor == 0) {
        throw talvor_runtime_error("Detected divide by 0 condition: type->getProductionTime() + 1 == 0");
    }
    const int oldHp = hp;
    hp = clampedSum(hp, type->getMaxHp() / divisor);
    const int maximum = type->getTotalMaxHp(&totalUpgrade);
    // The ceiling includes upgrades, while the step does not. Landing exactly on the maximum still
    // returns false; the next step that passes it is cut back and reports completion.
    if (hp > maximum) {
        hp = maximum;
        if (hp != oldHp) {
            raiseEvent(uteHpChanged);
        }
        return true;
    }
    if (hp != oldHp) {
        raiseEvent(uteHpChanged);
    }
    checkAnimationForNewHp();
    hideDamageParticles(false);
    return false;
}

void Unit::tick() {
    if (!alive) {
        return;
    }
    checkType(__FUNCTION__, __LINE__);
    const bool beingBuilt = isBeingBuilt();
    // A unit under construction neither regenerates nor loses hit points here; its damage effects
    // are still brought up to date below.
    if (!beingBuilt) {
        const int regeneration = type->getTotalMaxHpRegeneration(&totalUpgrade);
        if (regeneration >= 0) {
            const int oldHp = hp;
            const int maximum = type->getTotalMaxHp(&totalUpgrade);
            hp = std::min(clampedSum(hp, regeneration), maximum);
            if (hp != oldHp) {
                raiseEvent(uteHpChanged);
            }
            checkAnimationForNewHp();
        } else if (decHp(static_cast<int>(Shared::Util::clampInt64(-static_cast<int64_t>(regeneration), 0, INT_MAX)))) {
            recordDeath(causeNegativeRegeneration);
        }
    }
    hideDamageParticles(false);
    if (beingBuilt) {
        return;
    }
    const int oldEp = ep;
    ep = std::min(clampedSum(ep, type->getTotalMaxEpRegeneration(&totalUpgrade)), type->getTotalMaxEp(&totalUpgrade));
    if (ep != oldEp) {
        raiseEvent(uteEpChanged);
    }
}

// A kill within the unit's own team raises the general count only. Levels are measured in enemy
// kills, so it brings no level nearer.
void Unit::incKills(int teamIndex) {
    kills = clampedSum(kills, 1);
    if (teamIndex != faction->getTeam()) {
        enemyKills = clampedSum(enemyKills, 1);
    }
    checkUnitLevel();
}

// Adds many enemy kills at once with the same levels as adding them singly. With 3 kills so far,
// levels at 5 and 10 and a count of 8, kills 2 and 7 are played and the total ends at 11.
void Unit::incEnemyKills(int count) {
    if (count <= 0) {
        return;
    }
    const int keptKills = kills;
    const int keptEnemyKills = enemyKills;
    // Kill by kill, a level comes at the first kill that reaches its count
    // and after the kill that brought the level before: only those kills are
    // played, each seeing the counters it would have seen.
    int64_t kill = 0;
    for (const Level *next = getNextLevel(); next != nullptr; next = getNextLevel()) {
        // The first term makes each level take a kill of its own: two levels that both ask for 5
        // come at two successive kills, not at the same one.
        kill = std::max<int64_t>(kill + 1, static_cast<int64_t>(next->getKills()) - keptEnemyKills);
        if (kill > count) {
            break;
        }
        kills = clampedSum(keptKills, kill);
        enemyKills = clampedSum(keptEnemyKills, kill);
        const Level *before = level;
        checkUnitLevel();
        // If no level was gained, another round would only ask for the same one again.
        if (level == before) {
            break;
        }
    }
    // Set from the kept values rather than added to, since the loop has already moved both
    // counters part of the way.
    kills = clampedSum(keptKills, count);
    enemyKills = clampedSum(keptEnemyKills, count);
}

// A unit without a level gets the type's first one. At the last level, or with a level the type
// does not list, there is no next.
const Level *Unit::getNextLevel() const {
    checkType(__FUNCTION__, __LINE__);
    if (level == nullptr) {
        return type->getLevelCount() > 0 ? type->getLevel(0) : nullptr;
    }
    for (int i = 0; i + 1 < type->getLevelCount(); ++i) {
        if (type->getLevel(i) == level) {
            return type->getLevel(i + 1);
        }
    }
    return nullptr;
}

// Grants at most one level per call, which is why incEnemyKills calls it repeatedly.
void Unit::checkUnitLevel() {
    const Level *next = getNextLevel();
    if (next == nullptr || enemyKills < next->getKills()) {
        return;
    }
    level = next;
    const int64_t maxHpBefore = totalUpgrade.getMaxHp();
    totalUpgrade.incLevel(type);
    raiseEvent(uteLevelChanged);
    // The unit gains in hit points just what the level added to the maximum: a bonus that rises
    // from 20 to 50 heals 30, so the damage taken so far stays the same.
    changeHp(static_cast<int64_t>(totalUpgrade.getMaxHp()) - maxHpBefore);
    checkAnimationForNewHp();
}

// Stays between 0 and 1 for display, even if the energy stands outside its range. A type without
// energy gives 0, which also avoids the division by zero.
float Unit::getEpRatio() const {
    checkType(__FUNCTION__, __LINE__);
    const int maximum = type->getTotalMaxEp(&totalUpgrade);
    if (maximum <= 0) {
        return 0.0f;
    }
    const float ratio = static_cast<float>(ep) / static_cast<float>(maximum);
    return ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
}

// ---- Morph ----

void Unit::putBackIntoCells(bool threaded) {
    // Occupying moves the unit onto its own position, which would count as
    // a step: the unit did not move, so its step and meeting point stay.
    const Vec2i keptLastPos = lastPos;
    const Vec2i keptMeetingPos = meetingPos;
    map->occupyUnitCells(this, pos, true, threaded);
    lastPos = keptLastPos;
    meetingPos = keptMeetingPos;
}

// Turns the unit into another type in place. Up to the canMorph test a refusal can still be
// undone; after it the old type's effects are withdrawn, the type is switched and the new type's
// effects are applied.
bool Unit::morph(const MorphCommandType *mct, int frameIndex) {
    if (mct == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "mct == NULL"));
    }
    const UnitType *newType = mct->getMorphUnit();
    if (newType == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "morphUnitType == NULL"));
    }
    // Every source of a received boost must be found before anything
    // changes, so that a failure leaves the unit as it was. A loaded effect
    // without its giver or its boost is simply dropped.
    const World *world = getWorld();
    for (const auto &effect : currentAttackBoostEffects) {
        const Unit *source = effect->getSource();
        if (source == nullptr || effect->getBoost() == nullptr) {
            continue;
        }
        if (world == nullptr || world->findUnitById(source->getId()) == nullptr) {
            throw talvor_runtime_error("sourceUnit == NULL");
        }
    }
    const int newField = morphField(newType);
    map->releaseUnitCells(this, pos, false);
    // Asked while the unit is out of its cells, so both outcomes must put it back into them: the
    // refusal just below, a success by occupyUnitCells further down.
    if (!map->canMorph(pos, this, newType)) {
        // A unit in no cells would be walked through and never found by
        // the map: it goes back where it stood before the refusal.
        putBackIntoCells(frameIndex < 0);
        return false;
    }
    map->releaseUnitCells(this, pos, true);
    // Must run while type is still the old one, as it gives back what the old type consumed.
    faction->deApplyStaticConsumption(type, mct);
    takeBackBoostsReceived();
    stopAllParticleSystems();
    // Keeps the damage taken: a unit with 60 of 100 points that becomes a type with 150 has 110.
    changeHp(static_cast<int64_t>(newType->getMaxHp()) - type->getMaxHp());
    checkAnimationForNewHp();

    preMorphType = type;
    // Called before the switch, so the faction can still compare the old type, held by the unit,
    // with the new one.
    faction->updateUnitMobility(this, newType);
    type = newType;
    // Cells that still hold the unit show its new type to the path finder.
    map->refreshOccupantStates(this);
    const int oldField = currField;
    currField = newField;
    // The upgrades are computed anew for the new type, so this has to follow the assignment of
    // type. checkUnitLevel below then adds the level's bonus on top.
    faction->getUpgradeManager()->computeTotalUpgrade(this, &totalUpgrade);
    map->occupyUnitCells(this, pos, false, frameIndex < 0);

    faction->applyDiscount(newType, mct->getDiscount());
    faction->addStore(newType);
    faction->removeStore(preMorphType);
    faction->applyStaticProduction(newType, mct);

    // Levels belong to a type, so the old one cannot be kept. The kills do remain, and the check
    // that follows can grant the new type's first level at once.
    level = nullptr;
    raiseEvent(uteLevelChanged);
    checkUnitLevel();
    if (currField != oldField) {
        raiseEvent(uteFieldChanged);
    }
    return true;
}

}}  // namespace Zorvan::Game
