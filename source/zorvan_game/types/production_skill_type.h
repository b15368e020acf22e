#pragma once

#include "types/progress_bound_skill_type.h"

namespace Zorvan { namespace Game {

// The work of a unit that makes something (produce, upgrade, morph): its
// animation may follow the work's progress, and its speed takes the unit's
// production-speed upgrades for the skill.
class ProductionSkillType : public ProgressBoundSkillType {
public:
    // The common skill, then "anim-progress-bound" (the older "anim-hp-bound"
    // is not read here).
    void load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode, const std::string &dir,
              const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    // speed plus the production-speed bonus of this skill, never below 0.
    int getTotalSpeed(const TotalUpgrade *totalUpgrade) const override;

protected:
    using ProgressBoundSkillType::ProgressBoundSkillType;
};

}}  // namespace Zorvan::Game
