#pragma once

#include "types/production_skill_type.h"

namespace Zorvan { namespace Game {

// Turning into another unit type.
class MorphSkillType : public ProductionSkillType {
public:
    MorphSkillType();
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
