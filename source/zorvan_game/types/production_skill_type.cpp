/*
 * Loads a production skill and works out its speed with upgrades.
 */
#include "types/production_skill_type.h"

#include "types/total_upgrade.h"

namespace Zorvan { namespace Game {

void ProductionSkillType::load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode,
                               const std::string &dir, const TechTree *techTree, const FactionType *factionType,
                               LoadedFileList &loadedFileList, const std::string &parentLoader) {
    SkillType::load(sn, attackBoostsNode, dir, techTree, factionType, loadedFileList, parentLoader);
    // False means that the older attribute is ignored, so a skill carrying just that one loads as
    // unbound.
    loadAnimProgressBound(sn, false);
}

int ProductionSkillType::getTotalSpeed(const TotalUpgrade *totalUpgrade) const {
    // A null totalUpgrade counts as a bonus of 0, leaving the base speed.
    return clampedTotal(getSpeed(), totalUpgrade != nullptr ? totalUpgrade->getProdSpeed(this) : 0);
}

}}  // namespace Zorvan::Game
