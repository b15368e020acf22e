#pragma once

#include <memory>

namespace Shared { namespace Graphics {
class UnitParticleSystem;
}}  // namespace Shared::Graphics

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class AttackBoost;
class Unit;
class UnitParticleSystemType;
class World;

// One attack boost acting on a unit: the boost, the unit that gives it and
// the effect drawn on the receiver. The receiving unit owns it from the
// boost's application until it is taken back, the unit morphs or the unit is
// destroyed. The giver keeps one of its own for the effect drawn on itself
// (with the boost but without a source).
//
// In play the giver takes its boosts back before it is removed, so the source
// pointer never dangles. A loaded effect knows its source only by id and
// looks it up on every use, since the giver may be read later or be gone.
class UnitAttackBoostEffect {
public:
    static const char *const saveNodeName;  // "UnitAttackBoostEffect"

    UnitAttackBoostEffect();
    UnitAttackBoostEffect(const AttackBoost *boost, const Unit *source);
    // Fades the drawn effect (the particle manager deletes it).
    virtual ~UnitAttackBoostEffect();
    UnitAttackBoostEffect(const UnitAttackBoostEffect &) = delete;
    UnitAttackBoostEffect &operator=(const UnitAttackBoostEffect &) = delete;

    // Adds a "UnitAttackBoostEffect" child to parentNode: the boost's node,
    // the source's id, faction type, unit type and boosting skill when the
    // source is found, then the drawn effect and its particle type.
    virtual void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Reads effectNode (a "UnitAttackBoostEffect" node) for unit. The boost
    // is found through the source's unit type and skill; an effect without a
    // boost found stays inert. With a boost, the particle effect of the
    // affected units (of the originator with applyToOriginator) starts anew.
    // Names the tech tree lacks raise talvor_runtime_error.
    virtual void loadGame(const Shared::Xml::XmlNode *effectNode, Unit *unit, const World *world,
                          bool applyToOriginator);

    const AttackBoost *getBoost() const { return boost; }
    void setBoost(const AttackBoost *value) { boost = value; }
    // The giving unit; null when it is unknown or gone.
    const Unit *getSource() const;
    // The giver's id as given or read; -1 when unknown.
    int getSourceUnitId() const { return sourceUnitId; }

    // Draws particleType (copied) on unit; savedTypeNode, when not null,
    // holds values saved for the copy. Nothing without unit particles.
    void startParticles(Unit *unit, const UnitParticleSystemType *particleType,
                        const Shared::Xml::XmlNode *savedTypeNode = nullptr);
    // Keeps the drawn effect on unit as it moves and turns.
    void moveParticles(const Unit *unit);
    Shared::Graphics::UnitParticleSystem *getParticleSystem() const { return particleSystem; }

private:
    int sourceUnitId = -1;
    const Unit *lookupUnit = nullptr;
    const Unit *source = nullptr;
    const AttackBoost *boost = nullptr;
    Shared::Graphics::UnitParticleSystem *particleSystem = nullptr;
    std::unique_ptr<UnitParticleSystemType> particleSystemType;
};

}}  // namespace Zorvan::Game
