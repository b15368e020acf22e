// Terrain drawing: the visible surface cells, lit by the scene lights,
// faded by the fog of war on texture unit 1 and shaded by the shadow
// texture on unit 2.

#include <GL/glew.h>

#include "game/game.h"
#include "graphics/gl/model_renderer_gl.h"
#include "graphics/gl/opengl.h"
#include "graphics/gl_texture_handle.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/tileset.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;
using Shared::Platform::talvor_runtime_error;

// The cast gives null when modelRenderer is null or of another kind, so the callers test the
// result before they use it.
Shared::Graphics::Gl::ModelRendererGl *Renderer::glModelRenderer() const {
    return dynamic_cast<Shared::Graphics::Gl::ModelRendererGl *>(modelRenderer);
}

namespace {

// Checks the position before the lookup and throws with the caller's text, so the message tells
// which of a cell's four corners was off the surface.
const SurfaceCell *surfaceCell(const Map &map, int sx, int sy, const char *missing) {
    if (!map.isInsideSurface(sx, sy)) throw talvor_runtime_error(missing);
    return map.getSurfaceCell(sx, sy);
}

}  // namespace

void Renderer::renderSurface() {
    // Made once: the extension is asked for every frame.
    static const std::string vertexBuffers = "GL_ARB_vertex_buffer_object";
    renderSurfaceWith(Shared::Graphics::Gl::isGlExtension(vertexBuffers));
}

// Both ways of drawing take their cells from the same visible area cache and run under the state
// set up here; batched only picks who issues the draw calls. Without a fog texture nothing is
// drawn, and the return comes before any GL state is pushed.
void Renderer::renderSurfaceWith(bool batched) {
    if (Shared::Util::headlessMode || game == nullptr || game->getWorld() == nullptr) return;
    World *world = game->getWorld();
    const Texture2D *fogTexture = world->getMinimap()->getFowTexture();
    if (fogTexture == nullptr) return;
    if (!fogTexture->getInitialised()) initTexture(rsGame, const_cast<Texture2D *>(fogTexture));

    // The matching glPopAttrib undoes the server state set below. Client arrays are not part of
    // it, which is why renderSurfacePerCell switches its own arrays off.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_FOG_BIT | GL_LIGHTING_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);

    // Enables and binds go to the active unit, so unit 1 has to be selected before the fog texture
    // is dealt with.
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    uploadFogTexture(fogTexture);

    Shared::Graphics::Gl::ModelRendererGl *models = glModelRenderer();
    if (!reducedEffects && (shadows == shadowsProjected || shadows == shadowsShadowMapping) && shadowTextureValid) {
        glActiveTexture(GL_TEXTURE2);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        if (models != nullptr) models->setDuplicateTexCoords(true);
        enableShadowProjection();
    }

    // Drawing starts with unit 0 active again, since the surface texture belongs there.
    glActiveTexture(GL_TEXTURE0);
    const VisibleAreaCache &cache = getVisibleAreaCache();
    if (batched) {
        terrainBatchCache.render(world->getMap(), world->getTileset()->getSurfaceAtlas()->getCoordStep(), cache);
    } else {
        renderSurfacePerCell(cache);
    }

    if (models != nullptr) models->setDuplicateTexCoords(false);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
    glGetError();
    rasterizerHandoff.handOver();
}

// Draws each cell as its own strip of four vertices. The pointers lead to the local arrays, which
// can be refilled for the next cell because glDrawArrays has read them by the time it returns.
void Renderer::renderSurfacePerCell(const VisibleAreaCache &cache) {
    const std::vector<Vec2i> &cells = cache.getScaledCells();
    if (cells.empty()) return;
    const World *world = game->getWorld();
    const Map &map = *world->getMap();
    const float k = world->getTileset()->getSurfaceAtlas()->getCoordStep();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    Vec3f vertices[4];
    Vec3f normals[4];
    Vec2f fogCoords[4];
    Vec2f surfaceCoords[4];
    for (const Vec2i &pos : cells) {
        const SurfaceCell *tc00 = surfaceCell(map, pos.x, pos.y, "tc00 == NULL");
        const SurfaceCell *tc10 = surfaceCell(map, pos.x + 1, pos.y, "tc10 == NULL");
        const SurfaceCell *tc01 = surfaceCell(map, pos.x, pos.y + 1, "tc01 == NULL");
        const SurfaceCell *tc11 = surfaceCell(map, pos.x + 1, pos.y + 1, "tc11 == NULL");
        if (tc00->getSurfaceTexture() == nullptr) throw talvor_runtime_error("tc00->getSurfaceTexture() == NULL");
        triangleCount += 2;
        pointCount += 4;
        // This order makes a strip of two triangles, and surfaceCoords below must follow it. With
        // st = (0.25, 0.5) and k = 0.25 the four corners get (0.25, 0.75), (0.25, 0.5), (0.5,
        // 0.75) and (0.5, 0.5).
        const SurfaceCell *corners[4] = {tc01, tc00, tc11, tc10};
        for (int i = 0; i < 4; ++i) {
            vertices[i] = corners[i]->getVertex();
            normals[i] = corners[i]->getNormal();
            fogCoords[i] = corners[i]->getFowTexCoord();
        }
        const Vec2f &st = tc00->getSurfTexCoord();
        surfaceCoords[0] = Vec2f(st.x, st.y + k);
        surfaceCoords[1] = st;
        surfaceCoords[2] = Vec2f(st.x + k, st.y + k);
        surfaceCoords[3] = Vec2f(st.x + k, st.y);

        // OpenGL keeps two unit selectors: glClientActiveTexture directs the coordinate arrays,
        // glActiveTexture the texture binds. Each must be set before the calls that depend on it.
        glClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, fogCoords);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, glTextureHandle(tc00->getSurfaceTexture()));
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, surfaceCoords);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glNormalPointer(GL_FLOAT, 0, normals);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Both coordinate arrays are switched off again, so no later draw reads from these local
        // arrays.
        glClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}}  // namespace Zorvan::Game
