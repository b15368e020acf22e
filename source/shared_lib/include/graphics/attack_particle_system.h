#pragma once

#include <string>

#include "graphics/game_particle_system.h"

namespace Shared { namespace Graphics {

class ParticleManager;

// The common base of the two effects of a ranged attack: the projectile that
// flies to its target and the splash that plays where it lands. A projectile
// and its splash form a linked pair; neither owns the other, both belong to the
// particle manager.
//
// Saved games write one partner inside the other's element. Reading such an
// element makes the partner anew; that partner belongs to the system that read
// it until manageRestored hands both to a manager (a system deleted before that
// deletes its unmanaged partner too).
class AttackParticleSystem : public GameParticleSystem {
public:
    // The largest saved effects a load accepts: the particle types make
    // projectiles and bursts of a thousand particles, with a few child
    // effects of at most the pool a loaded child is made with. Larger ones
    // come from a damaged or hostile file, and are refused before anything is
    // allocated for them.
    static constexpr int maxLoadedAttackParticleCount = 1000;
    static constexpr int maxLoadedChildCount = 16;
    static constexpr int maxLoadedChildParticleCount = 2000;

    explicit AttackParticleSystem(int particleCount);

    // Called by the particle type once it has configured the system.
    virtual void initParticleSystem() = 0;

    // Hands system to the manager and, when loadGame made its partner, the
    // partner right after it.
    static void manageRestored(ParticleManager &manager, AttackParticleSystem *system);
    // Deletes a system that loadGame made and no manager took, with the child
    // effects and the partner loading made for it: children are not owned by
    // their parent (a manager deletes each on its own), so deleting the system
    // alone would leave them behind.
    static void deleteRestored(AttackParticleSystem *system);

    void setSizeNoEnergy(float value) { sizeNoEnergy = value; }
    void setGravity(float value) { gravity = value; }
    float getSizeNoEnergy() const { return sizeNoEnergy; }
    float getGravity() const { return gravity; }

    // Whether the partner was made by loadGame and no manager holds it yet.
    bool hasUnmanagedPartner() const { return partnerUnmanaged; }

protected:
    // The linked partner, or null.
    virtual AttackParticleSystem *getPartner() const = 0;

    // The trail and the burst die by their energy alone, one unit per step;
    // a headless match flies many of them, and moving and colouring their
    // particles was much of its battle frames.
    bool agesUndrawnByEnergyAlone() const override { return true; }

    // The "AttackParticleSystem" element under parentNode, with the game
    // system's element inside.
    void saveAttackPart(Shared::Xml::XmlNode *parentNode) const;
    // Reads kindNode's "AttackParticleSystem" child; sizes beyond the
    // limits above raise talvor_runtime_error.
    void loadAttackPart(const Shared::Xml::XmlNode *kindNode);
    std::string attackPartText() const;
    static void checkSavedSizes(const Shared::Xml::XmlNode *attackNode);
    // Tells the owner "LINE: <line> <name> = <value>" about the flight or the
    // burst, for its synchronisation log.
    void logToOwner(int line, const char *name, float value) const;

    float sizeNoEnergy = 0.0f;
    float gravity = 0.0f;
    bool partnerUnmanaged = false;
};

}}  // namespace Shared::Graphics
