#pragma once

#include "types/progress_bound_skill_type.h"

namespace Zorvan { namespace Game {

// Researching an upgrade.
class UpgradeSkillType : public ProgressBoundSkillType {
public:
    UpgradeSkillType();
    void load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode, const std::string &dir,
              const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string toString(bool translated) const override;
    // speed plus the production-speed bonus of this skill, never below 0.
    int getTotalSpeed(const TotalUpgrade *totalUpgrade) const override;
};

}}  // namespace Zorvan::Game
