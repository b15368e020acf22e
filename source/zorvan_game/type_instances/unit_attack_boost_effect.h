#pragma once

namespace Zorvan { namespace Game {

class AttackBoost;
class Unit;

// One attack boost acting on a unit: the boost and the unit that gives it.
// The receiving unit owns it from the boost's application until it is taken
// back, the unit morphs or the unit is destroyed. The giver takes its boosts
// back before it is removed, so the source never dangles.
class UnitAttackBoostEffect {
public:
    UnitAttackBoostEffect(const AttackBoost *boost, const Unit *source) : source(source), boost(boost) {}
    virtual ~UnitAttackBoostEffect() = default;
    UnitAttackBoostEffect(const UnitAttackBoostEffect &) = delete;
    UnitAttackBoostEffect &operator=(const UnitAttackBoostEffect &) = delete;

    const AttackBoost *getBoost() const { return boost; }
    const Unit *getSource() const { return source; }

private:
    const Unit *source;
    const AttackBoost *boost;
};

}}  // namespace Zorvan::Game
