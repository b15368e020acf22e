#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Zorvan { namespace Game {

class Cell;

// Lists of cell pointers copied into large blocks that outlive a reset: a
// cache that forgets all its lists at once and fills again (the range cells
// of the unit updater, all match long) reuses the same memory each time,
// where lists allocated one by one and freed together leave the heap in
// pieces that the lists of the next round, of other sizes, fit badly, and
// the process grows with every round.
class CellPointerPool {
public:
    // A stored list: valid until the next reset.
    struct Span {
        Cell *const *first = nullptr;
        std::size_t count = 0;
        Cell *const *begin() const { return first; }
        Cell *const *end() const { return first + count; }
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
    };

    static constexpr std::size_t blockPointers = 1 << 16;

    // A copy of cells; the lists stored before stay where they are.
    Span store(const std::vector<Cell *> &cells);
    // Forgets every list; the blocks stay for the next ones.
    void reset();

    std::size_t getBlockCount() const { return blocks.size(); }

private:
    struct Block {
        std::unique_ptr<Cell *[]> pointers;
        std::size_t capacity = 0;
    };

    std::vector<Block> blocks;
    // The block being filled and its first free slot.
    std::size_t current = 0;
    std::size_t used = 0;
};

}}  // namespace Zorvan::Game
