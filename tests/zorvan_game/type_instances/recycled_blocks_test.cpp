#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "type_instances/recycled_blocks.h"

namespace {

using Zorvan::Game::RecycledBlocks;

TEST(RecycledBlocksTest, ABlockGivenBackIsTakenAgainOnItsThreadUpToTheLimit) {
    using Blocks = RecycledBlocks<48, 2>;
    void *first = Blocks::take(48);
    void *second = Blocks::take(48);
    void *third = Blocks::take(48);
    Blocks::give(first, 48);
    Blocks::give(second, 48);
    // Beyond the limit a block goes back to the heap.
    Blocks::give(third, 48);
    // Last given, first taken; then the heap.
    EXPECT_EQ(second, Blocks::take(48));
    EXPECT_EQ(first, Blocks::take(48));
    void *fresh = Blocks::take(48);
    EXPECT_NE(first, fresh);
    EXPECT_NE(second, fresh);

    // Another thread keeps its own blocks: what it gives back stays there.
    Blocks::give(fresh, 48);
    void *takenThere = nullptr;
    std::thread([&] {
        takenThere = Blocks::take(48);
        Blocks::give(takenThere, 48);
    }).join();
    EXPECT_NE(fresh, takenThere);
    EXPECT_EQ(fresh, Blocks::take(48));
    Blocks::give(fresh, 48);
    Blocks::give(first, 48);
    Blocks::give(second, 48);
}

TEST(RecycledBlocksTest, BlocksOfAnotherSizeAreNeverKept) {
    using Blocks = RecycledBlocks<32, 4>;
    void *block = Blocks::take(32);
    void *larger = Blocks::take(64);
    Blocks::give(block, 32);
    Blocks::give(larger, 64);
    Blocks::give(nullptr, 32);
    // The one kept block is the one of its size; the larger went to the heap.
    EXPECT_EQ(block, Blocks::take(32));
    void *next = Blocks::take(32);
    EXPECT_NE(block, next);
    Blocks::give(next, 32);
    Blocks::give(block, 32);
}

}  // namespace
