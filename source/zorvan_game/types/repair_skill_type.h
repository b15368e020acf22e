#pragma once

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// Mending a unit; nothing beyond the common skill values.
class RepairSkillType : public SkillType {
public:
    RepairSkillType();
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
