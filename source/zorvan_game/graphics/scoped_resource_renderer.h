#pragma once

#include "graphics/renderer_interface.h"

namespace Shared { namespace Graphics {
class Font;
class Texture;
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The renderer's resource scopes are the ones content loaders ask for: what is
// made in a scope is freed when the program state that opened it ends.
using Shared::Graphics::ResourceScope;
using Shared::Graphics::rsGlobal;
using Shared::Graphics::rsMenu;
using Shared::Graphics::rsGame;
using Shared::Graphics::rsCount;

// The renderer as seen by code that makes textures and fonts in its resource
// scopes (the shared core data). The game's renderer implements it and makes
// itself current; while none is current nothing can be made, as in a headless
// server.
class ScopedResourceRenderer {
public:
    virtual ~ScopedResourceRenderer() = default;

    // A new texture or font kept by the scope's manager, which owns it; null
    // when the renderer makes none (headless).
    virtual Shared::Graphics::Texture2D *newTexture2D(ResourceScope scope) = 0;
    virtual Shared::Graphics::Font *newFont(ResourceScope scope) = 0;
    virtual Shared::Graphics::Font *newFont3D(ResourceScope scope) = 0;

    // Builds the GPU copy of a texture of the scope.
    virtual void initTexture(ResourceScope scope, Shared::Graphics::Texture *texture) = 0;
    // Frees a texture or font of the scope. One the scope does not hold raises
    // when mustExistInList is set.
    virtual void endTexture(ResourceScope scope, Shared::Graphics::Texture *texture, bool mustExistInList) = 0;
    virtual void endFont(Shared::Graphics::Font *font, ResourceScope scope, bool mustExistInList) = 0;

    // The renderer in use, or null. Set and read on the main thread.
    static ScopedResourceRenderer *getCurrent();
    static void setCurrent(ScopedResourceRenderer *renderer);

    // Called when the current renderer frees its global scope (at its
    // clean-up, or when it goes without one), so that whoever keeps pointers
    // to what it made there lets go of them: a later renderer makes them
    // anew. The shared core data installs it; null: nobody to tell.
    using GlobalScopeReleasedHook = void (*)();
    static void setGlobalScopeReleasedHook(GlobalScopeReleasedHook hook);
    static void notifyGlobalScopeReleased();
};

// Whether new interface fonts are 3D text fonts (true) or 2D ones. Start-up sets
// it from "Enable3DFontRendering" and clears it in the legacy font mode.
extern bool font3DRenderingEnabled;

}}  // namespace Zorvan::Game
