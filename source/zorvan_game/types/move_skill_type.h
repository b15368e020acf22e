#pragma once

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// Walking; its speed takes the move-speed upgrades of the skill.
class MoveSkillType : public SkillType {
public:
    MoveSkillType();
    std::string toString(bool translated) const override;
    // speed plus the move-speed bonus of this skill, never below 0.
    int getTotalSpeed(const TotalUpgrade *totalUpgrade) const override;
};

}}  // namespace Zorvan::Game
