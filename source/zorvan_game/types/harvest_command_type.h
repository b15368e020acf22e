/*
 * Holds the data of a harvest command: the skills it switches between, the resource types it
 * accepts and its load figures. load fills the private fields and the getters hand them out
 * read-only. update is const and receives the unit as an argument, so nothing about a particular
 * unit's progress is stored here.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "types/command_type.h"

namespace Zorvan { namespace Game {

class HarvestSkillType;
class MoveSkillType;
class ResourceType;
class StopSkillType;

// Gather resources and carry them to a store.
class HarvestCommandType : public CommandType {
public:
    HarvestCommandType();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    bool movesUnit() const override { return true; }

    const MoveSkillType *getMoveSkillType() const { return moveSkillType; }
    const MoveSkillType *getMoveLoadedSkillType() const { return moveLoadedSkillType; }
    const HarvestSkillType *getHarvestSkillType() const { return harvestSkillType; }
    const StopSkillType *getStopLoadedSkillType() const { return stopLoadedSkillType; }
    int getHarvestedResourceCount() const { return static_cast<int>(harvestedResources.size()); }
    // at() throws std::out_of_range for a bad index. A negative i turns into a huge size_t in the
    // cast, so it throws as well.
    const ResourceType *getHarvestedResource(int i) const { return harvestedResources.at(static_cast<std::size_t>(i)); }
    int getMaxLoad() const { return maxLoad; }
    int getHitsPerUnit() const { return hitsPerUnit; }
    // Whether the resource type (the object, not its name) is gathered.
    bool canHarvest(const ResourceType *resourceType) const;

private:
    // The skill pointers are null until load has run. This class does not own them and never
    // deletes them, so the skills must outlive the command.
    const MoveSkillType *moveSkillType = nullptr;
    const MoveSkillType *moveLoadedSkillType = nullptr;
    const HarvestSkillType *harvestSkillType = nullptr;
    const StopSkillType *stopLoadedSkillType = nullptr;
    std::vector<const ResourceType *> harvestedResources;
    int maxLoad = 0;
    int hitsPerUnit = 0;
};

}}  // namespace Zorvan::Game
