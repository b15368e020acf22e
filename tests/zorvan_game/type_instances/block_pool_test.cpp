// The pools units and the lists that name them take their memory from: a
// block given back serves the next object on any thread, and a unit made
// after another left allocates nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "allocation_count/allocation_count.h"
#include "fixture_match.h"
#include "type_instances/block_pool.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"

using namespace Zorvan::Game;

namespace {

TEST(BlockPoolTest, ABlockGivenBackServesTheNextTakeOnAnyThreadAndTheChunksGrow) {
    BlockPool pool(48, 64, 2);
    void *first = pool.take();
    void *second = pool.take();
    EXPECT_NE(first, second);
    for (void *block : {first, second}) {
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % 64) << "each block at the asked alignment";
    }
    EXPECT_EQ(2u, pool.getBlockCount());
    // A worker's block given back on the main thread serves the worker's next.
    void *takenThere = nullptr;
    std::thread([&] { takenThere = pool.take(); }).join();
    EXPECT_EQ(4u, pool.getBlockCount()) << "the second chunk as large as all before";
    pool.give(takenThere);
    void *takenAgain = nullptr;
    std::thread([&] {
        ZorvanTest::AllocationCount count;
        takenAgain = pool.take();
        EXPECT_EQ(0u, count.getCount());
    }).join();
    EXPECT_EQ(takenThere, takenAgain);
    EXPECT_EQ(4u, pool.getBlockCount());
    for (void *block : {first, second, takenAgain}) {
        pool.give(block);
    }
}

class UnitMemoryTest : public ZorvanTest::FixtureMatch {};

TEST_F(UnitMemoryTest, AUnitMadeAfterAnotherLeftAllocatesNothing) {
    const UnitType *worker = unitType(north, "worker");
    born(1, worker, northFaction, Vec2i(2, 2));
    Unit *leaving = born(2, worker, northFaction, Vec2i(6, 6));
    northFaction->removeUnit(leaving);
    delete leaving;
    ZorvanTest::AllocationCount count;
    born(3, worker, northFaction, Vec2i(6, 6));
    EXPECT_EQ(0u, count.getCount()) << "the unit, its path, lock and sight, and the faction's lists of it";
    EXPECT_EQ(2, northFaction->getUnitCount());
}

}  // namespace
