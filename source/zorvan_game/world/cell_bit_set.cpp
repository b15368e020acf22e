/*
 * Keeps grid positions as single bits in 64-bit words and changes count only when a bit really
 * flips, so the size needs no scan.
 */
#include "world/cell_bit_set.h"

namespace Zorvan { namespace Game {

bool CellBitSet::insert(const Vec2i &pos, int w, int h) {
    if (words.empty() && w > 0 && h > 0) {
        width = w;
        height = h;
        // Rounds up to whole words: a 10 by 7 grid has 70 bits, and (70 + 63) / 64 gives 2 words.
        words.assign((static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + 63) / 64, 0);
    }
    // Also refuses every position while no grid size is set, as width and height are then 0.
    if (!isInside(pos)) {
        return false;
    }
    const std::size_t bit = bitOf(pos);
    uint64_t &word = words[bit / 64];
    const uint64_t mask = uint64_t(1) << (bit % 64);
    if ((word & mask) != 0) {
        return false;
    }
    word |= mask;
    ++count;
    return true;
}

bool CellBitSet::contains(const Vec2i &pos) const {
    if (!isInside(pos)) {
        return false;
    }
    const std::size_t bit = bitOf(pos);
    return (words[bit / 64] & (uint64_t(1) << (bit % 64))) != 0;
}

bool CellBitSet::erase(const Vec2i &pos) {
    if (!contains(pos)) {
        return false;
    }
    const std::size_t bit = bitOf(pos);
    words[bit / 64] &= ~(uint64_t(1) << (bit % 64));
    --count;
    return true;
}

void CellBitSet::clear() {
    width = 0;
    height = 0;
    count = 0;
    words.clear();
    words.shrink_to_fit();
}

}}  // namespace Zorvan::Game
