/*
 * Copies a unit type's statistics and per-skill figures into a plain value record. Numbers and
 * skill names are copied out, so the result keeps no pointer to the unit type.
 */
#include "types/upgrade_base_values.h"

#include "types/attack_skill_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"

namespace Zorvan { namespace Game {

UpgradeBaseValues UpgradeBaseValues::fromUnitType(const UnitType *unitType) {
    UpgradeBaseValues values;
    values.maxHp = unitType->getMaxHp();
    values.hpRegeneration = unitType->getHpRegeneration();
    values.maxEp = unitType->getMaxEp();
    values.epRegeneration = unitType->getEpRegeneration();
    values.sight = unitType->getSight();
    values.armor = unitType->getArmor();
    const int skillCount = unitType->getSkillTypeCount();
    values.skills.reserve(static_cast<std::size_t>(skillCount));
    for (int i = 0; i < skillCount; ++i) {
        // A skill that failed to load in validation mode leaves an empty entry.
        const SkillType *skillType = unitType->getSkillType(i);
        // Skipping closes the gap: with three skills and the second one empty, the third lands at
        // index 1, so a position in this list need not equal the unit type's skill index.
        if (skillType == nullptr) {
            continue;
        }
        values.skills.emplace_back();
        Skill &skill = values.skills.back();
        skill.name = skillType->getName();
        skill.skillClass = skillType->getClass();
        skill.speed = skillType->getSpeed();
        // Other kinds of skill keep both attack figures at 0.
        if (const auto *attackSkill = dynamic_cast<const AttackSkillType *>(skillType)) {
            skill.attackStrength = attackSkill->getAttackStrength();
            skill.attackRange = attackSkill->getAttackRange();
        }
    }
    return values;
}

}}  // namespace Zorvan::Game
