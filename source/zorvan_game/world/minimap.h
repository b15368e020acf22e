#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "world/cell_pos.h"
#include "world/fog_of_war_minimap.h"
#include "world/minimap_fog_rows.h"

namespace Shared {
namespace Graphics {
class Pixmap2D;
class Texture2D;
}  // namespace Graphics
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class GameSettings;
class Map;
class Tileset;

// The small overview picture of the map: a terrain colour texture and a fog
// of war alpha texture, one pixel per surface cell. The fog fades from the
// state at the start of a fog step (fowPixmap0) to the one the world builds
// for its end (fowPixmap1): 0 never explored, 0.5 seen before, up to 1 seen.
//
// The fog pixmaps exist unless the process is a headless server; the
// textures only when a renderer hands them out (the renderer owns them).
// Every operation does nothing when what it needs is missing.
//
// Fog values are kept as bytes and moved as bytes: a value read as a float
// and written back would lose one step of 255 each time, so kept pixels
// would dim from step to step and the texture would never reach its target.
class Minimap {
public:
    Minimap();
    ~Minimap();
    Minimap(const Minimap &) = delete;
    Minimap &operator=(const Minimap &) = delete;

    // mapW and mapH are the map's size in cells; settings give the
    // explored-map flag (null: not set). Creates the pixmaps and textures,
    // then paints the terrain from the map and tileset.
    void init(int mapW, int mapH, const Map *map, const Tileset *tileset, const GameSettings *settings,
              bool fogOfWar);
    void computeTerrainTexture(const Map *map, const Tileset *tileset);

    // Starts a new fog step: the finished target becomes the start state and
    // the new target begins from what was seen before.
    void resetFowTex();
    // Raises one pixel of the target (surface cell position); never lowers
    // one. alsoSaved does the same on the saved copy of the target.
    void raiseFowAlpha(const Vec2i &surfacePos, float alpha, bool alsoSaved = false);
    // raiseFowAlpha for each cell of the list.
    void raiseFowAlphas(const FogCellAlphas &cells, bool alsoSaved);
    // raiseFowAlphas for each of the lists, in their order.
    void raiseFowAlphaLists(const FogCellAlphas *const *lists, std::size_t count, bool alsoSaved);
    void raiseFowAlphaLists(const UnitFogCells *const *lists, std::size_t count, bool alsoSaved);
    // Moves the fog texture the fraction t (0..1) of the way of the step.
    void updateFowTex(float t);

    // Copies for the fog-of-war skills that override the fog for a while.
    void saveFowPixmaps();
    void restoreFowPixmaps();
    void cacheFowPixmaps();
    void restoreCachedFowPixmaps();

    // Adds the "Minimap" child to the world's node: every byte of the
    // target that is not 0.
    void saveGame(Shared::Xml::XmlNode *worldNode) const;
    // Brings the fog back from the "Minimap" child of the world's node, so
    // the minimap shows at once what it showed when it was saved; false
    // (nothing changes) when the node holds no fog, or headless. A join save
    // holds none: its fog was the host's team's. An index outside the pixmap
    // or a pixel outside 0..255 raises talvor_runtime_error and changes
    // nothing.
    bool loadGame(const Shared::Xml::XmlNode *worldNode);
    // Shows the target at once: the step starts and ends there.
    void showFowTarget();

    const Shared::Graphics::Texture2D *getTexture() const { return terrainTex; }
    const Shared::Graphics::Texture2D *getFowTexture() const { return fowTex; }
    // The start and target states of the fog step, null headless.
    const Shared::Graphics::Pixmap2D *getFowPixmap0() const { return fowPixmap0.get(); }
    const Shared::Graphics::Pixmap2D *getFowPixmap1() const { return fowPixmap1.get(); }
    bool getFogOfWar() const { return fogOfWar; }

private:
    // The shared table's rows, made the first time the table comes. The
    // tables live as long as the process, so their addresses stay theirs.
    const MinimapFogRows &rowsOf(const FogSurfaceOffsets &table);

    std::unordered_map<const FogSurfaceOffsets *, MinimapFogRows> fogRows;
    const FogSurfaceOffsets *lastRowsTable = nullptr;
    const MinimapFogRows *lastRows = nullptr;
    std::unique_ptr<Shared::Graphics::Pixmap2D> fowPixmap0;
    std::unique_ptr<Shared::Graphics::Pixmap2D> fowPixmap1;
    std::unique_ptr<Shared::Graphics::Pixmap2D> fowPixmap1Cache;
    std::unique_ptr<Shared::Graphics::Pixmap2D> fowPixmap0Saved;
    std::unique_ptr<Shared::Graphics::Pixmap2D> fowPixmap1Saved;
    std::unique_ptr<Shared::Graphics::Pixmap2D> fowPixmap1SavedCache;
    Shared::Graphics::Texture2D *terrainTex = nullptr;
    Shared::Graphics::Texture2D *fowTex = nullptr;
    bool fogOfWar = true;
    const GameSettings *gameSettings = nullptr;
};

}}  // namespace Zorvan::Game
