#include "types/morph_skill_type.h"

namespace Zorvan { namespace Game {

MorphSkillType::MorphSkillType() : ProductionSkillType(scMorph, "MorphSkillType") {}

// The class name is never translated.
std::string MorphSkillType::toString(bool) const { return "Morph"; }

}}  // namespace Zorvan::Game
