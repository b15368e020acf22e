// The chunks a match's units lie in: blocks given back serve the next unit
// on any thread, the chunks keep their size however many units a match
// makes, and the last block given back returns every chunk to the heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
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
    EXPECT_EQ(static_cast<char *>(first) + blocks.getBlockStride(), static_cast<char *>(second))
        << "units made together lie together";
    void *takenThere = nullptr;
    std::thread([&] { takenThere = blocks.take(); }).join();
    blocks.give(takenThere);
    void *takenAgain = nullptr;
    std::thread([&] { takenAgain = blocks.take(); }).join();
    EXPECT_EQ(takenThere, takenAgain);
    EXPECT_EQ(1u, blocks.getChunkCount());
    for (void *block : {first, second, takenAgain}) blocks.give(block);
}

// Every chunk holds the same number of blocks, so that no new chunk is as
// large as all before it (a match's peak of blocks taken inside one step),
// and none stays after the match.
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

// A pool whose next chunk the heap refuses, as a full heap does.
class RefusingBlocks : public UnitBlocks {
public:
    using UnitBlocks::UnitBlocks;
    bool refuseChunks = false;

protected:
    void *allocateChunk(std::size_t bytes) override {
        if (refuseChunks) throw std::bad_alloc();
        return UnitBlocks::allocateChunk(bytes);
    }
};

// A take that fails for want of a chunk counts no block: otherwise the last
// block given back would leave the count above zero and every chunk kept.
TEST(UnitBlocksTest, AChunkThatCannotBeHadLeavesTheCountAndTheLastBlockGivesEveryChunkBack) {
    const struct {
        int takenBefore;
        std::size_t chunksBefore;
    } cases[] = {{0, 0}, {2, 1}, {4, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.takenBefore) + " blocks taken before");
        RefusingBlocks blocks(100, 8, 2);
        std::vector<void *> taken;
        for (int i = 0; i < c.takenBefore; ++i) taken.push_back(blocks.take());
        blocks.refuseChunks = true;
        EXPECT_THROW(blocks.take(), std::bad_alloc);
        EXPECT_THROW(blocks.take(), std::bad_alloc);
        EXPECT_EQ(c.chunksBefore, blocks.getChunkCount());
        blocks.refuseChunks = false;
        taken.push_back(blocks.take());
        EXPECT_EQ(c.chunksBefore + 1, blocks.getChunkCount());
        for (void *block : taken) blocks.give(block);
        EXPECT_EQ(0u, blocks.getChunkCount()) << "the last block given back returns every chunk";
    }
}

}  // namespace
