#pragma once

#include <string>
#include <vector>

#include "types/displayable_type.h"

namespace Zorvan { namespace Game {

class UnitType;
class UpgradeType;

// A displayable element that needs unit types and finished upgrades of its
// faction before it can be used. The listed types are not owned.
class RequirableType : public DisplayableType {
public:
    typedef std::vector<const UnitType *> UnitReqs;
    typedef std::vector<const UpgradeType *> UpgradeReqs;

    int getUnitReqCount() const { return static_cast<int>(requiredUnits.size()); }
    int getUpgradeReqCount() const { return static_cast<int>(requiredUpgrades.size()); }
    // Null for a position outside the list.
    const UnitType *getUnitReq(int i) const;
    const UpgradeType *getUpgradeReq(int i) const;

    // The element's name alone without requirements; otherwise the name, " ",
    // the word for requirements, ":\n" and one line per required unit type,
    // then per required upgrade.
    virtual std::string getReqDesc(bool translated = false) const;

protected:
    // The language text of "Reqs": the current language when translated,
    // English otherwise.
    static std::string requirementsWord(bool translated);
    static std::string upgradeName(const UpgradeType *upgradeType, bool translated);

    UnitReqs requiredUnits;
    UpgradeReqs requiredUpgrades;
};

}}  // namespace Zorvan::Game
