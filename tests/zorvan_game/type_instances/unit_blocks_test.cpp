// The chunks a match's units lie in: blocks given back serve the next unit
// on any thread, the chunks keep their size however many units a match
// makes, and the last block given back returns every chunk to the heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "type_instances/unit_blocks.h"

using Zorvan::Game::UnitBlocks;

namespace {

TEST(UnitBlocksTest, BlocksLieSideBySideAndOneGivenBackServesTheNextTakeOnAnyThread) {
    UnitBlocks blocks(48, 64, 4);
    ASSERT_EQ(64u, blocks.getBlockSize()) << "a block's size rounded to its alignment";
    void *first = blocks.take();
    void *second = blocks.take();
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(first) % 64) << "each block at the asked alignment";
    EXPECT_EQ(static_cast<char *>(first) + 64, static_cast<char *>(second)) << "units made together lie together";
    void *takenThere = nullptr;
    std::thread([&] { takenThere = blocks.take(); }).join();
    blocks.give(takenThere);
    void *takenAgain = nullptr;
    std::thread([&] { takenAgain = blocks.take(); }).join();
    EXPECT_EQ(takenThere, takenAgain);
    EXPECT_EQ(1u, blocks.getChunkCount());
    for (void *block : {first, second, takenAgain}) blocks.give(block);
}

// A pool whose chunk grew as large as all before it wrote a match's peak of
// blocks in one step, and kept them after the match.
TEST(UnitBlocksTest, ChunksKeepTheirSizeAndGoBackToTheHeapWithTheLastBlock) {
    const struct {
        int taken;
        std::size_t chunks;
    } cases[] = {{1, 1}, {4, 1}, {5, 2}, {12, 3}, {13, 4}, {64, 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.taken) + " blocks taken");
        UnitBlocks blocks(100, 8, 4);
        std::vector<void *> taken;
        for (int i = 0; i < c.taken; ++i) taken.push_back(blocks.take());
        EXPECT_EQ(c.chunks, blocks.getChunkCount());
        // All but one given back: the chunks stay for the units left.
        for (std::size_t i = 1; i < taken.size(); ++i) blocks.give(taken[i]);
        EXPECT_EQ(c.chunks, blocks.getChunkCount());
        blocks.give(taken.front());
        EXPECT_EQ(0u, blocks.getChunkCount()) << "nothing stays once the match's units are gone";
        // And a next match starts from a fresh chunk.
        void *next = blocks.take();
        EXPECT_EQ(1u, blocks.getChunkCount());
        blocks.give(next);
    }
}

}  // namespace
