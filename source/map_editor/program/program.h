#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/gl/base_renderer.h"
#include "program/change_kind.h"
#include "program/undo_stack.h"

namespace Shared { namespace Map { class MapPreview; }}

namespace MapEditor {

// The editor's model side: the one map, the view (offset, cell size, display
// flags), the brush strokes turned from canvas pixels into cells, the undo
// and redo stacks and the whole-map commands. No window code: the main
// window decides when to call it and redraws afterwards.
class Program {
public:
    static constexpr int defaultCellSize = 5;
    static constexpr int minCellSize = 2;

    // A new 128 x 128 map with 8 random start locations, authored by the
    // player. Draws nothing until initRendering.
    Program(int canvasWidth, int canvasHeight, const std::string &playerName);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Sets the map drawing's fixed OpenGL state; the canvas' context must be
    // current.
    void initRendering(int canvasWidth, int canvasHeight);

    // --- View ---
    int cellX(int screenX) const { return (screenX - offsetX) / cellSize; }
    int cellY(int screenY) const { return (screenY + offsetY) / cellSize; }
    int objectAt(int screenX, int screenY) const;
    int resourceAt(int screenX, int screenY) const;
    void zoomBy(int step);
    void panBy(int dx, int dy);
    void resetView();
    bool toggleGrid() { return grid = !grid; }
    bool toggleHeightMapView() { return heightMapView = !heightMapView; }
    bool toggleHideWater() { return hideWater = !hideWater; }
    int getCellSize() const { return cellSize; }
    int getOffsetX() const { return offsetX; }
    int getOffsetY() const { return offsetY; }
    // Draws the map into the current context; a cursor cell and radius mark
    // the brush footprint.
    void renderMap(int canvasWidth, int canvasHeight, const int *cursorCell, const int *cursorRadius);

    // --- Brushes, at canvas pixels ---
    void paintHeight(int x, int y, int value, int radius);
    void paintGradient(int x, int y, int value, int radius);
    void paintSurface(int x, int y, int surface, int radius);
    void paintObject(int x, int y, int object, int radius, bool overwrite);
    void paintResource(int x, int y, int resource, int radius, bool overwrite);
    void placeStartLocation(int x, int y, int player);
    void takeReferenceHeight(int x, int y);

    // --- Undo ---
    // Snapshots the layers of the kind before a change and empties the redo
    // stack (nothing at all for start locations). False when the memory for
    // the point could not be had: the change then goes ahead without one.
    bool pushUndoPoint(ChangeKind kind);
    bool undo();
    bool redo();
    size_t undoPoints() const { return undoStack.size(); }
    size_t redoPoints() const { return redoStack.size(); }
    // Whether an undo or redo since the last call could not keep the point
    // of the other direction for want of memory.
    bool takeMemoryShortage();

    // --- The map as a whole ---
    // Open: the stacks are emptied only once the file has been read, so a
    // failed read leaves the map and its history as they were.
    void loadMap(const std::string &path);
    void saveMap(const std::string &path);
    void newMap(int width, int height, int altitude, int surface);
    void resize(int width, int height);
    void resetPlayers(int players);
    void randomizePlayers();
    void randomizeHeights(bool withReset, int minHeight, int maxHeight, int chanceDivider, int smoothRecursions);
    void switchSurfaces(int surfaceA, int surfaceB);
    void importHeights(const uint8_t *pixels, size_t byteCount);
    void setAdvanced(int heightFactor, int waterLevel, int cliffLevel, int cameraHeight);
    // True when the text differed and was set.
    bool setTitle(const std::string &text);
    bool setDescription(const std::string &text);
    bool setAuthor(const std::string &text);

    void flipDiagonal();
    void flipX();
    void flipY();
    void copyLeftToRight();
    void copyTopToBottom();
    void copyBottomLeftToTopRight();
    void rotateLeftToRight();
    void rotateTopToBottom();
    void rotateBottomLeftToTopRight();
    void rotateTopLeftCornerToTopRight();
    void shiftLeft();
    void shiftRight();
    void shiftUp();
    void shiftDown();

    Shared::Map::MapPreview *getMap() { return map.get(); }
    const Shared::Map::MapPreview *getMap() const { return map.get(); }

private:
    // Moves the newest point of one stack to the other direction's stack.
    bool step(UndoStack &from, UndoStack &to);

    Shared::Graphics::BaseRenderer renderer;
    std::unique_ptr<Shared::Map::MapPreview> map;
    int offsetX = 0;
    int offsetY = 0;
    int cellSize = defaultCellSize;
    bool grid = false;
    bool heightMapView = false;
    bool hideWater = false;
    UndoStack undoStack;
    UndoStack redoStack;
    bool memoryShortage = false;
};

}  // namespace MapEditor
