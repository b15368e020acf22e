/*
 * Marks the skill as scHarvest and supplies its display name; SkillType does the rest.
 */
#include "types/harvest_skill_type.h"

namespace Zorvan { namespace Game {

HarvestSkillType::HarvestSkillType() : SkillType(scHarvest) {}

std::string HarvestSkillType::toString(bool translated) const { return classDisplayName("Harvest", translated); }

}}  // namespace Zorvan::Game
