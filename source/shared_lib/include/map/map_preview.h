#pragma once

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

private:
    void readMapFileInto(const std::string &path);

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
