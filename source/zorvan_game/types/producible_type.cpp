/*
 * Looks up the costs of a producible element and turns its requirements into text. The full
 * description is assembled from the resource part and the unit and upgrade part, both asked for
 * with line breaks.
 */
#include "types/producible_type.h"

#include "types/resource_type.h"
#include "types/unit_type.h"
#include "util/conversion.h"

namespace Zorvan { namespace Game {

const Resource *ProducibleType::getCost(int i) const {
    if (i < 0 || i >= getCostCount()) return nullptr;
    // Points into the cost list, so it stays valid just as long as that list is unchanged.
    return &costs[static_cast<size_t>(i)];
}

const Resource *ProducibleType::getCost(const ResourceType *resourceType) const {
    for (const Resource &cost : costs) {
        if (cost.getType() == resourceType) return &cost;
    }
    return nullptr;
}

std::string ProducibleType::getReqDesc(bool ignoreResourceRequirements, bool translated) const {
    std::string text = getName(translated) + " " + requirementsWord(translated) + ":\n";
    if (!ignoreResourceRequirements) text += getResourceReqDesc(true, translated);
    return text + getUnitAndUpgradeReqDesc(true, translated);
}

std::string ProducibleType::getResourceReqDesc(bool lineBreaks, bool translated) const {
    const char *separator = lineBreaks ? "\n" : " ";
    std::string text;
    for (const Resource &cost : costs) {
        // Amounts 100 and 0 give one line, for the 100. The type is tested before its name is read
        // below.
        if (cost.getAmount() == 0 || cost.getType() == nullptr) continue;
        text += cost.getType()->getName(translated) + ": " + Shared::Util::formatInt64(cost.getAmount()) + separator;
    }
    return text;
}

std::string ProducibleType::getUnitAndUpgradeReqDesc(bool lineBreaks, bool translated) const {
    const char *separator = lineBreaks ? "\n" : " ";
    std::string text;
    for (const UnitType *unitType : requiredUnits) text += unitType->getName(translated) + separator;
    // Upgrade names go through a helper, as UpgradeType is not a complete type here.
    for (const UpgradeType *upgradeType : requiredUpgrades) text += upgradeName(upgradeType, translated) + separator;
    return text;
}

}}  // namespace Zorvan::Game
