/*
 * Holds a flat list of particle systems, updates and renders them, and deletes them when they have
 * faded out, when their owner is cleaned up, or at the end. update() first advances the systems
 * that are due and collects the finished ones, then hands these to cleanupParticleSystems(). Each
 * removal takes the system off the list, calls the owner back and deletes the system, in that
 * order.
 */
#include "graphics/particle_manager.h"

#include <algorithm>
#include <cinttypes>

#include "graphics/particle_system.h"
#include "platform/common/chrono.h"
#include "util/system_flags.h"

namespace Shared { namespace Graphics {

using Shared::Util::SystemFlags;

ParticleManager::~ParticleManager() { end(); }

bool ParticleManager::hasParticleSystem(const ParticleSystem *particleSystem) const {
    return std::find(particleSystems.begin(), particleSystems.end(), particleSystem) != particleSystems.end();
}

// Lists a system and then, recursively, its children, last child first. Parent and children become
// separate entries, each updated, rendered and deleted on its own. The duplicate check keeps a
// system from being listed, and later deleted, twice.
void ParticleManager::manage(ParticleSystem *particleSystem) {
    if (particleSystem == nullptr || hasParticleSystem(particleSystem)) {
        return;
    }
    particleSystems.push_back(particleSystem);
    if (undrawn) {
        particleSystem->setDrawn(false);
    }
    for (int i = particleSystem->getChildCount() - 1; i >= 0; --i) {
        manage(particleSystem->getChild(i));
    }
}

// Unit and fire systems rest while they are invisible. A fading one is still due, since it has to
// use up its last particles before update() can remove it.
bool ParticleManager::isUpdateDue(const ParticleSystem *particleSystem) {
    const int kind = particleSystem->getParticleSystemType();
    if (kind != ParticleSystem::pstUnit && kind != ParticleSystem::pstFire) {
        return true;
    }
    return particleSystem->isVisible() || particleSystem->getState() == ParticleSystem::sFade;
}

// Type 0 accepts every kind. Systems resting by the rule of isUpdateDue() do not count as active.
bool ParticleManager::hasActiveParticleSystem(int type) const {
    for (const ParticleSystem *particleSystem : particleSystems) {
        if (particleSystem == nullptr || !isUpdateDue(particleSystem)) {
            continue;
        }
        if (type == 0 || particleSystem->getParticleSystemType() == type) {
            return true;
        }
    }
    return false;
}

void ParticleManager::update() {
    const bool timed = SystemFlags::getFlagsForType(SystemFlags::debugPerformance).enabled;
    Shared::PlatformCommon::Chrono chrono;
    if (timed) {
        chrono.start();
    }
    const int particleSystemCount = static_cast<int>(particleSystems.size());
    int currentParticleCount = 0;

    // Systems collected in an update that raised stay listed and are found
    // again by a later update.
    removals.clear();
    // Indexed, with the size read again on every pass: an owner's callback may
    // hand new systems to the manager while the others are updated.
    for (size_t i = 0; i < particleSystems.size(); ++i) {
        ParticleSystem *particleSystem = particleSystems[i];
        if (particleSystem == nullptr) {
            continue;
        }
        // Counted before the due check, so the logged total includes the particles of resting
        // systems.
        currentParticleCount += particleSystem->getAliveParticleCount();
        if (!isUpdateDue(particleSystem)) {
            continue;
        }
        particleSystem->update();
        // Both conditions are needed: a playing system may be empty for a moment between
        // emissions, and a fading one still has particles to show.
        if (particleSystem->getAliveParticleCount() == 0 && particleSystem->getState() == ParticleSystem::sFade) {
            removals.push_back(particleSystem);
        }
    }
    // Removal waits until the loop is over, because erasing entries during it would shift the
    // indexes and skip systems.
    cleanupParticleSystems(removals);

    if (timed && chrono.getMillis() > 0) {
        SystemFlags::handleDebug(SystemFlags::debugPerformance,
                                 "In [%s::%s] Line: %d took msecs: %" PRId64
                                 ", particleSystemCount = %d, currentParticleCount = %d\n",
                                 __FILE__, "Shared::Graphics::ParticleManager::update", __LINE__,
                                 chrono.getMillis(), particleSystemCount, currentParticleCount);
    }
}

void ParticleManager::render(ParticleRenderer *particleRenderer, ModelRenderer *modelRenderer) const {
    for (const ParticleSystem *particleSystem : particleSystems) {
        if (particleSystem != nullptr && particleSystem->isVisible()) {
            particleSystem->render(particleRenderer, modelRenderer);
        }
    }
}

// Walks the given list from its back and leaves it empty. Entries no longer listed in
// particleSystems are passed over without being dereferenced, so a pointer that occurs twice is
// deleted once.
void ParticleManager::cleanupParticleSystems(std::vector<ParticleSystem *> &doomed) {
    for (size_t j = doomed.size(); j-- > 0;) {
        ParticleSystem *particleSystem = doomed[j];
        if (particleSystem == nullptr) {
            continue;
        }
        const auto found = std::find(particleSystems.begin(), particleSystems.end(), particleSystem);
        if (found == particleSystems.end()) {
            continue;
        }
        // Out of the list first: the owner's callback and the destructor of a
        // game system (which fades its children) must not find it listed.
        particleSystems.erase(found);
        particleSystem->callParticleOwnerEnd(particleSystem);
        delete particleSystem;
    }
    doomed.clear();
}

void ParticleManager::cleanupOwnedParticleSystems(ParticleOwner *particleOwner) {
    if (particleOwner == nullptr || particleSystems.empty()) {
        return;
    }
    // The matches are gathered first because cleanupParticleSystems() erases from the very list
    // this loop walks.
    std::vector<ParticleSystem *> owned;
    for (ParticleSystem *particleSystem : particleSystems) {
        if (particleSystem != nullptr && particleSystem->getParticleOwner() == particleOwner) {
            owned.push_back(particleSystem);
        }
    }
    if (!owned.empty()) {
        cleanupParticleSystems(owned);
    }
}

// Takes systems from the back until none is left. The list is tested again after each callback, so
// a system that an owner adds meanwhile is ended too.
void ParticleManager::end() {
    while (!particleSystems.empty()) {
        ParticleSystem *particleSystem = particleSystems.back();
        particleSystems.pop_back();
        if (particleSystem != nullptr) {
            particleSystem->callParticleOwnerEnd(particleSystem);
            delete particleSystem;
        }
    }
}

}}  // namespace Shared::Graphics
