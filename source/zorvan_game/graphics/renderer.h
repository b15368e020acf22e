#pragma once

#include "graphics/renderer_interface.h"

namespace Shared { namespace Graphics {
class ParticleManager;
class ParticleSystem;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The game renderer as the content loaders reach it: the process-wide object
// that makes their textures and models in its resource scopes. Until the game
// renderer exists this holds whatever implementation start-up (or a test)
// installs; none installed is a headless run, where loaders get no textures
// or models and carry on without them.
class Renderer {
public:
    static Shared::Graphics::RendererInterface *getInstance();
    static void setInstance(Shared::Graphics::RendererInterface *renderer);
    // The game scope's particle manager while a match draws effects; null
    // headless and outside a match, where map objects make no effects.
    static Shared::Graphics::ParticleManager *getGameParticleManager();
    static void setGameParticleManager(Shared::Graphics::ParticleManager *manager);
    // Whether the game scope still holds the system: owners ask before they
    // touch one, since the manager deletes systems that faded out.
    static bool hasParticleSystem(const Shared::Graphics::ParticleSystem *particleSystem);
};

}}  // namespace Zorvan::Game
