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
//
// Within renderManager the state all quad systems share is set once for the
// pass, the camera's axes are read once, and the quads of consecutive systems
// with the same texture and blending go out together in one batch: the driver
// then sees a handful of draws in place of one (or two) per system, and the
// picture is the same, since the quads keep their order and nothing between
// them changes the state they are drawn with.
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
    // The common state of quad systems (texturing, no alpha test, no fog,
    // the three arrays); renderManager sets it once for its pass.
    static void setUpQuadState();
    // The camera's right and up axes in world space, from the model-view matrix.
    void readCameraAxes();
    // Appends a system's live particles as quads, drawing each full batch.
    void queueQuads(const ParticleSystem &particleSystem);
    // In a manager pass: draws the quads queued so far.
    void flushQuads();
    // Within a manager pass: a system's quads join those queued when they
    // share texture and blending, else the queue goes out first.
    void queueSystemInPass(const ParticleSystem &particleSystem);
    // Something other than quads changed the state the pass set.
    void forgetPassState(bool texturingChanged);
    // Shared by both line operations; fadeTail makes the lastPos end transparent.
    void renderLines(const ParticleSystem *particleSystem, bool fadeTail);

    std::array<Vec3f, batchVertexCount> vertices;
    // (0, 1), (0, 0), (1, 0), (1, 1) for every quad; never changed after construction.
    std::array<Vec2f, batchVertexCount> texCoords;
    std::array<Vec4f, batchVertexCount> colors;

    // Vertices queued in vertices and colors, not yet drawn.
    int queued = 0;
    Vec3f rightMinusUp;
    Vec3f rightPlusUp;
    // What the manager pass has applied; stale outside a pass.
    bool inPass = false;
    bool passTexturing = false;
    // The bound texture and blend mode of the queued quads; -1 when unknown.
    long passTexture = -1;
    int passBlendMode = -1;
};

}}}  // namespace Shared::Graphics::Gl
