#include "world/cell_pointer_pool.h"

#include <algorithm>

namespace Zorvan { namespace Game {

CellPointerPool::Span CellPointerPool::store(const std::vector<Cell *> &cells) {
    Span span;
    if (cells.empty()) {
        return span;
    }
    // The next block that has room; a list longer than a block gets one of
    // its own size, kept like the others.
    while (current < blocks.size() && blocks[current].capacity - used < cells.size()) {
        ++current;
        used = 0;
    }
    if (current == blocks.size()) {
        Block block;
        block.capacity = std::max(blockPointers, cells.size());
        block.pointers.reset(new Cell *[block.capacity]);
        blocks.push_back(std::move(block));
        used = 0;
    }
    Cell **first = blocks[current].pointers.get() + used;
    std::copy(cells.begin(), cells.end(), first);
    used += cells.size();
    span.first = first;
    span.count = cells.size();
    return span;
}

void CellPointerPool::reset() {
    current = 0;
    used = 0;
}

}}  // namespace Zorvan::Game
