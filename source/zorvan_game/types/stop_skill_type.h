#pragma once

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// Standing still; nothing beyond the common skill values.
class StopSkillType : public SkillType {
public:
    StopSkillType();
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
