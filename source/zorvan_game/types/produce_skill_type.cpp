/*
 * Sets the skill class, save node name and display name; the base does the rest.
 */
#include "types/produce_skill_type.h"

namespace Zorvan { namespace Game {

ProduceSkillType::ProduceSkillType() : ProductionSkillType(scProduce, "ProduceSkillType") {}

std::string ProduceSkillType::toString(bool translated) const { return classDisplayName("Produce", translated); }

}}  // namespace Zorvan::Game
