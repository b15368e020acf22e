/*
 * Keeps the current renderer, the single release hook and the 3D font switch as plain globals;
 * nothing here is locked or freed, so a new hook replaces the last and the owner must unset a
 * renderer before destroying it.
 */
#include "graphics/scoped_resource_renderer.h"

namespace Zorvan { namespace Game {

bool font3DRenderingEnabled = true;

namespace {
ScopedResourceRenderer *currentRenderer = nullptr;
ScopedResourceRenderer::GlobalScopeReleasedHook globalScopeReleasedHook = nullptr;
}  // namespace

ScopedResourceRenderer *ScopedResourceRenderer::getCurrent() { return currentRenderer; }

void ScopedResourceRenderer::setCurrent(ScopedResourceRenderer *renderer) { currentRenderer = renderer; }

void ScopedResourceRenderer::setGlobalScopeReleasedHook(GlobalScopeReleasedHook hook) {
    globalScopeReleasedHook = hook;
}

void ScopedResourceRenderer::notifyGlobalScopeReleased() {
    if (globalScopeReleasedHook != nullptr) globalScopeReleasedHook();
}

}}  // namespace Zorvan::Game
