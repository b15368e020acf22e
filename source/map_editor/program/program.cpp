/*
 * Forwards editing calls to the one map; brush calls first have their canvas pixels turned into
 * cells with the current offsets and cell size. Strokes and whole-map commands record no history
 * themselves, so a caller that wants one undoable calls pushUndoPoint before it. Opening, creating
 * or resizing a map empties both stacks instead. Undo and redo are one move run in opposite
 * directions between the stacks, and a point lost to a failed allocation is remembered until
 * takeMemoryShortage is called.
 */
#include "program/program.h"

#include <algorithm>
#include <new>

#include "map/map_preview.h"
#include "program/whole_map_operations.h"

using Shared::Map::MapPreview;

namespace MapEditor {

// The canvas size goes unused here; initRendering takes it once there is a context. The number of
// start locations is set before they are scattered, as in resetPlayers.
Program::Program(int, int, const std::string &playerName) : map(new MapPreview()) {
    map->resetStartLocations(MapPreview::MAX_MAP_FACTIONCOUNT);
    map->randomizeStartLocations();
    map->setAuthor(playerName);
}

// Defined here because the header only forward-declares MapPreview, and unique_ptr needs the
// complete type to delete it.
Program::~Program() = default;

void Program::initRendering(int canvasWidth, int canvasHeight) { renderer.initMapSurface(canvasWidth, canvasHeight); }

// Returns 0 for a pixel whose cell lies off the map, so the map is not asked about a cell it does
// not have.
int Program::objectAt(int screenX, int screenY) const {
    const int x = cellX(screenX);
    const int y = cellY(screenY);
    return map->isInside(x, y) ? map->getObject(x, y) : 0;
}

int Program::resourceAt(int screenX, int screenY) const {
    const int x = cellX(screenX);
    const int y = cellY(screenY);
    return map->isInside(x, y) ? map->getResource(x, y) : 0;
}

// A step that would go below minCellSize is cut to land on it: from 5, a step of -10 becomes -3.
// The offsets below must use this cut step, or the map would drift at the limit.
void Program::zoomBy(int step) {
    step = std::max(step, minCellSize - cellSize);
    cellSize += step;
    // Keeps the map centred on the same point while it grows or shrinks.
    offsetX += (step * map->getW()) / -2;
    // The sign is opposite to offsetX because cellY adds its offset where cellX subtracts it. On a
    // 128 x 128 map a step of 1 moves offsetX by -64 and offsetY by +64.
    offsetY += (step * map->getH()) / 2;
}

void Program::panBy(int dx, int dy) {
    offsetX += dx;
    offsetY -= dy;
}

void Program::resetView() {
    cellSize = defaultCellSize;
    offsetX = 0;
    offsetY = 0;
}

void Program::renderMap(int canvasWidth, int canvasHeight, const int *cursorCell, const int *cursorRadius) {
    renderer.renderMap(map.get(), offsetX, offsetY, canvasWidth, canvasHeight, cellSize, grid, heightMapView,
                       hideWater, cursorCell, cursorRadius);
}

// As in the other brushes, only the position is converted from pixels; the radius goes to the map
// as given and does not change with the zoom.
void Program::paintHeight(int x, int y, int value, int radius) {
    map->brushHeight(cellX(x), cellY(y), value, radius);
}

void Program::paintGradient(int x, int y, int value, int radius) {
    map->brushGradient(cellX(x), cellY(y), value, radius);
}

void Program::paintSurface(int x, int y, int surface, int radius) {
    map->brushSurface(cellX(x), cellY(y), surface, radius);
}

void Program::paintObject(int x, int y, int object, int radius, bool overwrite) {
    map->brushObject(cellX(x), cellY(y), object, radius, overwrite);
}

void Program::paintResource(int x, int y, int resource, int radius, bool overwrite) {
    map->brushResource(cellX(x), cellY(y), resource, radius, overwrite);
}

void Program::placeStartLocation(int x, int y, int player) { map->setStartLocation(cellX(x), cellY(y), player); }

void Program::takeReferenceHeight(int x, int y) {
    const int column = cellX(x);
    const int row = cellY(y);
    if (map->isInside(column, row)) {
        // The height is clamped while still a float, since casting one beyond the range of int is
        // undefined.
        map->setReferenceHeight(static_cast<int>(std::max(-1.0e9f, std::min(1.0e9f, map->getHeight(column, row)))));
    }
}

bool Program::pushUndoPoint(ChangeKind kind) {
    if (kind == ctStartLocation) {
        return true;  // start-location strokes are not undoable
    }
    // A change without its point is better than an editor that ends with
    // every edit: the point is dropped when its memory cannot be had.
    redoStack.clear();
    try {
        UndoPoint point;
        // Copies the map as it stands now, so the call has to come before the change. The redo
        // stack is already empty by this point and stays so even when the capture fails.
        point.capture(*map, kind);
        return undoStack.push(std::move(point));
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// Captures the present state for the other direction, then restores the newest point. The capture
// must come first, or the other stack would receive the restored state and the step could not be
// reversed. When memory runs out the restore still goes ahead, and memoryShortage records that
// this step has no way back. False means there was no point to take.
bool Program::step(UndoStack &from, UndoStack &to) {
    if (from.empty()) {
        return false;
    }
    try {
        UndoPoint point;
        point.capture(*map, from.newest().getKind());
        if (!to.push(std::move(point))) {
            memoryShortage = true;
        }
    } catch (const std::bad_alloc &) {
        memoryShortage = true;
    }
    // The point is popped only after the restore, which still reads from it.
    from.newest().restore(*map);
    from.popNewest();
    return true;
}

bool Program::undo() { return step(undoStack, redoStack); }

bool Program::redo() { return step(redoStack, undoStack); }

// Reading the flag clears it, so one shortage is reported once.
bool Program::takeMemoryShortage() {
    const bool shortage = memoryShortage;
    memoryShortage = false;
    return shortage;
}

void Program::loadMap(const std::string &path) {
    map->readMapFile(path);
    undoStack.clear();
    redoStack.clear();
}

void Program::saveMap(const std::string &path) { map->writeMapFile(path); }

void Program::newMap(int width, int height, int altitude, int surface) {
    // Unlike loadMap, the history goes before the map is touched, so it is lost even if resetGrid
    // throws.
    undoStack.clear();
    redoStack.clear();
    map->resetGrid(width, height, static_cast<float>(altitude), surface);
}

void Program::resize(int width, int height) {
    undoStack.clear();
    redoStack.clear();
    map->resize(width, height);
}

void Program::resetPlayers(int players) {
    map->resetStartLocations(players);
    map->randomizeStartLocations();
}

void Program::randomizePlayers() { map->randomizeStartLocations(); }

void Program::randomizeHeights(bool withReset, int minHeight, int maxHeight, int chanceDivider,
                               int smoothRecursions) {
    map->randomizeHeights(withReset, minHeight, maxHeight, chanceDivider, smoothRecursions);
}

void Program::switchSurfaces(int surfaceA, int surfaceB) { map->switchSurfaces(surfaceA, surfaceB); }

void Program::importHeights(const uint8_t *pixels, size_t byteCount) { map->importHeights(pixels, byteCount); }

void Program::setAdvanced(int heightFactor, int waterLevel, int cliffLevel, int cameraHeight) {
    map->setAdvanced(heightFactor, waterLevel, cliffLevel, cameraHeight);
}

bool Program::setTitle(const std::string &text) {
    if (text == map->getTitle()) {
        return false;
    }
    map->setTitle(text);
    return true;
}

bool Program::setDescription(const std::string &text) {
    if (text == map->getDesc()) {
        return false;
    }
    map->setDescription(text);
    return true;
}

bool Program::setAuthor(const std::string &text) {
    if (text == map->getAuthor()) {
        return false;
    }
    map->setAuthor(text);
    return true;
}

// Like the commands below, changes the map at once without an undo point of its own.
void Program::flipDiagonal() { WholeMapOperations::flipDiagonal(*map); }
void Program::flipX() { map->flipX(); }
void Program::flipY() { map->flipY(); }
void Program::copyLeftToRight() { WholeMapOperations::copyLeftToRight(*map); }
void Program::copyTopToBottom() { WholeMapOperations::copyTopToBottom(*map); }
void Program::copyBottomLeftToTopRight() { WholeMapOperations::copyBottomLeftToTopRight(*map); }
void Program::rotateLeftToRight() { WholeMapOperations::rotateLeftToRight(*map); }
void Program::rotateTopToBottom() { WholeMapOperations::rotateTopToBottom(*map); }
void Program::rotateBottomLeftToTopRight() { WholeMapOperations::rotateBottomLeftToTopRight(*map); }
void Program::rotateTopLeftCornerToTopRight() { WholeMapOperations::rotateTopLeftCornerToTopRight(*map); }
void Program::shiftLeft() { WholeMapOperations::shiftLeft(*map); }
void Program::shiftRight() { WholeMapOperations::shiftRight(*map); }
void Program::shiftUp() { WholeMapOperations::shiftUp(*map); }
void Program::shiftDown() { WholeMapOperations::shiftDown(*map); }

}  // namespace MapEditor
