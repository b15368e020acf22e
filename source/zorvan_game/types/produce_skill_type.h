/*
 * Narrows the shared production skill to unit production, overriding just its display name.
 */
#pragma once

#include "types/production_skill_type.h"

namespace Zorvan { namespace Game {

// Producing a unit.
class ProduceSkillType : public ProductionSkillType {
public:
    ProduceSkillType();
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
