#pragma once

namespace Zorvan { namespace Game {

// The health range in which one animation of a skill may be drawn. Both bounds
// 0 means the animation has no health condition.
struct AnimationAttributes {
    int minHp = 0;
    int maxHp = 0;

    bool hasHpCondition() const { return minHp != 0 || maxHp != 0; }
    bool matchesHp(int hp) const { return minHp <= hp && hp <= maxHp; }
};

}}  // namespace Zorvan::Game
