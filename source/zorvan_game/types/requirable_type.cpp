#include "types/requirable_type.h"

#include "global/lang.h"
#include "types/unit_type.h"
#include "types/upgrade_type.h"

namespace Zorvan { namespace Game {

const UnitType *RequirableType::getUnitReq(int i) const {
    if (i < 0 || i >= getUnitReqCount()) return nullptr;
    return requiredUnits[static_cast<size_t>(i)];
}

const UpgradeType *RequirableType::getUpgradeReq(int i) const {
    if (i < 0 || i >= getUpgradeReqCount()) return nullptr;
    return requiredUpgrades[static_cast<size_t>(i)];
}

std::string RequirableType::upgradeName(const UpgradeType *upgradeType, bool translated) {
    return upgradeType->getName(translated);
}

std::string RequirableType::requirementsWord(bool translated) {
    return Lang::getInstance().getString("Reqs", translated ? "" : Lang::getDefaultLanguage());
}

std::string RequirableType::getReqDesc(bool translated) const {
    std::string list;
    for (const UnitType *unitType : requiredUnits) list += unitType->getName(translated) + "\n";
    for (const UpgradeType *upgradeType : requiredUpgrades) list += upgradeName(upgradeType, translated) + "\n";
    if (list.empty()) return getName(translated);
    return getName(translated) + " " + requirementsWord(translated) + ":\n" + list;
}

}}  // namespace Zorvan::Game
