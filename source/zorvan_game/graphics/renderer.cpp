#include "graphics/renderer.h"

#include <atomic>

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

}}  // namespace Zorvan::Game
