#pragma once

#include "graphics/vec.h"
#include "types/total_upgrade.h"

namespace Zorvan { namespace Game {

class Command;
class Faction;
class FogOfWarRegistry;
class SkillType;
class UnitType;

// A live unit as the content types read it: identity, hit points, type,
// faction, its upgrade total, the current skill with its animation state and
// the current command. This is the least the content types need; the unit of
// the units issue, with its command queue, movement and effects, replaces it.
class Unit {
public:
    Unit(int id, const UnitType *type, Faction *faction, int factionIndex);
    // A unit is one object of the match that others point at.
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;

    int getId() const { return id; }
    int getHp() const { return hp; }
    void setHp(int value) { hp = value; }
    const UnitType *getType() const { return type; }
    void setType(const UnitType *value) { type = value; }
    Faction *getFaction() const { return faction; }
    int getFactionIndex() const { return factionIndex; }

    // The sum of the unit's upgrades, level and boosts; each unit holds
    // exactly one.
    TotalUpgrade *getTotalUpgrade() { return &totalUpgrade; }
    const TotalUpgrade *getTotalUpgrade() const { return &totalUpgrade; }

    // The cell the unit stands on; getCenteredPos adds half its type's size
    // (integer division). getCenteredPos raises talvor_runtime_error
    // "ERROR: type == NULL" for a unit without type.
    const Shared::Graphics::Vec2<int> &getPos() const { return pos; }
    void setPos(const Shared::Graphics::Vec2<int> &value) { pos = value; }
    Shared::Graphics::Vec2<int> getCenteredPos() const;

    // True when the other unit's faction is allied to this one's; raises
    // talvor_runtime_error "ERROR: unit == NULL" for no unit.
    bool isAlly(const Unit *unit) const;

    // The skill the unit runs. Entering another skill resets the animation
    // state below and applies the current command's fog-of-war rule: the
    // command's fog-of-war skill is registered for the unit while the new
    // skill is one of its attachments, and the registration is removed
    // otherwise (also without a command).
    const SkillType *getCurrSkill() const { return currSkill; }
    void setCurrSkill(const SkillType *skill);
    // The world's fog-of-war registration the unit reports its skill changes
    // to; null (no world) skips the rule.
    void setFogOfWarRegistry(FogOfWarRegistry *registry) { fogOfWarRegistry = registry; }

    // The animation of the current skill drawn last (-1: none yet) and how
    // many random animation cycles it has run.
    int getLastModelIndexForCurrSkillType() const { return lastModelIndexForCurrSkillType; }
    void setLastModelIndexForCurrSkillType(int value) { lastModelIndexForCurrSkillType = value; }
    int getAnimationRandomCycleCount() const { return animationRandomCycleCount; }
    void setAnimationRandomCycleCount(int value) { animationRandomCycleCount = value; }

    // The command the unit carries out, not owned; null without one.
    const Command *getCurrCommand() const { return currCommand; }
    void setCurrCommand(const Command *command) { currCommand = command; }

private:
    int id;
    int hp = 0;
    const UnitType *type;
    Faction *faction;
    int factionIndex;
    TotalUpgrade totalUpgrade;
    Shared::Graphics::Vec2<int> pos;
    const SkillType *currSkill = nullptr;
    int lastModelIndexForCurrSkillType = -1;
    int animationRandomCycleCount = 0;
    const Command *currCommand = nullptr;
    FogOfWarRegistry *fogOfWarRegistry = nullptr;
};

}}  // namespace Zorvan::Game
