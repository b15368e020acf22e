#include "types/morph_skill_type.h"

#include "types/total_upgrade.h"

namespace Zorvan { namespace Game {

MorphSkillType::MorphSkillType() : ProgressBoundSkillType(scMorph, "MorphSkillType") {}

void MorphSkillType::load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode,
                          const std::string &dir, const TechTree *techTree, const FactionType *factionType,
                          LoadedFileList &loadedFileList, const std::string &parentLoader) {
    SkillType::load(sn, attackBoostsNode, dir, techTree, factionType, loadedFileList, parentLoader);
    loadAnimProgressBound(sn, false);
}

std::string MorphSkillType::toString(bool) const { return "Morph"; }
int MorphSkillType::getTotalSpeed(const TotalUpgrade *totalUpgrade) const {
    return clampedTotal(getSpeed(), totalUpgrade != nullptr ? totalUpgrade->getProdSpeed(this) : 0);
}

}}  // namespace Zorvan::Game
