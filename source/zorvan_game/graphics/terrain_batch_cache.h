#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/vec.h"
#include "world/quad_cell_iterator.h"

namespace Zorvan { namespace Game {

class Map;
class VisibleAreaCache;

// The visible surface cells of one surface texture, as two triangles per
// cell drawn from client memory in one call. Vertices are not shared between
// cells, so that each keeps its own texture coordinates.
struct TerrainBatch {
    std::vector<Shared::Graphics::Vec3f> vertices;
    std::vector<Shared::Graphics::Vec3f> normals;
    std::vector<Shared::Graphics::Vec2f> fogTexCoords;
    std::vector<Shared::Graphics::Vec2f> surfaceTexCoords;
    std::vector<uint32_t> indices;
    int indexCount = 0;
    unsigned int textureHandle = 0;

    void finish() { indexCount = static_cast<int>(indices.size()); }
};

// The batched terrain: the visible cells grouped by surface texture, kept
// until the map or the view's quad changes (a camera that turns in place
// draws from the same batches).
class TerrainBatchCache {
public:
    TerrainBatchCache();

    // Rebuilds when needed, then draws every batch.
    void render(const Map *map, float coordStep, const VisibleAreaCache &cache);
    // Builds the batches from the cache's surface cells; raises for a cell
    // whose neighbours or surface texture are missing.
    void rebuild(const Map &map, float coordStep, const VisibleAreaCache &cache);
    void clear();

    const std::vector<std::unique_ptr<TerrainBatch>> &getBatches() const { return batches; }
    const Map *getMap() const { return map; }

private:
    const Map *map = nullptr;
    std::vector<std::unique_ptr<TerrainBatch>> batches;
    Quad2i builtForQuad;
};

}}  // namespace Zorvan::Game
