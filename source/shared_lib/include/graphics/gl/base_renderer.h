#pragma once

#include <vector>

#include "graphics/renderer_map_interface.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// The OpenGL map-preview drawing that the game's renderer and the map editor
// share. The cells are gathered into vertex arrays (cell fills, then the
// object points, then the edge and resource lines) and drawn with one call
// each: a large map in the editor's canvas has hundreds of thousands of
// cells, far too many for a draw call each. The arrays are kept between
// frames, so a frame allocates nothing once they have grown.
class BaseRenderer : public RendererMapInterface {
public:
    void initMapSurface(int clientW, int clientH) override;
    void renderMap(const Shared::Map::MapPreview *map, int x, int y, int clientW, int clientH, int cellSize,
                   bool grid, bool heightMap, bool hideWater, const int *highlightCell,
                   const int *highlightRadius) override;

private:
    // Interleaved x, y, r, g, b per vertex.
    struct Batch {
        std::vector<float> values;
        void clear() { values.clear(); }
        void add(int x, int y, const Vec3f &colour);
        void draw(unsigned int mode) const;
    };

    Batch fills;
    Batch points;
    Batch lines;

    static Vec3f surfaceColor(int surface, float height, float waterLevel, bool heightMap, bool hideWater);
    static Vec3f cliffColor(float height, float waterLevel, bool hideWater);
    // False for a class without a colour of its own (the current colour stays).
    static bool objectColor(int object, Vec3f &color);
    static bool resourceColor(int resource, Vec3f &color);
    static Vec3f startLocationColor(int player);
};

}}  // namespace Shared::Graphics
