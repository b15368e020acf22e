/*
 * Declares the skill a unit plays when it dies, with read-only access to the settings that load
 * fills in. The spawn settings have meaning only while the spawn flag is true.
 */
#pragma once

#include <string>

#include "types/skill_type.h"

namespace Zorvan { namespace Game {

// Dying: whether the body fades out, and the units that may rise from it.
class DieSkillType : public SkillType {
public:
    DieSkillType();

    void load(const Shared::Xml::XmlNode *sn, const Shared::Xml::XmlNode *attackBoostsNode, const std::string &dir,
              const TechTree *techTree, const FactionType *factionType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string toString(bool translated) const override;
    // The base node, then "DieSkillType" with "fade".
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    void loadGame(const Shared::Xml::XmlNode *parentNode, const TechTree *techTree,
                  const FactionType *factionType) override;

    bool getFade() const { return fade; }
    bool getSpawn() const { return spawn; }
    float getSpawnStartTime() const { return spawnStartTime; }
    const std::string &getSpawnUnit() const { return spawnUnit; }
    int getSpawnUnitCount() const { return spawnUnitcount; }
    int getSpawnUnitHealthPercentMin() const { return spawnUnitHealthPercentMin; }
    int getSpawnUnitHealthPercentMax() const { return spawnUnitHealthPercentMax; }
    int getSpawnProbability() const { return spawnProbability; }

private:
    // Called by load only when the content has a spawn node; it raises the flag itself.
    void loadSpawn(const Shared::Xml::XmlNode *spawnNode);

    bool fade = false;
    bool spawn = false;
    // Stays 0 unless a spawn node is read, where the start time is a required value.
    float spawnStartTime = 0.0f;
    std::string spawnUnit;
    int spawnUnitcount = 0;
    // Both bounds default to 100 and are replaced together by the content's health-percent node.
    int spawnUnitHealthPercentMin = 100;
    int spawnUnitHealthPercentMax = 100;
    int spawnProbability = 100;
};

}}  // namespace Zorvan::Game
