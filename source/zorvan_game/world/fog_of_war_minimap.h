#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "world/cell_pos.h"
#include "world/unit_fog_cells.h"

namespace Zorvan { namespace Game {

// What the fog-of-war computation asks of the minimap's fog pixmaps. The
// world holds the minimap through this interface (null: no minimap, as in a
// headless match or a test of the visibility alone).
class FogOfWarMinimap {
public:
    virtual ~FogOfWarMinimap() = default;

    // Starts a new fog step: the new fog pixmap is prepared afresh.
    virtual void resetFowTex() = 0;
    // Raises the new fog pixmap at the surface position to alpha when it is
    // larger; with incremental, the second fog pixmap too.
    virtual void incFowTextureAlphaSurface(const Vec2i &surfacePos, float alpha, bool incremental) = 0;
    // The same for each cell of a unit's list, in its order. The fog step
    // hands over a whole unit at once, so that a minimap can raise its
    // pixels in one loop; this default asks cell by cell.
    virtual void incFowTextureAlphaSurfaces(const FogCellAlphas &cells, bool incremental) {
        for (const FogCellAlpha &cell : cells) {
            incFowTextureAlphaSurface(cell.first, cell.second, incremental);
        }
    }
    // incFowTextureAlphaSurfaces for each of the lists, in their order: the
    // fog step hands over its units' lists together, so that a minimap can
    // read ahead from one to the next.
    virtual void incFowTextureAlphaSurfaceLists(const UnitFogCells *const *lists, std::size_t count,
                                                bool incremental) {
        for (std::size_t i = 0; i < count; ++i) {
            for (const FogCellAlpha cell : *lists[i]) {
                incFowTextureAlphaSurface(cell.first, cell.second, incremental);
            }
        }
    }
    // The whole-map picture kept while a fog-of-war skill shows the map.
    virtual void saveFowAlphaBackup() = 0;
    virtual void restoreFowAlphaBackup() = 0;
    // The fog pixmaps kept while a fog-of-war skill overrides the fog.
    virtual void saveFowPixmaps() = 0;
    virtual void restoreFowPixmaps() = 0;
};

}}  // namespace Zorvan::Game
