// Attack boosts between units: the originator's step of every frame, and the
// application and removal of one boost on a receiving unit.

#include <algorithm>
#include <cstdio>
#include <memory>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/attack_boost.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/unit_updater.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// refreshAttackBoosts compares the units near a giver with the ids that giver has listed, then
// applies, keeps or takes back its boost on them. Applying and taking back both go through
// changeBoostTotal, which alters the receiver's upgrade totals and moves its hit points, and are
// followed by a check for wounds or death. A boost is recorded twice, as an effect held by the
// receiver and as an id held by the giver's originator, so the two records must change together.
// takeBackAllBoostsGiven unwinds them from the giver's end and takeBackBoostsReceived from the
// receiver's.
bool hasUnitWithId(const std::vector<Unit *> &units, int id) {
    for (const Unit *unit : units) {
        if (unit->getId() == id) {
            return true;
        }
    }
    return false;
}

// With no giver the id is -1, the same value UnitAttackBoostEffect stores, so the totals and the
// effect agree on who gave the boost.
int sourceIdOf(const Unit *source) { return source != nullptr ? source->getId() : -1; }

}  // namespace

// The format must take a string, an int, a string and two ints, in that order: this unit's type
// and id, the giver's type and id, then hit points. Without a giver these print as an empty name
// and -1.
void Unit::traceBoost(const char *format, const Unit *source) const {
    if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf(format, type->getName(false).c_str(), id,
                    source != nullptr ? source->getType()->getName(false).c_str() : "", sourceIdOf(source), hp);
    }
}

bool Unit::applyAttackBoost(const AttackBoost *boost, const Unit *source) {
    if (boost == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "boost == NULL"));
    }
    traceBoost("=== APPLYING ATTACK BOOST START to unit [%s - %d] from unit [%s - %d] hp: %d\n", source);
    // A refused boost returns false, so the giver does not list this unit and will not take back
    // what was never given. Being unlisted, the unit is tried again on later refreshes while it
    // stays in range.
    if (!boost->isAllowMultipleBoosts() && isBoostedByTypeOf(boost, source)) {
        traceBoost("APPLIED ATTACK BOOST START to unit [%s - %d] from unit [%s - %d] hp: %d\n", source);
        return false;
    }
    std::unique_ptr<UnitAttackBoostEffect> effect(new UnitAttackBoostEffect(boost, source));
    // Both values must be read before changeBoostTotal, which can change them.
    const bool wasAlive = alive;
    const int oldHp = hp;
    changeBoostTotal(true, boost, source);
    checkAnimationForNewHp();
    if (hp > oldHp && source != nullptr) {
        lastAttackerUnitId = source->getId();
    }
    if (showUnitParticles) {
        effect->startParticles(this, boost->getAffectedParticleType());
    }
    // The effect joins the list before the check that may kill the unit, so whatever runs on that
    // death finds the boost among those held.
    currentAttackBoostEffects.push_back(std::move(effect));
    if (wasAlive) {
        afterBoostHpChange(oldHp, source);
    }
    traceBoost("APPLIED ATTACK BOOST START to unit [%s - %d] from unit [%s - %d] hp: %d\n", source);
    return true;
}

// Two givers of the same unit type count as one here: while the first one's boost is held, the
// second's is a repeat. A boost without a giver never counts as one.
bool Unit::isBoostedByTypeOf(const AttackBoost *boost, const Unit *source) const {
    if (source == nullptr) {
        return false;
    }
    for (const auto &effect : currentAttackBoostEffects) {
        // A loaded effect whose giver is gone matches no source. The names
        // are compared last, and not at all for the same boost: a unit in
        // a battle line is asked about every giver near it in every frame.
        const AttackBoost *effectBoost = effect->getBoost();
        if (effectBoost == nullptr) {
            continue;
        }
        const Unit *effectSource = effect->getSource();
        if (effectSource != nullptr && effectSource->getType()->getId() == source->getType()->getId() &&
            (effectBoost == boost || effectBoost->getName() == boost->getName())) {
            return true;
        }
    }
    return false;
}

// The totals change before the effect is looked for, and whether or not one matches, so call this
// only for a boost this unit really holds from that giver.
void Unit::deapplyAttackBoost(const AttackBoost *boost, const Unit *source) {
    if (boost == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "boost == NULL"));
    }
    traceBoost("=== DE-APPLYING ATTACK BOOST START to unit [%s - %d] from unit [%s - %d] hp: %d\n", source);
    const bool wasAlive = alive;
    const int oldHp = hp;
    changeBoostTotal(false, boost, source);
    if (hp > oldHp && source != nullptr) {
        lastAttackerUnitId = source->getId();
    }
    // A unit that was already dead is left out, so its death is not recorded a second time.
    if (wasAlive) {
        afterBoostHpChange(oldHp, source);
    }
    checkAnimationForNewHp();
    // Only the first effect matching both boost and giver goes, so one call undoes one
    // application. Erasing it destroys the effect, whose destructor fades its particles.
    for (auto it = currentAttackBoostEffects.begin(); it != currentAttackBoostEffects.end(); ++it) {
        if ((*it)->getBoost() == boost && (*it)->getSource() == source) {
            currentAttackBoostEffects.erase(it);
            break;
        }
    }
    traceBoost("DE-APPLIED ATTACK BOOST START to unit [%s - %d] from unit [%s - %d] hp: %d\n", source);
}

void Unit::changeBoostTotal(bool give, const AttackBoost *boost, const Unit *source) {
    const int64_t maxHpBefore = totalUpgrade.getMaxHp();
    const int64_t regenerationBefore = totalUpgrade.getMaxHpRegeneration();
    if (give) {
        totalUpgrade.apply(sourceIdOf(source), &boost->getBoostUpgrade(), this);
    } else {
        totalUpgrade.deapply(sourceIdOf(source), &boost->getBoostUpgrade(), id);
    }
    // Hit points follow the maximum both ways. The regeneration bonus moves
    // them by its change, given while a bonus is left afterwards and taken
    // back while one was there before: the two mirror each other, so giving
    // and taking back a boost never leaves hit points gained or lost.
    changeHp(totalUpgrade.getMaxHp() - maxHpBefore);
    const int64_t regeneration = totalUpgrade.getMaxHpRegeneration();
    // Suppose the total is 5 and a boost of -5 brings it to 0: nothing is moved, as no bonus is
    // left. Taking it back goes from 0 to 5 and again moves nothing, as none was there before.
    if (give ? regeneration != 0 : regenerationBefore != 0) {
        int64_t change = regeneration - regenerationBefore;
        // With 3 hit points and a change of -5, the limit is 1 - 3 = -2, so 2 are taken and 1 is
        // left. With 10 the limit is -9 and the full 5 go. At 0 or below the limit is 0, so
        // nothing is taken.
        if (!give && change < 0) {
            // The hit points a healing boost gave may have been spent since:
            // leaving an ally's boost wounds but never kills, and never makes
            // the ally a killer.
            change = std::max<int64_t>(change, std::min<int64_t>(0, 1 - static_cast<int64_t>(hp)));
        }
        changeHp(change);
    }
}

// Call this only for a unit that was alive before the change, since it starts a death whenever hit
// points are at or below zero.
void Unit::afterBoostHpChange(int oldHp, const Unit *source) {
    if (hp < oldHp) {
        showDamageParticles();
    }
    if (hp <= 0) {
        dieOfBoost(source);
    }
}

void Unit::dieOfBoost(const Unit *source) {
    becomeDead();
    // The giver is set as last attacker before recordDeath, so it is already in place when the
    // death is recorded.
    if (source != nullptr) {
        lastAttackerUnitId = source->getId();
    }
    recordDeath(causeAttackBoost);
    // The skill is read only now, after becomeDead and recordDeath; a unit already in a dying
    // skill is not put through kill.
    if (currSkill->getClass() != scDie) {
        kill();
    }
}

void Unit::takeBackAllBoostsGiven() {
    UnitAttackBoostEffectOriginator &originator = currentAttackBoostOriginatorEffect;
    std::vector<int> &ids = originator.getBoostedUnitIds();
    const World *world = getWorld();
    // The boost comes from the skill recorded in the originator, not from currSkill, which may
    // already have changed. A null skill means no refresh has recorded one yet.
    if (originator.getSkillType() != nullptr && world != nullptr) {
        for (const int unitId : ids) {
            Unit *receiver = world->findUnitById(unitId);
            // A receiver that no longer exists has nothing to undo; its id goes with the rest when
            // the list is cleared.
            if (receiver != nullptr) {
                receiver->deapplyAttackBoost(originator.getSkillType()->getAttackBoost(), this);
            }
        }
    }
    ids.clear();
}

void Unit::takeBackBoostsReceived() {
    for (std::size_t i = currentAttackBoostEffects.size(); i-- > 0;) {
        // One pass can erase several effects, and not necessarily entry i. If one giver lists this
        // unit twice for two effects, the pass at i = 1 removes both and i = 0 is then out of
        // range.
        if (i >= currentAttackBoostEffects.size()) {
            continue;
        }
        UnitAttackBoostEffect *effect = currentAttackBoostEffects[i].get();
        Unit *source = const_cast<Unit *>(effect->getSource());
        if (source == nullptr || effect->getBoost() == nullptr) {
            dropInertBoostEffect(i);
            continue;
        }
        UnitAttackBoostEffectOriginator &originator = source->currentAttackBoostOriginatorEffect;
        std::vector<int> &ids = originator.getBoostedUnitIds();
        if (originator.getSkillType() == nullptr) {
            continue;
        }
        // Each mention of this unit is erased from the giver's list as its boost is undone,
        // otherwise the giver would later take the same boost back again. Going backwards keeps
        // the positions still to visit valid.
        for (std::size_t k = ids.size(); k-- > 0;) {
            if (ids[k] == id) {
                deapplyAttackBoost(originator.getSkillType()->getAttackBoost(), source);
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
}

void Unit::dropInertBoostEffect(std::size_t index) {
    // Only a loaded effect can lack its giver (gone) or its boost (not found
    // in the tech tree); nothing else takes it back, so it goes here with
    // its bonuses and the giver's note of this unit.
    const UnitAttackBoostEffect *effect = currentAttackBoostEffects[index].get();
    // With the giver present it is the boost that is missing, so there is no upgrade to subtract
    // and only the giver's note is removed.
    if (effect->getSource() != nullptr) {
        std::vector<int> &ids =
            const_cast<Unit *>(effect->getSource())->currentAttackBoostOriginatorEffect.getBoostedUnitIds();
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    } else if (effect->getBoost() != nullptr && effect->getSourceUnitId() >= 0) {
        // The giver cannot be found, so the saved id stands in for it as the key under which the
        // totals hold the bonus.
        totalUpgrade.deapply(effect->getSourceUnitId(), &effect->getBoost()->getBoostUpgrade(), id);
    }
    currentAttackBoostEffects.erase(currentAttackBoostEffects.begin() + static_cast<std::ptrdiff_t>(index));
}

// Does nothing when an effect is already shown, so it can be called on every refresh without
// restarting the particles.
void Unit::showGiverEffect(const AttackBoost *boost) {
    UnitAttackBoostEffectOriginator &originator = currentAttackBoostOriginatorEffect;
    if (originator.getAppliedEffect() != nullptr || originator.getBoostedUnitIds().empty() ||
        boost->getOriginatorParticleType() == nullptr) {
        return;
    }
    UnitAttackBoostEffect *effect = new UnitAttackBoostEffect(boost, nullptr);
    originator.setAppliedEffect(effect);
    effect->startParticles(this, boost->getOriginatorParticleType());
}

void Unit::moveBoostParticles() {
    if (UnitAttackBoostEffect *effect = currentAttackBoostOriginatorEffect.getAppliedEffect()) {
        effect->moveParticles(this);
    }
    for (const auto &effect : currentAttackBoostEffects) {
        effect->moveParticles(this);
    }
}

void Unit::refreshAttackBoosts() {
    UnitAttackBoostEffectOriginator &originator = currentAttackBoostOriginatorEffect;
    std::vector<int> &ids = originator.getBoostedUnitIds();
    World *world = getWorld();
    const AttackBoost *boost = currSkill->getAttackBoost();
    std::vector<Unit *> &candidates = originator.getCandidates();
    if (showUnitParticles) {
        moveBoostParticles();
    }
    // Old boosts must be taken back before the new skill is stored, because takeBackAllBoostsGiven
    // reads the stored one. Storing it even when its boost is disabled keeps later refreshes from
    // repeating this branch.
    if (currSkill != originator.getSkillType()) {
        originator.setAppliedEffect(nullptr);
        takeBackAllBoostsGiven();
        originator.setSkillType(currSkill);
        if (!boost->isEnabled() || world == nullptr) {
            return;
        }
        world->getUnitUpdater()->findUnitsInRange(this, boost->getRadius(), candidates);
        const Vec2i center = getCenteredPos();
        for (Unit *candidate : candidates) {
            if (boost->isAffected(this, center, candidate) && candidate->applyAttackBoost(boost, this)) {
                ids.push_back(candidate->getId());
            }
        }
        if (showUnitParticles) {
            showGiverEffect(boost);
        }
        return;
    }
    if (!boost->isEnabled() || world == nullptr) {
        return;
    }
    world->getUnitUpdater()->findUnitsInRange(this, boost->getRadius(), candidates);
    // Nothing in the loop moves the giver.
    const Vec2i center = getCenteredPos();
    for (Unit *candidate : candidates) {
        // Listed units still affected are left alone, so a lasting boost is applied once and not
        // again on every refresh.
        const bool listed = originator.isBoosting(candidate->getId());
        if (boost->isAffected(this, center, candidate)) {
            if (!listed && candidate->applyAttackBoost(boost, this)) {
                ids.push_back(candidate->getId());
            }
        } else if (listed) {
            candidate->deapplyAttackBoost(boost, this);
            ids.erase(std::find(ids.begin(), ids.end(), candidate->getId()));
        }
    }
    // The search returns only units in range, so a listed unit that has left it was not seen by
    // the loop above and is handled here. Going backwards lets ids be erased without skipping any.
    for (std::size_t k = ids.size(); k-- > 0;) {
        if (hasUnitWithId(candidates, ids[k])) {
            continue;
        }
        Unit *receiver = world->findUnitById(ids[k]);
        if (receiver != nullptr) {
            receiver->deapplyAttackBoost(boost, this);
        }
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (showUnitParticles) {
        // The giver's own effect lasts only while at least one unit is listed as boosted.
        if (ids.empty()) {
            originator.setAppliedEffect(nullptr);
        } else {
            showGiverEffect(boost);
        }
    }
}

}}  // namespace Zorvan::Game
