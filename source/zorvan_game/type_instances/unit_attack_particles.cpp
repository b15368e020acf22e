// A unit's projectiles in flight in saved games. They are written with the
// unit that fired them, each with the splash it starts on landing and the
// damager that applies its hit, and read back into a new projectile that
// lands at the same frame with the same damage as in the match that was
// never saved.
//
// The unit does not list its projectiles while they fly (their number would
// enter its checksum, and a projectile goes on flying after its attacker is
// gone): the writer finds them in the particle manager by the attacker their
// damager names. A trail or a burst whose hit is done carries nothing of the
// match and is not written.

#include <climits>
#include <memory>
#include <string>

#include "graphics/game_particle_system.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/particle_system_type_splash.h"
#include "graphics/projectile_particle_system.h"
#include "graphics/splash_particle_system.h"
#include "graphics/unit_particle_system_type.h"
#include "graphics/texture2d.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/attack_skill_type.h"
#include "types/projectile_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/particle_damager.h"
#include "world/restored_projectiles.h"
#include "world/unit_updater.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::GameParticleSystem;
using Shared::Graphics::ParticleManager;
using Shared::Graphics::ParticleSystem;
using Shared::Graphics::ProjectileParticleSystem;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const listName = "attackParticleSystems";
const char *const projectileName = "ProjectileParticleSystem";
const char *const managerIndexName = "managerIndex";
// What the particle types make a projectile with.
const int projectileParticleCount = 1000;
// Far more than any attack keeps in the air at once; a longer list comes
// from a damaged or hostile file.
const int maxSavedProjectiles = 256;

const ParticleDamager *damagerOf(const ProjectileParticleSystem *projectile) {
    return dynamic_cast<const ParticleDamager *>(projectile->getObserver());
}

// The element that the projectile's base system wrote, where its damager is.
const XmlNode *baseSystemNode(const XmlNode *projectileNode) {
    return projectileNode->getChild("AttackParticleSystem")
        ->getChild("GameParticleSystem")
        ->getChild("ParticleSystem");
}

// Textures and models are not in the saved game: the types the damager names
// give them back, to the system and, where the type still has as many, to
// its child effects, as they gave them when the projectile was fired.
void restoreLooks(GameParticleSystem *system, const ParticleSystemType *type) {
    if (system == nullptr || type == nullptr) {
        return;
    }
    system->setTexture(type->getTexture());
    if (!system->getModelFileLoadDeferred().empty()) {
        system->setModel(type->getModel());
    }
    if (system->getChildCount() != type->getChildCount()) {
        return;
    }
    for (int i = 0; i < system->getChildCount(); ++i) {
        restoreLooks(dynamic_cast<GameParticleSystem *>(system->getChild(i)), type->getChild(i));
    }
}

void restoreLooks(ProjectileParticleSystem &projectile, const ParticleDamager &damager) {
    const ProjectileType *projectileType = damager.getProjectileType();
    restoreLooks(&projectile,
                 projectileType != nullptr ? projectileType->getProjectileParticleSystemType() : nullptr);
    restoreLooks(projectile.getNextParticleSystem(),
                 damager.getAttackSkill() != nullptr ? damager.getAttackSkill()->getSplashParticleType() : nullptr);
}

}  // namespace

bool Unit::firedProjectile(const ProjectileParticleSystem *projectile) const {
    const ParticleDamager *damager = damagerOf(projectile);
    return damager != nullptr && damager->getAttackerRef().getUnitId() == id &&
           damager->getAttackerRef().getFaction() == faction;
}

void Unit::saveAttackParticleSystems(XmlNode *node) const {
    World *world = getWorld();
    ParticleManager *manager = world != nullptr ? world->getUnitUpdater()->getParticleManager() : nullptr;
    if (manager == nullptr) {
        return;
    }
    const std::vector<ParticleSystem *> &systems = manager->getParticleSystems();
    XmlNode *listNode = nullptr;
    // The place among the match's projectiles, not among all its effects: a
    // loaded match holds the projectiles again, in this order, but not the
    // effects the file leaves out, so a save of it writes the same places.
    int rank = -1;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        const auto *projectile = dynamic_cast<const ProjectileParticleSystem *>(systems[i]);
        if (projectile == nullptr) {
            continue;
        }
        ++rank;
        if (!firedProjectile(projectile)) {
            continue;
        }
        if (listNode == nullptr) {
            listNode = node->addChild(listName);
        }
        projectile->saveGame(listNode);
        XmlNode *projectileNode = listNode->getChildAt(static_cast<unsigned int>(listNode->getChildCount() - 1));
        projectileNode->addAttribute(managerIndexName, std::to_string(rank));
    }
}

void Unit::loadAttackParticleSystems(const XmlNode *node, World *world) {
    if (!node->hasChild(listName)) {
        return;
    }
    const XmlNode *listNode = node->getChild(listName);
    if (listNode->getChildCount() > static_cast<std::size_t>(maxSavedProjectiles)) {
        throw talvor_runtime_error("Saved unit " + std::to_string(id) + " has " +
                                   std::to_string(listNode->getChildCount()) + " projectiles in flight (at most " +
                                   std::to_string(maxSavedProjectiles) + ")");
    }
    for (std::size_t i = 0; i < listNode->getChildCount(); ++i) {
        const XmlNode *child = listNode->getChildAt(static_cast<unsigned int>(i));
        if (child->getName() != projectileName) {
            // Written by a later version, perhaps: what it was is not known
            // here, and nothing else depends on it.
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "Saved unit %d: skipped the attack effect [%s], which is not a projectile\n", id,
                                     child->getName().c_str());
            continue;
        }
        restoreProjectile(child, world);
    }
}

void Unit::restoreProjectile(const XmlNode *projectileNode, World *world) {
    RestoredProjectile projectile(new ProjectileParticleSystem(projectileParticleCount));
    projectile->loadGame(projectileNode);
    const XmlNode *systemNode = baseSystemNode(projectileNode);
    if (!systemNode->hasChild("ParticleDamager")) {
        // Only projectiles with a hit to come are written.
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "Saved unit %d: skipped a projectile that carries no damage\n", id);
        return;
    }
    // Owned by the projectile from here, so that an error below frees it.
    ParticleDamager *damager = new ParticleDamager();
    projectile->setObserver(damager);
    ParticleDamager::LoadContext context{world->getGame(), this};
    damager->loadGame(systemNode, &context);
    if (damager->getAttackerRef().getUnitId() != id || damager->getAttackerRef().getFaction() != faction) {
        throw talvor_runtime_error("Saved projectile of unit " + std::to_string(id) + " names unit " +
                                   std::to_string(damager->getAttackerRef().getUnitId()) + " as its attacker");
    }
    restoreLooks(*projectile, *damager);
    const int managerIndex = projectileNode->hasAttribute(managerIndexName)
                                 ? projectileNode->getAttribute(managerIndexName)->getIntValue()
                                 : INT_MAX;
    world->getUnitUpdater()->getRestoredProjectiles().add(managerIndex, std::move(projectile));
}

}}  // namespace Zorvan::Game
