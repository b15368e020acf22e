/*
 * Supplies the stop skill's class value and display name; SkillType does the rest.
 */
#include "types/stop_skill_type.h"

namespace Zorvan { namespace Game {

StopSkillType::StopSkillType() : SkillType(scStop) {}

std::string StopSkillType::toString(bool translated) const { return classDisplayName("Stop", translated); }

}}  // namespace Zorvan::Game
