/*
 * Defines the walking skill, whose total speed includes move-speed upgrades.
 */
#include "types/move_skill_type.h"

#include "types/total_upgrade.h"

namespace Zorvan { namespace Game {

MoveSkillType::MoveSkillType() : SkillType(scMove) {}

std::string MoveSkillType::toString(bool translated) const { return classDisplayName("Move", translated); }

int MoveSkillType::getTotalSpeed(const TotalUpgrade *totalUpgrade) const {
    // Null upgrades count as bonus 0. Speed 100 with bonus -130 gives 0, not -30.
    return clampedTotal(getSpeed(), totalUpgrade != nullptr ? totalUpgrade->getMoveSpeed(this) : 0);
}

}}  // namespace Zorvan::Game
