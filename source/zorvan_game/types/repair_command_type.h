/*
 * Declares the command that lets a unit repair others of listed types, with the skills it uses for
 * moving and mending. The skill pointers and the list are filled by load and read through the
 * getters.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "types/command_type.h"

namespace Zorvan { namespace Game {

class MoveSkillType;
class RepairSkillType;
class UnitType;

// Mend units of the listed types.
class RepairCommandType : public CommandType {
public:
    RepairCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    // True even when no move skill was loaded.
    bool movesUnit() const override { return true; }

    const MoveSkillType *getMoveSkillType() const { return moveSkillType; }
    const RepairSkillType *getRepairSkillType() const { return repairSkillType; }
    int getRepairCount() const { return static_cast<int>(repairedUnits.size()); }
    // An index outside the list throws std::out_of_range; a negative one becomes a huge unsigned
    // value and throws as well.
    const UnitType *getRepair(int i) const { return repairedUnits.at(static_cast<std::size_t>(i)); }
    // Whether the unit type (the object, not its name) can be repaired.
    bool isRepairableUnitType(const UnitType *unitType) const;

private:
    // Stays null when the definition names no move skill, so callers must test it before use.
    const MoveSkillType *moveSkillType = nullptr;
    const RepairSkillType *repairSkillType = nullptr;
    // Borrowed pointers to the faction's unit types, in file order.
    std::vector<const UnitType *> repairedUnits;
};

}}  // namespace Zorvan::Game
