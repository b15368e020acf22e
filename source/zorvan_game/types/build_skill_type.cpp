/*
 * Differs from the common skill only in its class number and label.
 */
#include "types/build_skill_type.h"

namespace Zorvan { namespace Game {

BuildSkillType::BuildSkillType() : SkillType(scBuild) {}

std::string BuildSkillType::toString(bool translated) const { return classDisplayName("Build", translated); }

}}  // namespace Zorvan::Game
