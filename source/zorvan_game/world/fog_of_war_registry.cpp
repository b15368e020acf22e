/*
 * Keeps one map from unit to fog-of-war skill, which onSkillChanged() updates through
 * registerSkill() and removeUnit(). The unit pointer serves only as a key, so an entry stays until
 * one of these calls replaces or erases it.
 */
#include "world/fog_of_war_registry.h"

#include "types/command_type.h"

namespace Zorvan { namespace Game {

void FogOfWarRegistry::registerSkill(const Unit *unit, const FogOfWarSkillType *skillType) {
    skills[unit] = skillType;
}

void FogOfWarRegistry::removeUnit(const Unit *unit) { skills.erase(unit); }

void FogOfWarRegistry::onSkillChanged(const Unit *unit, const CommandType *currentCommandType,
                                      const std::string &newSkillName) {
    if (currentCommandType != nullptr && currentCommandType->hasFogOfWarSkillAttachment(newSkillName)) {
        registerSkill(unit, currentCommandType->getFogOfWarSkillType());
    } else {
        // Erasing a unit that has no entry does nothing, so this needs no check.
        removeUnit(unit);
    }
}

const FogOfWarSkillType *FogOfWarRegistry::getSkillType(const Unit *unit) const {
    const std::map<const Unit *, const FogOfWarSkillType *>::const_iterator it = skills.find(unit);
    return it == skills.end() ? nullptr : it->second;
}

}}  // namespace Zorvan::Game
