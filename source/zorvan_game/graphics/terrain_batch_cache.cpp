/*
 * Turns the visible surface cells into one vertex and index list per texture handle and draws each
 * list with a single call. A render compares the map and the visible quad with those of the last
 * build, and only a difference clears and refills the batches. The arrays stay in client memory,
 * so they must not change between setting the pointers and the draw.
 */
#include "graphics/terrain_batch_cache.h"

#include <GL/glew.h>

#include "graphics/gl_texture_handle.h"
#include "graphics/texture2d.h"
#include "graphics/visible_area_cache.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec2f;
using Shared::Platform::talvor_runtime_error;

namespace {

bool sameQuad(const Quad2i &a, const Quad2i &b) {
    for (int i = 0; i < 4; ++i) {
        if (a.p[i].x != b.p[i].x || a.p[i].y != b.p[i].y) return false;
    }
    return true;
}

SurfaceCell *neighbour(const Map &map, int sx, int sy, const char *missing) {
    // The range test comes before the lookup, and the message names the corner: for a cell in the
    // last column, pos.x + 1 is outside and "tc10 == NULL" is raised.
    if (!map.isInsideSurface(sx, sy)) throw talvor_runtime_error(missing);
    return map.getSurfaceCell(sx, sy);
}

}  // namespace

TerrainBatchCache::TerrainBatchCache() {
    for (Vec2i &corner : builtForQuad.p) corner = Vec2i(-1, -1);
}

// Leaves builtForQuad as it is, because the null map alone makes the next render rebuild.
void TerrainBatchCache::clear() {
    batches.clear();
    map = nullptr;
}

// Appends to the batches already held, so render calls clear first; without that, cells would be
// drawn twice.
void TerrainBatchCache::rebuild(const Map &gameMap, float coordStep, const VisibleAreaCache &cache) {
    for (const Vec2i &pos : cache.getScaledCells()) {
        const SurfaceCell *tc00 = neighbour(gameMap, pos.x, pos.y, "tc00 == NULL");
        const SurfaceCell *tc10 = neighbour(gameMap, pos.x + 1, pos.y, "tc10 == NULL");
        const SurfaceCell *tc01 = neighbour(gameMap, pos.x, pos.y + 1, "tc01 == NULL");
        const SurfaceCell *tc11 = neighbour(gameMap, pos.x + 1, pos.y + 1, "tc11 == NULL");
        if (tc00->getSurfaceTexture() == nullptr) throw talvor_runtime_error("tc00->getSurfaceTexture() == NULL");
        const unsigned int handle = glTextureHandle(tc00->getSurfaceTexture());
        TerrainBatch *batch = nullptr;
        for (const auto &each : batches) {
            if (each->textureHandle == handle) {
                batch = each.get();
                break;
            }
        }
        if (batch == nullptr) {
            batches.push_back(std::make_unique<TerrainBatch>());
            batch = batches.back().get();
            batch->textureHandle = handle;
        }
        const uint32_t first = static_cast<uint32_t>(batch->vertices.size());
        // The order of corners fixes their offsets: tc01 is 0, tc00 is 1, tc11 is 2 and tc10 is 3.
        // The texture coordinates and indices below rely on it.
        for (const SurfaceCell *corner : {tc01, tc00, tc11, tc10}) {
            batch->vertices.push_back(corner->getVertex());
            batch->normals.push_back(corner->getNormal());
            batch->fogTexCoords.push_back(corner->getFowTexCoord());
        }
        const Vec2f &st = tc00->getSurfTexCoord();
        const float k = coordStep;
        // With st (0.25, 0.5) and k 0.25 the four corners get (0.25, 0.75), (0.25, 0.5), (0.5,
        // 0.75) and (0.5, 0.5).
        for (const Vec2f &coord : {Vec2f(st.x, st.y + k), st, Vec2f(st.x + k, st.y + k), Vec2f(st.x + k, st.y)}) {
            batch->surfaceTexCoords.push_back(coord);
        }
        // Both triangles share the edge tc00 to tc11 and wind the same way. The third cell of a
        // batch has first = 8 and adds 8, 9, 10 and 9, 11, 10.
        for (uint32_t offset : {0u, 1u, 2u, 1u, 3u, 2u}) batch->indices.push_back(first + offset);
    }
    for (const auto &batch : batches) batch->finish();
}

void TerrainBatchCache::render(const Map *gameMap, float coordStep, const VisibleAreaCache &cache) {
    if (Shared::Util::headlessMode || gameMap == nullptr) return;
    // The map is compared by address, and coordStep not at all; after a change to either the
    // surface or the step under the same map and quad, clear must be called.
    if (map != gameMap || !sameQuad(builtForQuad, cache.getLastVisibleQuad())) {
        clear();
        map = gameMap;
        rebuild(*gameMap, coordStep, cache);
    }
    builtForQuad = cache.getLastVisibleQuad();

    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glClientActiveTexture(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    for (const auto &batch : batches) {
        // glClientActiveTexture picks the unit whose coordinate array is set, glActiveTexture the
        // unit whose texture is bound. Unit 1 gets only its fog coordinates here.
        glClientActiveTexture(GL_TEXTURE1);
        glTexCoordPointer(2, GL_FLOAT, 0, batch->fogTexCoords.data());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batch->textureHandle);
        glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(2, GL_FLOAT, 0, batch->surfaceTexCoords.data());
        // These are memory addresses only while no array buffer is bound; with one bound, OpenGL
        // would take them as offsets into it.
        glVertexPointer(3, GL_FLOAT, 0, batch->vertices.data());
        glNormalPointer(GL_FLOAT, 0, batch->normals.data());
        glDrawElements(GL_TRIANGLES, batch->indexCount, GL_UNSIGNED_INT, batch->indices.data());
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glClientActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

}}  // namespace Zorvan::Game
