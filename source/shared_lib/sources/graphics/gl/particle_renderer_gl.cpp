/*
 * Draws particle systems as quads facing the camera, as streaks or as whole models.
 * renderManager() opens a pass in which the systems that come back through renderSystem() are
 * queued, so that neighbours with equal texture and blending share a draw call. The pass fields
 * mirror what OpenGL is set to; streaks and models change those settings, so they first flush the
 * queue and forget the record. Outside a pass, renderSystem() draws its system at once. Quads and
 * streaks fill the same vertex and colour arrays.
 */
#include "graphics/gl/particle_renderer_gl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/game_particle_system.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/model.h"
#include "graphics/model_renderer.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_system.h"
#include "util/streflop_math.h"

namespace Shared { namespace Graphics { namespace Gl {

// The arrays go to OpenGL as tightly packed floats.
static_assert(sizeof(Vec3f) == 3 * sizeof(float), "Vec3f must be three packed floats");
static_assert(sizeof(Vec2f) == 2 * sizeof(float), "Vec2f must be two packed floats");
static_assert(sizeof(Vec4f) == 4 * sizeof(float), "Vec4f must be four packed floats");

namespace {

const float degreesPerRadian = 360.0f / 6.283185f;

// Live particles that the pool really holds: a damaged count never reads past it.
int drawableParticleCount(const ParticleSystem &system) {
    // An alive count of 500 in a pool of 300 gives 300, and a count of -1 gives 0.
    return std::max(0, std::min(system.getAliveParticleCount(), system.getPoolSize()));
}

GLuint textureHandle(const Texture *texture) {
    const TextureGl *textureGl = dynamic_cast<const TextureGl *>(texture);
    return textureGl != nullptr ? textureGl->getHandle() : 0;
}

}  // namespace

ParticleRendererGl::ParticleRendererGl() {
    const Vec2f quadCorners[4] = {Vec2f(0, 1), Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1)};
    // The pattern is the same for every quad, so it is written once: vertex 6 has 6 % 4 = 2 and
    // gets (1, 0). queueQuads() has to write its corners in this order.
    for (int i = 0; i < batchVertexCount; ++i) texCoords[i] = quadCorners[i % 4];
    vertices.fill(Vec3f());
    colors.fill(Vec4f());
}

void ParticleRendererGl::renderManager(const ParticleManager *particleManager, ModelRenderer *modelRenderer) {
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT |
                 GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);

    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles leave the depth buffer unchanged, so a translucent one does not hide another that
    // is drawn after it.
    glDepthMask(GL_FALSE);

    if (particleManager != nullptr) {
        setUpQuadState();
        readCameraAxes();
        inPass = true;
        passTexturing = true;
        // No texture has the name -1, so the first system with particles has to bind its own, even
        // if that is texture 0.
        passTexture = -1;
        passBlendMode = -1;
        queued = 0;
        particleManager->render(this, modelRenderer);
        // Draws what the last systems left in the queue, while their texture and blending are
        // still set.
        flushQuads();
        inPass = false;
    }

    // The blend function is not in the pushed groups.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopClientAttrib();
    glPopAttrib();
}

void ParticleRendererGl::applyBlendMode(int blendMode) {
    switch (blendMode) {
    case ParticleSystem::bmNormal:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case ParticleSystem::bmBlack:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        break;
    }
}

// Needed again after streaks or a model, which leave texturing switched off.
void ParticleRendererGl::setUpQuadState() {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

void ParticleRendererGl::readCameraAxes() {
    // The rows of the model-view rotation are the camera's axes in world space.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores the matrix by columns, so its first row is at elements 0, 4 and 8.
    const Vec3f right(m[0], m[4], m[8]);
    const Vec3f up(m[1], m[5], m[9]);
    // Sum and difference are all the corners need, so they are computed once here instead of per
    // particle. During a pass they are read only at its start, so the camera must stay put until
    // it ends.
    rightMinusUp = right - up;
    rightPlusUp = right + up;
}

void ParticleRendererGl::drawBatch(GLenum mode, int vertexCount) {
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glColorPointer(4, GL_FLOAT, 0, colors.data());
    glDrawArrays(mode, 0, vertexCount);
}

void ParticleRendererGl::queueQuads(const ParticleSystem &particleSystem) {
    const int count = drawableParticleCount(particleSystem);
    for (int i = 0; i < count; ++i) {
        const Particle &particle = *particleSystem.getParticle(i);
        const float half = particle.size * 0.5f;
        const Vec3f &p = particle.pos;
        // With right (1, 0), up (0, 1) and half 1, the corners are (-1, 1), (-1, -1), (1, -1) and
        // (1, 1): counter-clockwise, as the front-face setting in renderManager() requires, or
        // culling would drop the quads.
        vertices[queued] = p - rightMinusUp * half;
        vertices[queued + 1] = p - rightPlusUp * half;
        vertices[queued + 2] = p + rightMinusUp * half;
        vertices[queued + 3] = p + rightPlusUp * half;
        for (int corner = 0; corner < 4; ++corner) colors[queued + corner] = particle.color;
        queued += 4;
        // The equality test relies on batchVertexCount being a multiple of 4; otherwise queued
        // would step past it and the writes would leave the arrays.
        if (queued == batchVertexCount) {
            drawBatch(GL_QUADS, queued);
            queued = 0;
        }
    }
}

void ParticleRendererGl::flushQuads() {
    if (queued > 0) drawBatch(GL_QUADS, queued);
    queued = 0;
}

void ParticleRendererGl::forgetPassState(bool texturingChanged) {
    // The queued quads have to go out before the caller changes the texture or blending they were
    // queued under.
    flushQuads();
    if (texturingChanged) passTexturing = false;
    passTexture = -1;
    passBlendMode = -1;
}

void ParticleRendererGl::queueSystemInPass(const ParticleSystem &particleSystem) {
    // A mode that is neither keeps the blending the previous system left.
    const int requested = particleSystem.getBlendMode();
    const bool setsBlending = requested == ParticleSystem::bmNormal || requested == ParticleSystem::bmBlack;
    // After a bmNormal system, one with neither mode takes over bmNormal here and can share its
    // batch if the texture matches too.
    const int blendMode = setsBlending ? requested : passBlendMode;
    if (drawableParticleCount(particleSystem) == 0) {
        // Nothing to draw, yet the blending it sets is what a later system
        // that keeps the blending is drawn with.
        if (setsBlending && blendMode != passBlendMode) {
            // Quads already queued belong to the old blending, so they are drawn before it
            // changes.
            flushQuads();
            applyBlendMode(requested);
            passBlendMode = blendMode;
        }
        return;
    }
    const long texture = static_cast<long>(textureHandle(particleSystem.getTexture()));
    // Any difference ends the batch, since one draw call has a single texture and blend function.
    // If all three match, the quads simply join the queue.
    if (texture != passTexture || blendMode != passBlendMode || !passTexturing) {
        flushQuads();
        if (blendMode != passBlendMode || passBlendMode == -1) applyBlendMode(requested);
        if (texture != passTexture) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        if (!passTexturing) setUpQuadState();
        passTexture = texture;
        passBlendMode = blendMode;
        passTexturing = true;
    }
    queueQuads(particleSystem);
}

void ParticleRendererGl::renderSystem(const ParticleSystem *particleSystem) {
    if (inPass) {
        queueSystemInPass(*particleSystem);
        return;
    }
    // Outside a pass nothing is saved or restored: the blending, texture and client arrays set
    // here stay in force afterwards.
    applyBlendMode(particleSystem->getBlendMode());
    readCameraAxes();
    glBindTexture(GL_TEXTURE_2D, textureHandle(particleSystem->getTexture()));
    setUpQuadState();
    queued = 0;
    queueQuads(*particleSystem);
    drawBatch(GL_QUADS, queued);
    queued = 0;
}

void ParticleRendererGl::renderSystemLine(const ParticleSystem *particleSystem) {
    renderLines(particleSystem, false);
}

void ParticleRendererGl::renderSystemLineAlpha(const ParticleSystem *particleSystem) {
    renderLines(particleSystem, true);
}

void ParticleRendererGl::renderLines(const ParticleSystem *particleSystem, bool fadeTail) {
    if (particleSystem->isEmpty()) return;
    // Besides the state change, the flush matters because the streaks are written from the start
    // of the same arrays, over any queued quads.
    if (inPass) forgetPassState(true);

    applyBlendMode(particleSystem->getBlendMode());
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Every streak of a system has the width of its first record, live or not.
    if (particleSystem->getPoolSize() > 0) glLineWidth(particleSystem->getParticle(0)->size);

    const int count = drawableParticleCount(*particleSystem);
    int lineVertices = 0;
    for (int i = 0; i < count; ++i) {
        const Particle &particle = *particleSystem->getParticle(i);
        const Vec4f &color = particle.color;
        vertices[lineVertices] = particle.pos;
        colors[lineVertices] = color;
        vertices[lineVertices + 1] = particle.lastPos;
        // Alpha is interpolated along the line, so a fading streak goes from the particle's own
        // alpha at its position to 0 at its last one.
        colors[lineVertices + 1] = fadeTail ? Vec4f(color.x, color.y, color.z, 0.0f) : color;
        lineVertices += 2;
        if (lineVertices == batchVertexCount) {
            drawBatch(GL_LINES, lineVertices);
            lineVertices = 0;
        }
    }
    drawBatch(GL_LINES, lineVertices);
}

void ParticleRendererGl::renderModel(const GameParticleSystem *particleSystem, ModelRenderer *modelRenderer) {
    Model *model = particleSystem->getModel();
    if (model == nullptr) return;
    // The model renderer binds textures and sets the blending of its own.
    if (inPass) forgetPassState(true);

    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const Vec3f &pos = particleSystem->getPos();
    glTranslatef(pos.x, pos.y, pos.z);

    // Tilt the model's y axis toward the direction, then turn it to the heading.
    const Vec3f &d = particleSystem->getDirection();
    const float flatLength = Shared::Util::streflopSqrtf(d.x * d.x + d.z * d.z);
    // Level flight along (1, 0, 0) gives atan2(1, 0) = 90 degrees and a tilt of 0; climbing along
    // (1, 1, 0) gives 45 - 90 = -45.
    const float tilt = std::atan2(flatLength, d.y) * degreesPerRadian - 90.0f;
    // Straight up or down the tilt axis vanishes; the model then stays untilted
    // on every driver rather than on those that ignore a zero axis.
    if (d.z != 0.0f || d.x != 0.0f) glRotatef(tilt, d.z, 0.0f, -d.x);
    glRotatef(std::atan2(d.x, d.z) * degreesPerRadian, 0.0f, 1.0f, 0.0f);

    modelRenderer->begin(true, true, false, false);
    float tween = particleSystem->getTween();
    // Written as a negated range test so that a NaN is caught too; it then fails the comparison
    // with 1 and becomes 0.
    if (!(tween >= 0.0f && tween <= 1.0f)) {
        std::printf("In [%s::%s Line: %d] ERROR setting tween to [%f]\n", __FILE_NAME__,
                    "Shared::Graphics::Gl::ParticleRendererGl::renderModel", __LINE__, tween);
        // Only a damaged saved game gets here; the blend refuses such a time,
        // so the model is drawn at the nearest end of its animation instead.
        tween = tween > 1.0f ? 1.0f : 0.0f;
    }
    // Has to precede render(), which draws the blended vertices as it finds them.
    model->updateInterpolationData(tween, false);
    modelRenderer->render(model);
    modelRenderer->end();

    glPopMatrix();
    // Leaves lighting off, as the rest of the pass expects; the next quads switch texturing on
    // again because forgetPassState() cleared passTexturing.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
}

}}}  // namespace Shared::Graphics::Gl
