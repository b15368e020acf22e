#pragma once

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// Changing the fog of war around the unit for a while, for its own faction or
// its whole team.
class FogOfWarSkillType : public SkillType {
public:
    FogOfWarSkillType();

    void load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode, const std::string &dir,
              const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string toString(bool translated) const override;
    // The base node, then "FogOfWarSkillType".
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    void loadGame(const Shared::Xml::XmlNode *parentNode, const TechTree *techTree,
                  const FactionType *factionType) override;

    bool getFowEnable() const { return enableFog; }
    bool getApplyToTeam() const { return applyToTeam; }
    float getDuration() const { return duration; }

private:
    bool enableFog = false;
    bool applyToTeam = false;
    float duration = 0.0f;
};

}}  // namespace Zorvan::Game
