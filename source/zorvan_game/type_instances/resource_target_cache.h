#pragma once

#include <cstdint>
#include <vector>

#include "world/cell_bit_set.h"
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
    bool contains(const Vec2i &pos) const { return cells.contains(pos); }
    // The use count kept for the position, 0 when it is not kept.
    int useCountOf(const Vec2i &pos) const;
    // Adds one to the position's use count; false when it is not kept.
    bool countUse(const Vec2i &pos);
    // Keeps the position of a w by h map with that use count (written over
    // when kept already). A position outside the map is not kept.
    void set(const Vec2i &pos, int useCount, int w, int h);
    void erase(const Vec2i &pos);
    bool empty() const { return cells.empty(); }
    int size() const { return cells.size(); }
    void clear();

    // Calls visit(pos, useCount) for each kept position in CellPosLess order
    // until it answers true.
    template <typename Visit>
    void forEachUntil(Visit visit) const {
        cells.forEachUntil([&](const Vec2i &pos, std::size_t cell) { return visit(pos, useCounts[cell]); });
    }

private:
    CellBitSet cells;
    // One count a cell of the grid, in the set's cell order.
    std::vector<int32_t> useCounts;
};

}}  // namespace Zorvan::Game
