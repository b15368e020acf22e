/*
 * Declares the command that pairs a produce skill with the unit type it yields. Both pointers
 * start null and are set by load, and the simple getters hand them out as they are. The inline
 * overrides fix the command's traits: it is always queued, has base priority 15 and does not move
 * the unit.
 */
#pragma once

#include "types/command_type.h"

namespace Zorvan { namespace Game {

class ProduceSkillType;
class UnitType;

// Produce a unit.
class ProduceCommandType : public CommandType {
public:
    ProduceCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    // The command's own requirement text, a line feed, and the produced type's.
    std::string getReqDesc(bool translated = false) const override;
    const ProducibleType *getProducedType() const override;
    CommandQueueMode getQueueMode() const override { return alwaysQueued; }
    int getBasePriority() const override { return 15; }
    bool movesUnit() const override { return false; }

    const ProduceSkillType *getProduceSkillType() const { return produceSkillType; }
    const UnitType *getProducedUnit() const { return producedUnit; }

private:
    // Neither pointer is deleted by this class; the objects belong to the unit's and faction's
    // data.
    const ProduceSkillType *produceSkillType = nullptr;
    const UnitType *producedUnit = nullptr;
};

}}  // namespace Zorvan::Game
