#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/vec.h"
#include "util/random_gen.h"

namespace Shared { namespace Map {

// One cell of a map file: stored values, unchanged (the game interprets them).
struct MapPreviewCell {
    int32_t surface = 1;
    int32_t object = 0;    // tileset object kind 1..10, 0 for none
    int32_t resource = 0;  // resource number, 0 for none
    float height = 10.0f;
};

// A start location in grid coordinates.
struct MapPreviewStartLocation {
    int32_t x = 0;
    int32_t y = 0;
};

// The short summary of a map that the menus show, filled from its header only.
struct MapInfo {
    Shared::Graphics::Vec2<int32_t> size;
    int32_t players = 0;
    std::string desc;
};

// A whole map file held in memory: the menus draw previews and fill their map
// lists from it, and the map editor edits it. It owns all of its storage.
class MapPreview {
public:
    static const int32_t MIN_MAP_CELL_DIMENSION = 16;
    static const int32_t MAX_MAP_CELL_DIMENSION = 1024;
    static const int32_t MIN_MAP_CELL_HEIGHT = 0;
    static const int32_t MAX_MAP_CELL_HEIGHT = 20;
    static const int32_t DEFAULT_MAP_CELL_HEIGHT = 10;
    static const int32_t MIN_MAP_FACTIONCOUNT = 1;
    static const int32_t MAX_MAP_FACTIONCOUNT = 8;
    static const int32_t DEFAULT_MAP_CELL_WIDTH = 128;
    static const int32_t DEFAULT_MAP_CELL_LENGTH = 128;
    static const int32_t MIN_MAP_SURFACE = 1;
    static const int32_t MAX_MAP_SURFACE = 5;
    static const int32_t DEFAULT_MAP_CELL_SURFACE = 1;

    MapPreview();

    // Checks the four values, then rebuilds the grid with every cell at the
    // height and surface, without objects or resources. Nothing changes when a
    // check fails.
    void resetGrid(int width, int height, float initialHeight, int initialSurface);
    // Checks the count (1..8), then makes that many start locations at (0, 0).
    void resetStartLocations(int players);

    // Replaces the whole model by the file's content. A failed read raises and
    // leaves the model as it was.
    void readMapFile(const std::string &path);

    // Reads only the header. True, with the summary filled, for a header of a
    // known version and player count; false (or, with errorOnInvalidMap, a
    // raised error) otherwise. A file that cannot be opened always raises.
    static bool loadMapInfo(const std::string &path, MapInfo *mapInfo, const std::string &playersLabel,
                            const std::string &sizeLabel, bool errorOnInvalidMap = true);
    // The sorted names of the valid maps in the folders (or only in the second,
    // the user's, folder). Names of maps that cannot be read are appended to
    // invalidMapList (as paths) when it is given; they never fail the listing.
    static std::vector<std::string> listMapFiles(const std::vector<std::string> &folders,
                                                 const std::string &scenarioDir, bool userDataOnly,
                                                 bool cutExtension, std::vector<std::string> *invalidMapList = nullptr);
    // The file of the named map in the first folder that holds it (.qvm before
    // .xqm), or an empty text. The name is a single path component: any other
    // name is never looked for, so the path stays inside its folder.
    static std::string getMapPath(const std::vector<std::string> &folders, const std::string &mapName,
                                  const std::string &scenarioDir = "", bool errorOnNotFound = true);

    // Cell values; callers stay inside the grid.
    float getHeight(int x, int y) const { return cells[x][y].height; }
    int getSurface(int x, int y) const { return cells[x][y].surface; }
    int getObject(int x, int y) const { return cells[x][y].object; }
    int getResource(int x, int y) const { return cells[x][y].resource; }
    int getStartLocationX(int index) const { return startLocations[index].x; }
    int getStartLocationY(int index) const { return startLocations[index].y; }

    // --- Editing (the map editor) ---
    // The brushes work on the round footprint of the radius around the cell
    // (2 * radius - 1 cells across) and skip cells outside the map. The height
    // brush raises (value > 0), lowers (value < 0) or flattens (0) toward the
    // reference height in whole steps; the gradient brush makes a cone of
    // slopes from the reference height toward the terrain at its edge.
    void brushHeight(int x, int y, int value, int radius);
    void brushGradient(int x, int y, int value, int radius);
    void brushSurface(int x, int y, int surface, int radius);
    // Without overwrite only free, flat ground above the water line is filled.
    void brushObject(int x, int y, int object, int radius, bool overwrite);
    void brushResource(int x, int y, int resource, int radius, bool overwrite);
    // Ignored for a player index outside 0..maxFactions - 1 or a cell outside
    // the map.
    void setStartLocation(int x, int y, int player);

    // Cell (x1, y1) takes every value of cell (x2, y2); both inside the map.
    void copyCell(int x1, int y1, int x2, int y2);
    // Exchanges two cells; nothing when either lies outside the map.
    void swapCells(int x1, int y1, int x2, int y2);
    bool isInside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Mirror the whole map, every start location entry included.
    void flipX();
    void flipY();

    // Every cell height from the first byte of its pixel (3 bytes a pixel, rows
    // from the top): byte * 20 / 255. Raises, changing nothing, when the bytes
    // do not cover width x height pixels.
    void importHeights(const uint8_t *pixels, size_t byteCount);
    // Start locations near the four corners, drawn from the map's generator.
    void randomizeStartLocations();
    // Optionally a flat reset to a random level, then scattered hills and
    // holes smoothed over the given number of passes (0..1000).
    void randomizeHeights(bool withReset, int minHeight, int maxHeight, int chanceDivider, int smoothRecursions);
    void scatterAndSmoothHeights(int minHeight, int maxHeight, int chanceDivider, int smoothRecursions);
    // Nearest-neighbour resampling to a new size (16..1024, checked first);
    // the start locations scale with it.
    void resize(int width, int height);
    // Exchanges two surface kinds (1..5, checked first) over the whole map.
    void switchSurfaces(int surfaceA, int surfaceB);

    // Plain setters for undo and the dialogs: no range checks. A non-zero
    // object clears the cell's resource and the reverse.
    void setHeight(int x, int y, float value);
    void setSurface(int x, int y, int value);
    void setObject(int x, int y, int value);
    void setResource(int x, int y, int value);
    void setTitle(const std::string &text);
    void setAuthor(const std::string &text);
    void setDescription(const std::string &text);
    void setAdvanced(int heightFactor, int waterLevel, int cliffLevel, int cameraHeight);
    void setReferenceHeight(int value);

    // The whole map as a version 2 map file.
    std::string mapFileBytes() const;
    // Writes the map file through a temporary file beside the target that
    // replaces it only once every byte is written and the file closed: a full
    // disk, a missing folder or a file-size limit raises and leaves the old
    // file whole, no temporary file behind, and the changed mark set. A
    // successful write clears the mark. The path is UTF-8.
    void writeMapFile(const std::string &path);

    // True when a neighbour of the 3 x 3 block around the cell differs in height
    // from it by at least the cliff level (never with cliff level 0).
    bool isCliff(int x, int y) const;

    int getH() const { return h; }
    int getW() const { return w; }
    int getMaxFactions() const { return maxFactions; }
    int getHeightFactor() const { return heightFactor; }
    int getWaterLevel() const { return waterLevel; }
    int getCliffLevel() const { return cliffLevel; }
    int getCameraHeight() const { return cameraHeight; }
    int getReferenceHeight() const { return referenceHeight; }
    const std::string &getTitle() const { return title; }
    const std::string &getAuthor() const { return author; }
    const std::string &getDesc() const { return desc; }
    bool hasFileLoaded() const { return fileLoaded; }
    const std::string &getMapFileLoaded() const { return mapFileLoaded; }
    bool getHasChanged() const { return hasChanged; }

    // Refuses sizes outside 16..1024 with the size messages.
    static void checkGridSize(int width, int height);

private:
    void readMapFileInto(const std::string &path);
    // The footprint of a round brush: f(x, y, roundedDistance) for each cell.
    template <typename F>
    void forEachFootprintCell(int cx, int cy, int radius, F f);
    bool isFreeGround(int x, int y) const;

    Shared::Util::RandomGen random;
    std::string title;
    std::string author;
    std::string desc;
    int h = 0;
    int w = 0;
    int heightFactor = 3;
    int waterLevel = 4;
    int cliffLevel = 0;
    int cameraHeight = 0;
    std::vector<std::vector<MapPreviewCell>> cells;  // [x][y]
    int maxFactions = 0;
    std::vector<MapPreviewStartLocation> startLocations;
    int referenceHeight = DEFAULT_MAP_CELL_HEIGHT;
    bool fileLoaded = false;
    std::string mapFileLoaded;
    bool hasChanged = false;
};

// The length of (dx, dy), rounded to the nearest integer.
int roundedDistance(int dx, int dy);

}}  // namespace Shared::Map
