#pragma once

#include <memory>
#include <vector>

namespace Shared { namespace Graphics {
class ParticleManager;
class ProjectileParticleSystem;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// Deletes a projectile read from a saved game that no manager took, with its
// child effects and splash.
struct DeleteRestoredProjectile {
    void operator()(Shared::Graphics::ProjectileParticleSystem *projectile) const;
};
typedef std::unique_ptr<Shared::Graphics::ProjectileParticleSystem, DeleteRestoredProjectile> RestoredProjectile;

// The projectiles in flight that the units of a saved game bring back. They
// wait here until every unit is read, then go to the particle manager in the
// order they had there at saving: projectiles that land in one frame hit in
// that order, as in the match that was never saved. A load that fails before
// that deletes them with this list.
class RestoredProjectiles {
public:
    RestoredProjectiles();
    ~RestoredProjectiles();
    RestoredProjectiles(const RestoredProjectiles &) = delete;
    RestoredProjectiles &operator=(const RestoredProjectiles &) = delete;

    // managerIndex is the projectile's place among the managed systems at
    // saving; projectiles of equal places keep the order they were added in.
    void add(int managerIndex, RestoredProjectile projectile);
    // Hands every waiting projectile, with the splash it brought, to the
    // manager, and empties the list.
    void handTo(Shared::Graphics::ParticleManager &manager);
    int getCount() const { return static_cast<int>(entries.size()); }

private:
    struct Entry {
        int managerIndex;
        RestoredProjectile projectile;
    };
    std::vector<Entry> entries;
};

}}  // namespace Zorvan::Game
