#pragma once

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// A skill whose animation may follow the progress of the work (building,
// production, upgrade, morph) instead of running at its own speed.
class ProgressBoundSkillType : public SkillType {
public:
    bool getAnimProgressBound() const { return animProgressBound; }

    // The base node, then a node named after the class with
    // "animProgressBound".
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    void loadGame(const Shared::Xml::XmlNode *parentNode, const TechTree *techTree,
                  const FactionType *factionType) override;

protected:
    ProgressBoundSkillType(SkillClass skillClass, const char *saveNodeName);

    // "anim-progress-bound" when present; with acceptHpBound the older
    // "anim-hp-bound" in its place; else false.
    void loadAnimProgressBound(const Shared::Xml::XmlNode *sn, bool acceptHpBound);

private:
    const char *saveNodeName;
    bool animProgressBound = false;
};

}}  // namespace Zorvan::Game
