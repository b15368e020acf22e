#include "graphics/renderer.h"

#include <atomic>

#include "graphics/particle_manager.h"

namespace Zorvan { namespace Game {

namespace {
std::atomic<Shared::Graphics::RendererInterface *> currentRenderer{nullptr};
std::atomic<Shared::Graphics::ParticleManager *> gameParticleManager{nullptr};
}

Shared::Graphics::RendererInterface *Renderer::getInstance() { return currentRenderer.load(); }

void Renderer::setInstance(Shared::Graphics::RendererInterface *renderer) { currentRenderer.store(renderer); }

Shared::Graphics::ParticleManager *Renderer::getGameParticleManager() { return gameParticleManager.load(); }

void Renderer::setGameParticleManager(Shared::Graphics::ParticleManager *manager) {
    gameParticleManager.store(manager);
}

bool Renderer::hasParticleSystem(const Shared::Graphics::ParticleSystem *particleSystem) {
    const Shared::Graphics::ParticleManager *manager = getGameParticleManager();
    return particleSystem != nullptr && manager != nullptr && manager->hasParticleSystem(particleSystem);
}

}}  // namespace Zorvan::Game
