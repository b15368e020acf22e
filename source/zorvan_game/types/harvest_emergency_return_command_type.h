#pragma once

#include "types/command_type.h"

namespace Zorvan { namespace Game {

// Take a loaded harvester to a store to deliver its load. One instance is shared by
// every unit type; the factory also makes instances for "harvest_return"
// elements, which read nothing.
class HarvestEmergencyReturnCommandType : public CommandType {
public:
    HarvestEmergencyReturnCommandType();

    // The instance every unit type shares: class 11, id -10, no name, image
    // or requirements. Made before main runs, destroyed at process exit.
    static const HarvestEmergencyReturnCommandType &getSharedInstance();

    void update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const override;
    void load(int id, const Shared::Xml::XmlNode *n, const std::string &dir, const TechTree *techTree,
              const FactionType *factionType, const UnitType &unitType, LoadedFileList &loadedFileList,
              const std::string &parentLoader) override;
    std::string getDesc(const TotalUpgrade *totalUpgrade, bool translated) const override;
    std::string toString(bool translated) const override;
    bool movesUnit() const override { return true; }
};

}}  // namespace Zorvan::Game
