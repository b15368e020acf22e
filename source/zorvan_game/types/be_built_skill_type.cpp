/*
 * Loads the skill in two steps on the same element: the common skill values first, then the
 * progress bound of the animation.
 */
#include "types/be_built_skill_type.h"

namespace Zorvan { namespace Game {

BeBuiltSkillType::BeBuiltSkillType() : ProgressBoundSkillType(scBeBuilt, "BeBuiltSkillType") {}

void BeBuiltSkillType::load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode,
                            const std::string &dir, const TechTree *techTree, const FactionType *factionType,
                            LoadedFileList &loadedFileList, const std::string &parentLoader) {
    SkillType::load(sn, attackBoostsNode, dir, techTree, factionType, loadedFileList, parentLoader);
    loadAnimProgressBound(sn, true);
}

// The flag has no effect here: both values give the same English text.
std::string BeBuiltSkillType::toString(bool) const { return "Be built"; }

}}  // namespace Zorvan::Game
