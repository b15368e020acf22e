#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace Zorvan { namespace Game {

class CommandType;
class FogOfWarSkillType;
class Unit;

// The world's record of which fog-of-war skill applies to which unit: at most
// one per unit, replaced by a later registration.
class FogOfWarRegistry {
public:
    FogOfWarRegistry() = default;
    FogOfWarRegistry(const FogOfWarRegistry &) = delete;
    FogOfWarRegistry &operator=(const FogOfWarRegistry &) = delete;

    void registerSkill(const Unit *unit, const FogOfWarSkillType *skillType);
    void removeUnit(const Unit *unit);

    // What a unit's change of skill means for it: while its current command
    // (null: none) attaches the new skill's name, the command's fog-of-war
    // skill is registered for the unit; otherwise the unit's registration goes.
    void onSkillChanged(const Unit *unit, const CommandType *currentCommandType, const std::string &newSkillName);

    // The registered skill of the unit, null when none.
    const FogOfWarSkillType *getSkillType(const Unit *unit) const;
    std::size_t getCount() const { return skills.size(); }
    const std::map<const Unit *, const FogOfWarSkillType *> &getSkills() const { return skills; }

private:
    std::map<const Unit *, const FogOfWarSkillType *> skills;
};

}}  // namespace Zorvan::Game
