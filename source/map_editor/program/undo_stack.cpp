/*
 * Keeps heldBytes equal to the summed byteSize of the stored points, while push drops old points
 * to respect both bounds.
 */
#include "program/undo_stack.h"

#include <utility>

namespace MapEditor {

bool UndoStack::push(UndoPoint &&point) {
    // Measured before the move below empties the point's vectors.
    const size_t size = point.byteSize();
    if (size > maxBytes || maxPoints == 0) {
        return false;
    }
    while (!points.empty() && (points.size() >= maxPoints || heldBytes + size > maxBytes)) {
        popOldest();
    }
    points.push_back(std::move(point));
    heldBytes += size;
    return true;
}

void UndoStack::popNewest() {
    if (!points.empty()) {
        heldBytes -= points.back().byteSize();
        points.pop_back();
    }
}

void UndoStack::popOldest() {
    heldBytes -= points.front().byteSize();
    points.pop_front();
}

void UndoStack::clear() {
    // Swapping with an empty deque also releases its memory.
    std::deque<UndoPoint>().swap(points);
    heldBytes = 0;
}

}  // namespace MapEditor
