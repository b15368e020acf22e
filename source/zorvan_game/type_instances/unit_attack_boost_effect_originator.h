#pragma once

#include <memory>
#include <vector>

#include "type_instances/unit_attack_boost_effect.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class SkillType;
class Unit;
class World;

// What a unit whose skill carries an attack boost hands out: the skill last
// seen, the ids of the units that hold its boost, in the order they got it,
// and the effect drawn on the giver while any unit holds it. Each unit holds
// one.
class UnitAttackBoostEffectOriginator {
public:
    static const char *const saveNodeName;  // "UnitAttackBoostEffectOriginator"

    UnitAttackBoostEffectOriginator() = default;
    virtual ~UnitAttackBoostEffectOriginator() = default;
    UnitAttackBoostEffectOriginator(const UnitAttackBoostEffectOriginator &) = delete;
    UnitAttackBoostEffectOriginator &operator=(const UnitAttackBoostEffectOriginator &) = delete;

    const SkillType *getSkillType() const { return skillType; }
    void setSkillType(const SkillType *value) { skillType = value; }
    std::vector<int> &getBoostedUnitIds() { return currentAttackBoostUnits; }
    const std::vector<int> &getBoostedUnitIds() const { return currentAttackBoostUnits; }
    bool isBoosting(int unitId) const;
    // Room for the units around the originator, kept between frames so the
    // frame update does not allocate.
    std::vector<Unit *> &getCandidates() { return candidates; }

    // The effect drawn on the giver; null while none is drawn.
    UnitAttackBoostEffect *getAppliedEffect() const { return currentAppliedEffect.get(); }
    void setAppliedEffect(UnitAttackBoostEffect *effect) { currentAppliedEffect.reset(effect); }

    // Adds the "UnitAttackBoostEffectOriginator" child to unitNode.
    virtual void saveGame(Shared::Xml::XmlNode *unitNode) const;
    // Reads unitNode's "UnitAttackBoostEffectOriginator" child for unit. The
    // giver's drawn effect starts anew when the node has one. A skill the
    // unit's type lacks raises talvor_runtime_error.
    virtual void loadGame(const Shared::Xml::XmlNode *unitNode, Unit *unit, const World *world);

private:
    const SkillType *skillType = nullptr;
    std::vector<int> currentAttackBoostUnits;
    std::unique_ptr<UnitAttackBoostEffect> currentAppliedEffect;
    std::vector<Unit *> candidates;
};

}}  // namespace Zorvan::Game
