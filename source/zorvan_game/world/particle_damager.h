#pragma once

#include "graphics/particle_observer.h"
#include "type_instances/unit_reference.h"
#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

class AttackSkillType;
class Game;
class GameCamera;
class ProjectileType;
class Unit;
class UnitUpdater;

// Applies the damage of one projectile when it arrives: the observer of the
// projectile's particle system, made when the projectile starts. It belongs
// to nobody but itself: update deletes it, and a system deleted before its
// projectile arrived deletes it with itself.
class ParticleDamager : public Shared::Graphics::ParticleObserver {
public:
    // What loadGame needs: the match and the unit whose system is restored.
    struct LoadContext {
        Game *game;
        const Unit *owner;
    };

    ParticleDamager(const Unit *attacker, const AttackSkillType *ast, const ProjectileType *projectileType,
                    UnitUpdater *unitUpdater, GameCamera *gameCamera, const Vec2i &targetPos, int targetField);
    // Empty, for loadGame.
    ParticleDamager() = default;

    // The projectile arrived: the hit, its sound, spawns and shake, unless
    // the attacker left the match. Deletes the damager.
    void update(Shared::Graphics::ParticleSystem *particleSystem) override;
    // Child "ParticleDamager": the attacker's "UnitReference", "astName",
    // "astClass", "targetPos", "targetField", and "projectileIndex", the
    // projectile's place in the skill's list, by which it comes back.
    void saveGame(Shared::Xml::XmlNode *particleSystemNode) override;
    // context is a LoadContext.
    void loadGame(const Shared::Xml::XmlNode *particleSystemNode, void *context) override;

    const AttackSkillType *getAttackSkill() const { return ast; }
    const ProjectileType *getProjectileType() const { return projectileType; }
    const UnitReference &getAttackerRef() const { return attackerRef; }
    const Vec2i &getTargetPos() const { return targetPos; }
    int getTargetField() const { return targetField; }

private:
    // The projectile's place in the skill's list, -1 when it is not there.
    int projectileIndex() const;
    void playImpactSound(const Unit *attacker, const Shared::Graphics::ParticleSystem *particleSystem) const;
    void shake() const;

    UnitReference attackerRef;
    const AttackSkillType *ast = nullptr;
    const ProjectileType *projectileType = nullptr;
    UnitUpdater *unitUpdater = nullptr;
    GameCamera *gameCamera = nullptr;
    Vec2i targetPos;
    int targetField = 0;
};

}}  // namespace Zorvan::Game
