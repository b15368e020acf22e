#pragma once

#include <cstdint>
#include <vector>

#include "world/cell_pos.h"

namespace Zorvan { namespace Game {

// A set of positions of a map's cell grid, one bit a cell: a set that ends
// up naming much of a large map (every place a faction's units stood) stays
// as small as the map's cell count over eight, where a tree of positions
// costs some fifty bytes for each. The grid takes its size from the first
// insert's map size and keeps it until cleared.
class CellBitSet {
public:
    // Adds pos of a w by h grid; answers whether it was absent. A position
    // outside the grid is not kept.
    bool insert(const Vec2i &pos, int w, int h);
    bool contains(const Vec2i &pos) const;
    bool empty() const { return count == 0; }
    int size() const { return count; }
    void clear();

    // Removes pos; answers whether it was there.
    bool erase(const Vec2i &pos);
    // The place of a position inside the grid in CellPosLess order, from 0 to
    // the grid's cell count: an index for values kept beside the set.
    std::size_t cellIndex(const Vec2i &pos) const { return bitOf(pos); }

    // Calls visit(pos, cellIndex) for each position in CellPosLess order
    // until it answers true.
    template <typename Visit>
    void forEachUntil(Visit visit) const {
        for (std::size_t word = 0; word < words.size() && count > 0; ++word) {
            for (uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
                const std::size_t bit = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                const Vec2i pos(static_cast<int>(bit / static_cast<std::size_t>(height)),
                                static_cast<int>(bit % static_cast<std::size_t>(height)));
                if (visit(pos, bit)) {
                    return;
                }
            }
        }
    }
    // Calls visit(pos) for each position in CellPosLess order.
    template <typename Visit>
    void forEach(Visit visit) const {
        forEachUntil([&visit](const Vec2i &pos, std::size_t) {
            visit(pos);
            return false;
        });
    }

private:
    bool isInside(const Vec2i &pos) const { return pos.x >= 0 && pos.y >= 0 && pos.x < width && pos.y < height; }
    // Bits run in CellPosLess order: x outer, y inner.
    std::size_t bitOf(const Vec2i &pos) const {
        return static_cast<std::size_t>(pos.x) * static_cast<std::size_t>(height) + static_cast<std::size_t>(pos.y);
    }

    int width = 0;
    int height = 0;
    int count = 0;
    std::vector<uint64_t> words;
};

}}  // namespace Zorvan::Game
