#include "type_instances/faction.h"

#include "types/command_type.h"
#include "types/requirable_type.h"
#include "types/unit_type.h"

namespace Zorvan { namespace Game {

Faction::Faction(const FactionType *factionType) : factionType(factionType) {}

void Faction::setUnitCount(const UnitType *unitType, int count) { unitCounts[unitType] = count; }

int Faction::getCountForMaxUnitCount(const UnitType *unitType) const {
    const auto found = unitCounts.find(unitType);
    return found == unitCounts.end() ? 0 : found->second;
}

void Faction::finishUpgrade(const UpgradeType *upgradeType) { finishedUpgrades.insert(upgradeType); }

bool Faction::isUpgradeFinished(const UpgradeType *upgradeType) const {
    return finishedUpgrades.count(upgradeType) != 0;
}

bool Faction::belowUnitLimit(const UnitType *unitType) const {
    return unitType->getMaxUnitCount() <= 0 || getCountForMaxUnitCount(unitType) < unitType->getMaxUnitCount();
}

bool Faction::reqsOk(const RequirableType *requirableType) const {
    if (requirableType == nullptr) {
        return false;
    }
    for (int i = 0; i < requirableType->getUnitReqCount(); ++i) {
        if (getCountForMaxUnitCount(requirableType->getUnitReq(i)) <= 0) {
            return false;
        }
    }
    for (int i = 0; i < requirableType->getUpgradeReqCount(); ++i) {
        if (!isUpgradeFinished(requirableType->getUpgradeReq(i))) {
            return false;
        }
    }
    const UnitType *unitType = dynamic_cast<const UnitType *>(requirableType);
    return unitType == nullptr || belowUnitLimit(unitType);
}

bool Faction::reqsOk(const CommandType *commandType) const {
    if (commandType == nullptr) {
        return false;
    }
    const UnitType *producedUnit = dynamic_cast<const UnitType *>(commandType->getProducedType());
    if (producedUnit != nullptr && !belowUnitLimit(producedUnit)) {
        return false;
    }
    return reqsOk(static_cast<const RequirableType *>(commandType));
}

}}  // namespace Zorvan::Game
