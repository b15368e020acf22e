/*
 * Declares the command that pairs a stop skill with an attack skill, so a unit running it fights
 * from where it stands. Both skills are filled in by load and read through the getters.
 */
#pragma once

#include "types/command_type.h"

namespace Zorvan { namespace Game {

class AttackSkillType;
class StopSkillType;

// Attack what comes into range without moving.
class AttackStoppedCommandType : public CommandType {
public:
    AttackStoppedCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    // Stays false as long as the command holds no move skill.
    bool movesUnit() const override { return false; }

    const StopSkillType *getStopSkillType() const { return stopSkillType; }
    const AttackSkillType *getAttackSkillType() const { return attackSkillType; }

private:
    // Null until load has run, so the getters return null before that.
    const StopSkillType *stopSkillType = nullptr;
    const AttackSkillType *attackSkillType = nullptr;
};

}}  // namespace Zorvan::Game
