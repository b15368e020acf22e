#include "graphics/renderer.h"

#include <atomic>

namespace Zorvan { namespace Game {

namespace {
std::atomic<Shared::Graphics::RendererInterface *> currentRenderer{nullptr};
}

Shared::Graphics::RendererInterface *Renderer::getInstance() { return currentRenderer.load(); }

void Renderer::setInstance(Shared::Graphics::RendererInterface *renderer) { currentRenderer.store(renderer); }

}}  // namespace Zorvan::Game
