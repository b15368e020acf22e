#include "types/harvest_emergency_return_command_type.h"

#include "util/conversion.h"
#include "world/unit_updater.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;

HarvestEmergencyReturnCommandType::HarvestEmergencyReturnCommandType() {
    commandClass = ccHarvestEmergencyReturn;
    clicks = twoClicks;
    id = harvestEmergencyReturnId;
}

void HarvestEmergencyReturnCommandType::update(UnitUpdater *unitUpdater, Unit *unit, int frameIndex) const {
    unitUpdater->updateHarvestEmergencyReturn(unit, frameIndex);
}

std::string HarvestEmergencyReturnCommandType::toString(bool translated) const {
    return classLabel("HarvestEmergencyReturn", "Harvest", translated);
}

const HarvestEmergencyReturnCommandType &HarvestEmergencyReturnCommandType::getSharedInstance() {
    // A function-local object, so that a static initialiser of another file
    // that asks for it never meets it unconstructed.
    static const HarvestEmergencyReturnCommandType sharedInstance;
    return sharedInstance;
}

namespace {
// Made before main runs, before any thread can ask for it.
const HarvestEmergencyReturnCommandType &sharedMadeBeforeMain = HarvestEmergencyReturnCommandType::getSharedInstance();
}  // namespace

void HarvestEmergencyReturnCommandType::load(int /*idValue*/, const Shared::Xml::XmlNode * /*n*/,
                                             const std::string & /*dir*/, const TechTree * /*techTree*/,
                                             const FactionType * /*factionType*/, const UnitType & /*unitType*/,
                                             LoadedFileList & /*loadedFileList*/, const std::string & /*parentLoader*/) {
    // It has no content of its own: keeps id -10, no name and no image.
}

std::string HarvestEmergencyReturnCommandType::getDesc(const TotalUpgrade * /*totalUpgrade*/, bool translated) const {
    return descHead(translated);
}

}}  // namespace Zorvan::Game
