#pragma once

#include <vector>

namespace Shared { namespace Graphics {

class ModelRenderer;
class ParticleOwner;
class ParticleRenderer;
class ParticleSystem;

// The live particle systems of one renderer, in the order they were handed
// over. Once managed, a system belongs to the manager, which is the only one
// that deletes it: when it has faded out with no live particle, when its
// owner's systems are cleaned up, or at end. Every system that leaves is told
// to its owner first (ParticleOwner::end). Used by one thread only.
class ParticleManager {
public:
    ParticleManager() = default;
    // As end.
    ~ParticleManager();
    ParticleManager(const ParticleManager &) = delete;
    ParticleManager &operator=(const ParticleManager &) = delete;

    // Appends the system, then its children (the last child first), and theirs
    // after each. A system that is already managed is left where it is, so it
    // can never be deleted twice. A null system is ignored. The systems of a
    // manager nobody draws are marked undrawn.
    void manage(ParticleSystem *particleSystem);
    // For a manager whose systems are never drawn (a headless match); set
    // before any system is handed over.
    void setUndrawn(bool value) { undrawn = value; }
    // One step of every system; the systems that faded out are deleted after
    // all were updated.
    void update();
    // Draws every visible system.
    void render(ParticleRenderer *particleRenderer, ModelRenderer *modelRenderer) const;
    // Removes and deletes the named systems that are managed (each once, the
    // last named first); others are left alone. Empties the list.
    void cleanupParticleSystems(std::vector<ParticleSystem *> &particleSystems);
    // Removes and deletes every system of that owner.
    void cleanupOwnedParticleSystems(ParticleOwner *particleOwner);
    // Removes and deletes every system, the last first.
    void end();

    bool hasParticleSystem(const ParticleSystem *particleSystem) const;
    // Whether a system of that kind (ParticleSystem::Kind; 0 for any kind) is
    // still live: unit systems and fires count only while they are visible or
    // fading, the other kinds as long as they are managed.
    bool hasActiveParticleSystem(int type) const;
    int getParticleSystemCount() const { return static_cast<int>(particleSystems.size()); }
    const std::vector<ParticleSystem *> &getParticleSystems() const { return particleSystems; }

private:
    // Unit systems and fires of units that are out of sight wait, frozen, until
    // they are seen again or fade.
    static bool isUpdateDue(const ParticleSystem *particleSystem);

    std::vector<ParticleSystem *> particleSystems;
    bool undrawn = false;
    // Reused by update, so that a frame in which systems end allocates
    // nothing once the list has grown to its working size.
    std::vector<ParticleSystem *> removals;
};

}}  // namespace Shared::Graphics
