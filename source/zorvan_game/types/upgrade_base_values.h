#pragma once

#include <string>
#include <vector>

#include "types/skill_class.h"

namespace Zorvan { namespace Game {

class UnitType;

// The unit type's own figures that percentage upgrades are taken of: its
// statistics and, per skill, the values a bonus can be a share of. A total
// sums an upgrade against these, so the sum depends on nothing but numbers.
struct UpgradeBaseValues {
    struct Skill {
        std::string name;
        SkillClass skillClass = scStop;
        int speed = 0;
        int attackStrength = 0;  // attack skills only
        int attackRange = 0;     // attack skills only
    };

    int maxHp = 0;
    int hpRegeneration = 0;
    int maxEp = 0;
    int epRegeneration = 0;
    int sight = 0;
    int armor = 0;
    std::vector<Skill> skills;  // in the unit type's skill order

    // The figures of a loaded unit type.
    static UpgradeBaseValues fromUnitType(const UnitType *unitType);
};

}}  // namespace Zorvan::Game
