#pragma once

namespace Shared { namespace Graphics {

class GameParticleSystem;
class ModelRenderer;
class ParticleManager;
class ParticleSystem;

// The drawing side of the particle engine; the OpenGL back end implements it.
// Each system chooses the operation it is drawn with in its own render.
class ParticleRenderer {
public:
    virtual ~ParticleRenderer() = default;
    // Sets the common state, draws every visible system of the manager and
    // restores the state.
    virtual void renderManager(const ParticleManager *particleManager, ModelRenderer *modelRenderer) = 0;
    // Live particles as camera-facing textured quads.
    virtual void renderSystem(const ParticleSystem *particleSystem) = 0;
    // Live particles as lines from pos to lastPos, one colour.
    virtual void renderSystemLine(const ParticleSystem *particleSystem) = 0;
    // The same lines, transparent at their tail (lastPos).
    virtual void renderSystemLineAlpha(const ParticleSystem *particleSystem) = 0;
    // The system's model at its position and direction.
    virtual void renderModel(const GameParticleSystem *particleSystem, ModelRenderer *modelRenderer) = 0;
};

}}  // namespace Shared::Graphics
