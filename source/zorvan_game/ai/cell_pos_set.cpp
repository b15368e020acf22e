#include "ai/cell_pos_set.h"

#include <string>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

CellPosSet::CellPosSet(std::size_t maxCount) : maxCount(maxCount) {
    // At most half the slots are ever taken, so probes stay short.
    std::size_t capacity = 16;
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

std::size_t CellPosSet::slotOf(const Vec2i &pos) const {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(pos.x)) << 32) | static_cast<uint32_t>(pos.y);
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots[slot].stamp == currentStamp && slots[slot].pos != pos) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

bool CellPosSet::contains(const Vec2i &pos) const { return slots[slotOf(pos)].stamp == currentStamp; }

void CellPosSet::insert(const Vec2i &pos) {
    Slot &slot = slots[slotOf(pos)];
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
