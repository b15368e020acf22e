/*
 * Fills and empties a hash table whose slots count as taken only while their stamp equals the
 * current one. The table gets its size once, and an insertion beyond maxCount raises an error
 * instead of growing it.
 */
#include "ai/cell_pos_set.h"

#include <string>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

CellPosSet::CellPosSet(std::size_t maxCount) : maxCount(maxCount) {
    // At most half the slots are ever taken, so probes stay short.
    std::size_t capacity = 16;
    // Doubling from 16 keeps the size a power of two, as the mask needs: a maxCount of 20 gives 64
    // slots and mask 63.
    while (capacity < 2 * maxCount) {
        capacity *= 2;
    }
    slots.resize(capacity);
    mask = capacity - 1;
}

void CellPosSet::clear() {
    count = 0;
    ++currentStamp;
    if (currentStamp == 0) {
        // After 2^32 clears the old stamps could match again.
        for (Slot &slot : slots) {
            slot.stamp = 0;
        }
        currentStamp = 1;
    }
}

bool CellPosSet::contains(const Vec2i &pos) const { return slots[slotOf(pos)].stamp == currentStamp; }

void CellPosSet::insert(const Vec2i &pos) { insertAt(slotOf(pos), pos); }

void CellPosSet::insertAt(std::size_t slotIndex, const Vec2i &pos) {
    Slot &slot = slots[slotIndex];
    // Tested before the count, so repeating a position never raises, even in a full set.
    if (slot.stamp == currentStamp) {
        return;
    }
    if (count >= maxCount) {
        throw Shared::Platform::talvor_runtime_error("CellPosSet is full at " + std::to_string(maxCount) +
                                                     " positions");
    }
    slot.stamp = currentStamp;
    slot.pos = pos;
    ++count;
}

}}  // namespace Zorvan::Game
