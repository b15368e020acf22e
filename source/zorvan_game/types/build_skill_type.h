#pragma once

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// Placing and raising a building; nothing beyond the common skill values.
class BuildSkillType : public SkillType {
public:
    BuildSkillType();
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
