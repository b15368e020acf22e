/*
 * Describes a command whose product is the unit's own new type. The target is kept as a UnitType
 * but is also offered through getProducedType as a ProducibleType, so code handling production in
 * general can treat it like other products. The fields are set by load and only read afterwards.
 */
#pragma once

#include "types/command_type.h"

namespace Zorvan { namespace Game {

class MorphSkillType;
class UnitType;

// Turn the unit into another unit type.
class MorphCommandType : public CommandType {
public:
    MorphCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    // The command's own requirement text, a line feed, and the produced type's.
    std::string getReqDesc(bool translated = false) const override;
    const ProducibleType *getProducedType() const override;
    CommandQueueMode getQueueMode() const override { return queuedOnRequestLast; }
    // A morph does not count as moving the unit, unlike the harvest commands, which return true
    // here.
    bool movesUnit() const override { return false; }

    const MorphSkillType *getMorphSkillType() const { return morphSkillType; }
    const UnitType *getMorphUnit() const { return morphUnit; }
    int getDiscount() const { return discount; }
    bool getIgnoreResourceRequirements() const { return ignoreResourceRequirements; }

private:
    const MorphSkillType *morphSkillType = nullptr;
    // Null until load, and not owned by the command. getProducedType returns this same pointer, so
    // it is null before load too.
    const UnitType *morphUnit = nullptr;
    // A percentage, as getDesc prints it; 0 means no discount.
    int discount = 0;
    bool ignoreResourceRequirements = false;
};

}}  // namespace Zorvan::Game
