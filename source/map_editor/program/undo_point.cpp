/*
 * Copies selected cell layers of a map into vectors and writes them back later. The ChangeKind
 * picks the layers through the three holds tests; after that an empty vector means the layer is
 * not part of the point, and both capture and restore go by that. restore needs a map of the size
 * that capture saw.
 */
#include "program/undo_point.h"

#include <utility>

#include "map/map_preview.h"

using Shared::Map::MapPreview;

namespace MapEditor {

namespace {

bool holdsHeights(ChangeKind kind) { return kind == ctHeight || kind == ctGradient || kind == ctAll; }
bool holdsSurfaces(ChangeKind kind) { return kind == ctSurface || kind == ctAll; }
bool holdsObjects(ChangeKind kind) { return kind == ctObject || kind == ctResource || kind == ctAll; }

}  // namespace

// The old layers are released first, and the new ones are built in a local point that is moved in
// at the end, so a failed allocation leaves this point empty and unfilled.
void UndoPoint::capture(const MapPreview &map, ChangeKind changeKind) {
    *this = UndoPoint();
    const int w = map.getW();
    const int h = map.getH();
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    UndoPoint made;
    made.kind = changeKind;
    made.width = w;
    made.height = h;
    if (holdsHeights(changeKind)) {
        made.heights.resize(cells);
    }
    if (holdsSurfaces(changeKind)) {
        made.surfaces.resize(cells);
    }
    if (holdsObjects(changeKind)) {
        made.objects.resize(cells);
        made.resources.resize(cells);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Row by row: on a map 10 wide, cell (3, 2) is element 23.
            const size_t index = static_cast<size_t>(x) + static_cast<size_t>(w) * static_cast<size_t>(y);
            if (!made.heights.empty()) {
                made.heights[index] = map.getHeight(x, y);
            }
            if (!made.surfaces.empty()) {
                made.surfaces[index] = map.getSurface(x, y);
            }
            // Both vectors were resized together, so one test covers objects and resources.
            if (!made.objects.empty()) {
                made.objects[index] = map.getObject(x, y);
                made.resources[index] = map.getResource(x, y);
            }
        }
    }
    made.filled = true;
    *this = std::move(made);
}

bool UndoPoint::restore(MapPreview &map) const {
    // The vectors are indexed with the stored width, so another map size would put values into the
    // wrong cells.
    if (!filled || map.getW() != width || map.getH() != height) {
        return false;
    }
    const auto forEachCell = [this](auto f) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                f(x, y, static_cast<size_t>(x) + static_cast<size_t>(width) * static_cast<size_t>(y));
            }
        }
    };
    if (!heights.empty()) {
        forEachCell([&](int x, int y, size_t i) { map.setHeight(x, y, heights[i]); });
    }
    if (!surfaces.empty()) {
        forEachCell([&](int x, int y, size_t i) { map.setSurface(x, y, surfaces[i]); });
    }
    if (!objects.empty()) {
        // Objects first, then resources: only a non-zero value clears the
        // other, so each cell ends exactly as it was.
        forEachCell([&](int x, int y, size_t i) { map.setObject(x, y, objects[i]); });
        forEachCell([&](int x, int y, size_t i) { map.setResource(x, y, resources[i]); });
    }
    return true;
}

size_t UndoPoint::byteSize() const {
    return heights.size() * sizeof(float) +
           (surfaces.size() + objects.size() + resources.size()) * sizeof(int);
}

}  // namespace MapEditor
