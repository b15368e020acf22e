#pragma once

#include <cstddef>
#include <deque>

#include "program/undo_point.h"

namespace MapEditor {

// The newest point at the back. Bounded by a number of points and by the
// bytes they hold: the oldest points go first, so a large map keeps fewer
// points instead of exhausting memory.
class UndoStack {
public:
    static constexpr size_t defaultMaxPoints = 100;
    // Enough for 100 height points of a 1024 x 1024 map (4 MiB each).
    static constexpr size_t defaultMaxBytes = static_cast<size_t>(512) * 1024 * 1024;

    explicit UndoStack(size_t maxPoints = defaultMaxPoints, size_t maxBytes = defaultMaxBytes)
        : maxPoints(maxPoints), maxBytes(maxBytes) {}

    // Appends the point, first dropping the oldest ones until the new one
    // fits both bounds. A point larger than the byte bound alone is dropped.
    // Returns whether it was kept.
    bool push(UndoPoint &&point);
    bool empty() const { return points.empty(); }
    size_t size() const { return points.size(); }
    size_t bytes() const { return heldBytes; }
    const UndoPoint &newest() const { return points.back(); }
    void popNewest();
    void clear();

private:
    void popOldest();

    std::deque<UndoPoint> points;
    size_t heldBytes = 0;
    size_t maxPoints;
    size_t maxBytes;
};

}  // namespace MapEditor
