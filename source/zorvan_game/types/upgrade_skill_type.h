/*
 * Declares the production skill that upgrade commands refer to for speed and costs.
 */
#pragma once

#include "types/production_skill_type.h"

namespace Zorvan { namespace Game {

// Researching an upgrade.
class UpgradeSkillType : public ProductionSkillType {
public:
    UpgradeSkillType();
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
