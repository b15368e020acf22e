#pragma once

#include <cstddef>
#include <vector>

#include "program/change_kind.h"

namespace Shared { namespace Map { class MapPreview; }}

namespace MapEditor {

// A snapshot of the cell layers one change can touch, taken before it.
// Heights for height and gradient strokes, surfaces for surface strokes,
// objects and resources together (placing one clears the other), all four
// for whole-map commands. Start locations are never part of a point.
class UndoPoint {
public:
    UndoPoint() = default;

    // Copies the layers of the kind from the map. May throw std::bad_alloc;
    // the point is then left empty.
    void capture(const Shared::Map::MapPreview &map, ChangeKind kind);
    // Writes the layers back. A point of another map size is not applied:
    // false (this cannot happen while every resize empties the stacks).
    bool restore(Shared::Map::MapPreview &map) const;

    ChangeKind getKind() const { return kind; }
    bool isFilled() const { return filled; }
    // The memory the point's layers take.
    size_t byteSize() const;

private:
    ChangeKind kind = ctAll;
    bool filled = false;
    int width = 0;
    int height = 0;
    // Cell (x, y) is element x + width * y.
    std::vector<float> heights;
    std::vector<int> surfaces;
    std::vector<int> objects;
    std::vector<int> resources;
};

}  // namespace MapEditor
