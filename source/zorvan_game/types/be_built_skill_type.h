#pragma once

#include "types/progress_bound_skill_type.h"

namespace Zorvan { namespace Game {

// Being built; the animation may follow the building's progress.
class BeBuiltSkillType : public ProgressBoundSkillType {
public:
    BeBuiltSkillType();
    void load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode, const std::string &dir,
              const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string toString(bool translated) const override;
};

}}  // namespace Zorvan::Game
