#pragma once

#include <cstdint>
#include <vector>

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

// The cells with resources a faction's units met, each with its use count,
// one entry a map cell: a presence bit and a count. A tree of positions took
// an allocation for every target found, all through a match; this takes its
// room once, on the first entry (the map's cell count over eight, and four
// bytes a cell), and then none. The grid takes its size from the first
// entry's map size and keeps it until cleared.
class ResourceTargetCache {
public:
    // Whether the position of the map is kept.
    bool contains(const Vec2i &pos) const;
    // The use count kept for the position, 0 when it is not kept.
    int useCountOf(const Vec2i &pos) const;
    // Adds one to the position's use count; false when it is not kept.
    bool countUse(const Vec2i &pos);
    // Keeps the position of a w by h map with that use count (written over
    // when kept already). A position outside the map is not kept.
    void set(const Vec2i &pos, int useCount, int w, int h);
    void erase(const Vec2i &pos);
    bool empty() const { return count == 0; }
    int size() const { return count; }
    void clear();

    // Calls visit(pos, useCount) for each kept position in CellPosLess order
    // until it answers true.
    template <typename Visit>
    void forEachUntil(Visit visit) const {
        for (std::size_t word = 0; word < present.size() && count > 0; ++word) {
            for (uint64_t bits = present[word]; bits != 0; bits &= bits - 1) {
                const std::size_t cell = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                const Vec2i pos(static_cast<int>(cell / static_cast<std::size_t>(height)),
                                static_cast<int>(cell % static_cast<std::size_t>(height)));
                if (visit(pos, useCounts[cell])) {
                    return;
                }
            }
        }
    }

private:
    bool isInside(const Vec2i &pos) const { return pos.x >= 0 && pos.y >= 0 && pos.x < width && pos.y < height; }
    // Cells run in CellPosLess order: x outer, y inner.
    std::size_t cellOf(const Vec2i &pos) const {
        return static_cast<std::size_t>(pos.x) * static_cast<std::size_t>(height) + static_cast<std::size_t>(pos.y);
    }
    bool isPresent(std::size_t cell) const { return (present[cell / 64] & (uint64_t(1) << (cell % 64))) != 0; }

    int width = 0;
    int height = 0;
    int count = 0;
    std::vector<uint64_t> present;
    std::vector<int32_t> useCounts;
};

}}  // namespace Zorvan::Game
