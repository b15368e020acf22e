/*
 * Collects restored projectiles, owning them until handTo sorts them by their saved places and
 * passes them to the particle manager. Whatever is still waiting at destruction goes through
 * DeleteRestoredProjectile.
 */
#include "world/restored_projectiles.h"

#include <algorithm>

#include "graphics/particle_manager.h"
#include "graphics/projectile_particle_system.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::AttackParticleSystem;
using Shared::Graphics::ParticleManager;
using Shared::Graphics::ProjectileParticleSystem;

void DeleteRestoredProjectile::operator()(ProjectileParticleSystem *projectile) const {
    AttackParticleSystem::deleteRestored(projectile);
}

RestoredProjectiles::RestoredProjectiles() = default;

RestoredProjectiles::~RestoredProjectiles() = default;

void RestoredProjectiles::add(int managerIndex, RestoredProjectile projectile) {
    if (projectile != nullptr) {
        entries.push_back(Entry{managerIndex, std::move(projectile)});
    }
}

void RestoredProjectiles::handTo(ParticleManager &manager) {
    // The sort has to be stable to keep equal places in the order they were added.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.managerIndex < b.managerIndex; });
    for (Entry &entry : entries) {
        // release gives up ownership, so clearing the list below deletes nothing.
        AttackParticleSystem::manageRestored(manager, entry.projectile.release());
    }
    entries.clear();
}

}}  // namespace Zorvan::Game
