#include "types/repair_skill_type.h"

namespace Zorvan { namespace Game {

RepairSkillType::RepairSkillType() : SkillType(scRepair) {}

std::string RepairSkillType::toString(bool translated) const { return classDisplayName("Repair", translated); }

}}  // namespace Zorvan::Game
