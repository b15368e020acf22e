#pragma once

#include "graphics/renderer_map_interface.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// The OpenGL map-preview drawing that the game's renderer and the map editor
// share. Holds no data; everything is drawn in immediate mode.
class BaseRenderer : public RendererMapInterface {
public:
    void initMapSurface(int clientW, int clientH) override;
    void renderMap(const Shared::Map::MapPreview *map, int x, int y, int clientW, int clientH, int cellSize,
                   bool grid, bool heightMap, bool hideWater, const int *highlightCell,
                   const int *highlightRadius) override;

private:
    static Vec3f surfaceColor(int surface, float height, float waterLevel, bool heightMap, bool hideWater);
    static Vec3f cliffColor(float height, float waterLevel, bool hideWater);
    // False for a class without a colour of its own (the current colour stays).
    static bool objectColor(int object, Vec3f &color);
    static bool resourceColor(int resource, Vec3f &color);
    static Vec3f startLocationColor(int player);
};

}}  // namespace Shared::Graphics
