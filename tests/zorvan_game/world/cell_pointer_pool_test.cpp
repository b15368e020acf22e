// The pool of the range cells' lists: a stored list stays where it is while
// others are stored, and a reset pool fills the same memory again.

#include <gtest/gtest.h>

#include <vector>

#include "world/cell_pointer_pool.h"

using Zorvan::Game::Cell;
using Zorvan::Game::CellPointerPool;

namespace {

// count distinct made-up pointers, from first on; never dereferenced.
std::vector<Cell *> cellList(std::size_t first, std::size_t count) {
    std::vector<Cell *> cells;
    for (std::size_t i = 0; i < count; ++i) {
        cells.push_back(reinterpret_cast<Cell *>((first + i + 1) * sizeof(void *)));
    }
    return cells;
}

}  // namespace

TEST(CellPointerPoolTest, ListsStayPutAcrossBlocksAndARefillReusesTheBlocks) {
    // Lists that overflow the first block, one longer than any block, and
    // an empty one.
    const std::vector<std::vector<Cell *>> lists = {
        cellList(0, 300), cellList(1000, CellPointerPool::blockPointers - 200), cellList(5000, 500),
        cellList(9000, CellPointerPool::blockPointers + 7), cellList(0, 0), cellList(20000, 40)};
    CellPointerPool pool;
    std::vector<const void *> firstRound;
    std::size_t firstRoundBlocks = 0;
    for (int round = 0; round < 2; ++round) {
        std::vector<CellPointerPool::Span> spans;
        for (const std::vector<Cell *> &cells : lists) {
            spans.push_back(pool.store(cells));
        }
        std::vector<const void *> places;
        for (std::size_t i = 0; i < lists.size(); ++i) {
            EXPECT_EQ(lists[i], std::vector<Cell *>(spans[i].begin(), spans[i].end()))
                << "round " << round << " list " << i;
            places.push_back(spans[i].begin());
        }
        EXPECT_TRUE(spans[4].empty());
        if (round == 0) {
            firstRound = places;
            firstRoundBlocks = pool.getBlockCount();
            EXPECT_LE(3u, firstRoundBlocks);
        } else {
            EXPECT_EQ(firstRound, places) << "the same lists again fill the same memory";
            EXPECT_EQ(firstRoundBlocks, pool.getBlockCount());
        }
        pool.reset();
    }
}
