// Attack boosts between units: the originator's step of every frame, and the
// application and removal of one boost on a receiving unit.

#include <algorithm>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/attack_boost.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/unit_updater.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

bool hasUnitWithId(const std::vector<Unit *> &units, int id) {
    for (const Unit *unit : units) {
        if (unit->getId() == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Unit::applyAttackBoost(const AttackBoost *boost, const Unit *source) {
    if (boost == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "boost == NULL"));
    }
    if (!boost->isAllowMultipleBoosts()) {
        for (const auto &effect : currentAttackBoostEffects) {
            const Unit *effectSource = effect->getSource();
            if (effect->getBoost()->getName() == boost->getName() && effectSource != nullptr && source != nullptr &&
                effectSource->getType()->getId() == source->getType()->getId()) {
                return false;
            }
        }
    }
    const bool wasAlive = alive;
    const int oldHp = hp;
    const int64_t maxHpBefore = totalUpgrade.getMaxHp();
    const int64_t regenerationBefore = totalUpgrade.getMaxHpRegeneration();
    totalUpgrade.apply(source->getId(), &boost->getBoostUpgrade(), this);
    changeHp(totalUpgrade.getMaxHp() - maxHpBefore);
    if (totalUpgrade.getMaxHpRegeneration() != 0) {
        changeHp(totalUpgrade.getMaxHpRegeneration() - regenerationBefore);
    }
    checkAnimationForNewHp();
    if (hp > oldHp) {
        lastAttackerUnitId = source->getId();
    }
    currentAttackBoostEffects.emplace_back(new UnitAttackBoostEffect(boost, source));
    if (wasAlive) {
        if (hp < oldHp) {
            showDamageParticles();
        }
        if (hp <= 0) {
            dieOfBoost(source);
        }
    }
    return true;
}

void Unit::deapplyAttackBoost(const AttackBoost *boost, const Unit *source) {
    if (boost == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "boost == NULL"));
    }
    const bool wasAlive = alive;
    const int oldHp = hp;
    const int64_t maxHpBefore = totalUpgrade.getMaxHp();
    const int64_t regenerationBefore = totalUpgrade.getMaxHpRegeneration();
    totalUpgrade.deapply(source->getId(), &boost->getBoostUpgrade(), id);
    changeHp(totalUpgrade.getMaxHp() - maxHpBefore);
    if (totalUpgrade.getMaxHpRegeneration() != 0) {
        changeHp(regenerationBefore - totalUpgrade.getMaxHpRegeneration());
    }
    if (hp > oldHp) {
        lastAttackerUnitId = source->getId();
    }
    if (wasAlive) {
        if (hp < oldHp) {
            showDamageParticles();
        }
        if (hp <= 0) {
            dieOfBoost(source);
        }
    }
    checkAnimationForNewHp();
    for (auto it = currentAttackBoostEffects.begin(); it != currentAttackBoostEffects.end(); ++it) {
        if ((*it)->getBoost() == boost && (*it)->getSource() == source) {
            currentAttackBoostEffects.erase(it);
            break;
        }
    }
}

void Unit::dieOfBoost(const Unit *source) {
    alive = false;
    faction->updateUnitLivingState(this);
    hp = 0;
    raiseEvent(uteHpChanged);
    checkAnimationForNewHp();
    hideDamageParticles(true);
    lastAttackerUnitId = source->getId();
    recordDeath(causeAttackBoost);
    if (currSkill->getClass() != scDie) {
        kill();
    }
}

void Unit::takeBackAllBoostsGiven() {
    UnitAttackBoostEffectOriginator &originator = currentAttackBoostOriginatorEffect;
    std::vector<int> &ids = originator.getBoostedUnitIds();
    const World *world = getWorld();
    if (originator.getSkillType() != nullptr && world != nullptr) {
        for (const int unitId : ids) {
            Unit *receiver = world->findUnitById(unitId);
            if (receiver != nullptr) {
                receiver->deapplyAttackBoost(originator.getSkillType()->getAttackBoost(), this);
            }
        }
    }
    ids.clear();
}

void Unit::takeBackBoostsReceived() {
    const World *world = getWorld();
    for (std::size_t i = currentAttackBoostEffects.size(); i-- > 0;) {
        if (i >= currentAttackBoostEffects.size()) {
            continue;
        }
        Unit *source = world->findUnitById(currentAttackBoostEffects[i]->getSource()->getId());
        UnitAttackBoostEffectOriginator &originator = source->currentAttackBoostOriginatorEffect;
        std::vector<int> &ids = originator.getBoostedUnitIds();
        if (originator.getSkillType() == nullptr) {
            continue;
        }
        for (std::size_t k = ids.size(); k-- > 0;) {
            if (ids[k] == id) {
                deapplyAttackBoost(originator.getSkillType()->getAttackBoost(), source);
                ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
}

void Unit::refreshAttackBoosts() {
    UnitAttackBoostEffectOriginator &originator = currentAttackBoostOriginatorEffect;
    std::vector<int> &ids = originator.getBoostedUnitIds();
    World *world = getWorld();
    const AttackBoost *boost = currSkill->getAttackBoost();
    std::vector<Unit *> &candidates = originator.getCandidates();
    if (currSkill != originator.getSkillType()) {
        takeBackAllBoostsGiven();
        originator.setSkillType(currSkill);
        if (!boost->isEnabled() || world == nullptr) {
            return;
        }
        world->getUnitUpdater()->findUnitsInRange(this, boost->getRadius(), candidates);
        for (Unit *candidate : candidates) {
            if (boost->isAffected(this, candidate) && candidate->applyAttackBoost(boost, this)) {
                ids.push_back(candidate->getId());
            }
        }
        return;
    }
    if (!boost->isEnabled() || world == nullptr) {
        return;
    }
    world->getUnitUpdater()->findUnitsInRange(this, boost->getRadius(), candidates);
    for (Unit *candidate : candidates) {
        const bool listed = originator.isBoosting(candidate->getId());
        if (boost->isAffected(this, candidate)) {
            if (!listed && candidate->applyAttackBoost(boost, this)) {
                ids.push_back(candidate->getId());
            }
        } else if (listed) {
            candidate->deapplyAttackBoost(boost, this);
            ids.erase(std::find(ids.begin(), ids.end(), candidate->getId()));
        }
    }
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
}

}}  // namespace Zorvan::Game
