#pragma once

#include <GL/glew.h>

#include <array>

#include "graphics/particle_renderer.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics { namespace Gl {

// Draws particle systems with the fixed-function pipeline: live particles as
// camera-facing textured quads or as line streaks, and the model that a game
// system may carry. Vertex data goes through three arrays made once and
// reused for every batch of batchVertexCount vertices (256 quads or 512
// lines), so drawing allocates nothing. Only the thread that owns the OpenGL
// context uses it.
class ParticleRendererGl : public ParticleRenderer {
public:
    static constexpr int batchVertexCount = 1024;

    ParticleRendererGl();
    ParticleRendererGl(const ParticleRendererGl &) = delete;
    ParticleRendererGl &operator=(const ParticleRendererGl &) = delete;

    void renderManager(const ParticleManager *particleManager, ModelRenderer *modelRenderer) override;
    void renderSystem(const ParticleSystem *particleSystem) override;
    void renderSystemLine(const ParticleSystem *particleSystem) override;
    void renderSystemLineAlpha(const ParticleSystem *particleSystem) override;
    void renderModel(const GameParticleSystem *particleSystem, ModelRenderer *modelRenderer) override;

protected:
    // Draws the first vertexCount queued vertices as mode (GL_QUADS or GL_LINES).
    virtual void drawBatch(GLenum mode, int vertexCount);

private:
    // blendMode 0 ("normal") adds, 1 ("black") mixes by alpha; any other value
    // keeps the blend function the caller set.
    static void applyBlendMode(int blendMode);
    // Shared by both line operations; fadeTail makes the lastPos end transparent.
    void renderLines(const ParticleSystem *particleSystem, bool fadeTail);

    std::array<Vec3f, batchVertexCount> vertices;
    // (0, 1), (0, 0), (1, 0), (1, 1) for every quad; never changed after construction.
    std::array<Vec2f, batchVertexCount> texCoords;
    std::array<Vec4f, batchVertexCount> colors;
};

}}}  // namespace Shared::Graphics::Gl
