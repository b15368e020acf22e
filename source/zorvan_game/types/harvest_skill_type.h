#pragma once

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// Gathering a resource; nothing beyond the common skill values.
class HarvestSkillType : public SkillType {
public:
    HarvestSkillType();
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
