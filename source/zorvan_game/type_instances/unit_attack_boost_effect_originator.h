#pragma once

#include <vector>

namespace Zorvan { namespace Game {

class SkillType;
class Unit;

// What a unit whose skill carries an attack boost hands out: the skill last
// seen and the ids of the units that hold its boost, in the order they got
// it. Each unit holds one. (The originator's own particle effect comes with
// the units' particles.)
class UnitAttackBoostEffectOriginator {
public:
    UnitAttackBoostEffectOriginator() = default;
    virtual ~UnitAttackBoostEffectOriginator() = default;
    UnitAttackBoostEffectOriginator(const UnitAttackBoostEffectOriginator &) = delete;
    UnitAttackBoostEffectOriginator &operator=(const UnitAttackBoostEffectOriginator &) = delete;

    const SkillType *getSkillType() const { return skillType; }
    void setSkillType(const SkillType *value) { skillType = value; }
    std::vector<int> &getBoostedUnitIds() { return currentAttackBoostUnits; }
    const std::vector<int> &getBoostedUnitIds() const { return currentAttackBoostUnits; }
    bool isBoosting(int unitId) const;
    // Room for the units around the originator, kept between frames so the
    // frame update does not allocate.
    std::vector<Unit *> &getCandidates() { return candidates; }

private:
    const SkillType *skillType = nullptr;
    std::vector<int> currentAttackBoostUnits;
    std::vector<Unit *> candidates;
};

}}  // namespace Zorvan::Game
