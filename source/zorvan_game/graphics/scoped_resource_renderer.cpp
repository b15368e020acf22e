#include "graphics/scoped_resource_renderer.h"

namespace Zorvan { namespace Game {

bool font3DRenderingEnabled = true;

namespace {
ScopedResourceRenderer *currentRenderer = nullptr;
}

ScopedResourceRenderer *ScopedResourceRenderer::getCurrent() { return currentRenderer; }

void ScopedResourceRenderer::setCurrent(ScopedResourceRenderer *renderer) { currentRenderer = renderer; }

}}  // namespace Zorvan::Game
