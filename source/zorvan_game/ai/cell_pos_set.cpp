#include "ai/cell_pos_set.h"

#include <algorithm>
#include <string>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

CellPosSet::CellPosSet(std::size_t maxCount) : maxCount(maxCount) {
    // At most half the slots are ever taken, so probes stay short.
    std::size_t capacity = 16;
    while (capacity < 2 * maxCount) {
        capacity *= 2;
    }
    positions.resize(capacity);
    stamps.assign(capacity, 0);
    mask = capacity - 1;
}

void CellPosSet::clear() {
    count = 0;
    ++currentStamp;
    if (currentStamp == 0) {
        // After 2^32 clears the old stamps could match again.
        std::fill(stamps.begin(), stamps.end(), 0);
        currentStamp = 1;
    }
}

std::size_t CellPosSet::slotOf(const Vec2i &pos) const {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(pos.x)) << 32) | static_cast<uint32_t>(pos.y);
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (stamps[slot] == currentStamp && positions[slot] != pos) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

bool CellPosSet::contains(const Vec2i &pos) const { return stamps[slotOf(pos)] == currentStamp; }

void CellPosSet::insert(const Vec2i &pos) {
    const std::size_t slot = slotOf(pos);
    if (stamps[slot] == currentStamp) {
        return;
    }
    if (count >= maxCount) {
        throw Shared::Platform::talvor_runtime_error("CellPosSet is full at " + std::to_string(maxCount) +
                                                     " positions");
    }
    stamps[slot] = currentStamp;
    positions[slot] = pos;
    ++count;
}

}}  // namespace Zorvan::Game
