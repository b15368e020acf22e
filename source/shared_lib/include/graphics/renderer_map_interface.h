#pragma once

namespace Shared { namespace Map {
class MapPreview;
}}  // namespace Shared::Map

namespace Shared { namespace Graphics {

// Draws a map model as a flat top-down picture: the lobbies' map previews and
// the map editor's canvas.
class RendererMapInterface {
public:
    virtual ~RendererMapInterface() = default;

    virtual void initMapSurface(int clientW, int clientH) = 0;
    // Draws the map at (x, y) into the current context; cellSize pixels per
    // cell. highlightCell and highlightRadius may be null (no brush shown).
    virtual void renderMap(const Shared::Map::MapPreview *map, int x, int y, int clientW, int clientH,
                           int cellSize, bool grid, bool heightMap, bool hideWater, const int *highlightCell,
                           const int *highlightRadius) = 0;
};

}}  // namespace Shared::Graphics
