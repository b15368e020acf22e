/*
 * Builds a production skill with the fixed class scUpgrade and labels it from "Upgrade".
 */
#include "types/upgrade_skill_type.h"

namespace Zorvan { namespace Game {

UpgradeSkillType::UpgradeSkillType() : ProductionSkillType(scUpgrade, "UpgradeSkillType") {}

std::string UpgradeSkillType::toString(bool translated) const { return classDisplayName("Upgrade", translated); }

}}  // namespace Zorvan::Game
