// The faction's resource-target cache: use counts, the one-time scan around
// a position, the position and harvester searches with their scan order and
// early stop, and the dropping of used-up targets.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "allocation_count/allocation_count.h"
#include "fixture_match.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "util/random_gen.h"
#include "world/surface_cell.h"

using namespace Zorvan::Game;

namespace {

class FactionResourceCacheTest : public ZorvanTest::FixtureMatch {
protected:
    Map &map() { return *match->map(); }

    // A patch on the surface cell: its four cells hold the resource.
    void putResource(const Vec2i &surfacePos, const char *resourceName) {
        const Vec2i cellPos = Map::toUnitCoords(surfacePos);
        std::unique_ptr<Object> object(new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos));
        object->setResource(resource(resourceName), cellPos);
        object->getResource()->setAmount(100);
        map().getSurfaceCell(surfacePos)->setObject(std::move(object));
    }
    // All four cells of the surface cell into the cache.
    void cachePatch(const Vec2i &surfacePos) {
        const Vec2i cellPos = Map::toUnitCoords(surfacePos);
        for (int dx = 0; dx < 2; ++dx) {
            for (int dy = 0; dy < 2; ++dy) {
                northFaction->addResourceTargetToCache(Vec2i(cellPos.x + dx, cellPos.y + dy), false);
            }
        }
    }
    // The scan direction the faction's next draw will choose.
    int nextDirection() {
        Shared::Util::RandomGen copy = *northFaction->getRandom();
        return copy.randRange(0, 1);
    }
};

TEST_F(FactionResourceCacheTest, UseCountsOnlyRiseAndRemovalDropsTheEntry) {
    const Vec2i pos(3, 4);
    EXPECT_FALSE(northFaction->isResourceTargetInCache(pos, true)) << "an empty cache holds nothing";
    northFaction->addResourceTargetToCache(pos, true);
    northFaction->addResourceTargetToCache(pos, true);
    EXPECT_EQ(1, northFaction->getCacheResourceTargetListSize());
    EXPECT_EQ(2, northFaction->getResourceTargetUseCount(pos));
    EXPECT_TRUE(northFaction->isResourceTargetInCache(pos, false));
    northFaction->addResourceTargetToCache(pos, false);
    EXPECT_EQ(2, northFaction->getResourceTargetUseCount(pos)) << "neither look counted";

    northFaction->removeResourceTargetFromCache(Vec2i(9, 9));
    EXPECT_EQ(1, northFaction->getCacheResourceTargetListSize()) << "removing an absent position changes nothing";
    northFaction->removeResourceTargetFromCache(pos);
    EXPECT_EQ(0, northFaction->getCacheResourceTargetListSize());
    EXPECT_EQ(0, southFaction->getCacheResourceTargetListSize()) << "each faction has its own";
}

// Targets are found all through a match: the cache takes its room once, with
// its first target, and none for the targets found after it.
TEST_F(FactionResourceCacheTest, TargetsFoundAfterTheFirstAllocateNothing) {
    northFaction->addResourceTargetToCache(Vec2i(0, 0), true);
    ZorvanTest::AllocationCount count;
    for (int x = 1; x < 8; ++x) {
        northFaction->addResourceTargetToCache(Vec2i(x, 7 - x), true);
    }
    northFaction->removeResourceTargetFromCache(Vec2i(3, 4));
    northFaction->addResourceTargetToCache(Vec2i(3, 4), false);
    EXPECT_EQ(0u, count.getCount());
    EXPECT_EQ(8, northFaction->getCacheResourceTargetListSize());
    EXPECT_EQ(1, northFaction->getResourceTargetUseCount(Vec2i(3, 4))) << "a target found again starts anew";
}

TEST_F(FactionResourceCacheTest, TheSurroundingsOfAPositionAreScannedOnce) {
    putResource(Vec2i(2, 2), "gold");   // cells (4..5, 4..5)
    putResource(Vec2i(7, 7), "stone");  // cells (14..15, 14..15): beyond 5 of (5, 5)
    northFaction->addResourceTargetToCache(Vec2i(4, 4), true);
    northFaction->addCloseResourceTargetsToCache(Vec2i(5, 5));
    EXPECT_EQ(4, northFaction->getCacheResourceTargetListSize());
    EXPECT_EQ(1, northFaction->getResourceTargetUseCount(Vec2i(4, 4))) << "a cached cell is not counted again";
    EXPECT_EQ(1, northFaction->getResourceTargetUseCount(Vec2i(5, 5)));

    // A patch placed later is not seen from the same position ...
    putResource(Vec2i(3, 3), "wood");  // cells (6..7, 6..7)
    northFaction->addCloseResourceTargetsToCache(Vec2i(5, 5));
    EXPECT_EQ(4, northFaction->getCacheResourceTargetListSize());
    // ... but from another one, and corners of the map are scanned within it.
    northFaction->addCloseResourceTargetsToCache(Vec2i(10, 10));
    EXPECT_EQ(12, northFaction->getCacheResourceTargetListSize());
    northFaction->addCloseResourceTargetsToCache(Vec2i(0, 0));
    northFaction->addCloseResourceTargetsToCache(Vec2i(15, 15));
    EXPECT_EQ(12, northFaction->getCacheResourceTargetListSize());

    // Clearing forgets the scans too.
    northFaction->clearCaches();
    EXPECT_EQ(0, northFaction->getCacheResourceTargetListSize());
    northFaction->addCloseResourceTargetsToCache(Vec2i(5, 5));
    EXPECT_EQ(8, northFaction->getCacheResourceTargetListSize());
}

TEST_F(FactionResourceCacheTest, PositionSearchPrefersUncachedNeighboursThenTheNearestCachedTarget) {
    const ResourceType *gold = resource("gold");
    const Shared::Util::RandomGen before = *northFaction->getRandom();
    EXPECT_EQ(Vec2i(-1, -1), northFaction->getClosestResourceTypeTargetFromCache(Vec2i(5, 5), gold));
    EXPECT_EQ(before.getLastNumber(), northFaction->getRandom()->getLastNumber()) << "an empty cache draws nothing";

    // A cached patch next to (5, 5) and an uncached one farther off in the
    // square: the uncached one, its first cell in the drawn scan order.
    putResource(Vec2i(2, 2), "gold");
    cachePatch(Vec2i(2, 2));
    putResource(Vec2i(4, 4), "gold");  // cells (8..9, 8..9)
    putResource(Vec2i(3, 2), "wood");  // another kind, uncached, nearer
    for (int round = 0; round < 4; ++round) {
        const Vec2i expected = nextDirection() == 1 ? Vec2i(9, 9) : Vec2i(8, 8);
        EXPECT_EQ(expected, northFaction->getClosestResourceTypeTargetFromCache(Vec2i(5, 5), gold));
    }

    // Only cached patches: the walk takes the nearest so far and stops at the
    // first within 10, even with a nearer one later in the cache's order.
    startMatch();
    putResource(Vec2i(1, 7), "gold");  // cells (2..3, 14..15), about 18 away
    putResource(Vec2i(4, 0), "gold");  // cells (8..9, 0..1), 6 to 7 away
    putResource(Vec2i(7, 0), "gold");  // cells (14..15, 0..1), next to (15, 0)
    cachePatch(Vec2i(1, 7));
    cachePatch(Vec2i(4, 0));
    cachePatch(Vec2i(7, 0));
    EXPECT_EQ(Vec2i(8, 0), northFaction->getClosestResourceTypeTargetFromCache(Vec2i(15, 0), gold));
    EXPECT_EQ(Vec2i(8, 1), northFaction->getClosestResourceTypeTargetFromCache(Vec2i(15, 8), gold));
    // Everything farther than 10: the whole cache is walked and the nearest
    // wins.
    EXPECT_EQ(Vec2i(3, 15), northFaction->getClosestResourceTypeTargetFromCache(Vec2i(15, 15), gold));
    EXPECT_EQ(Vec2i(-1, -1), northFaction->getClosestResourceTypeTargetFromCache(Vec2i(15, 0), resource("stone")));
}

TEST_F(FactionResourceCacheTest, HarvesterSearchSkipsBadTargetsAndDropsUsedUpOnes) {
    const ResourceType *gold = resource("gold");
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(15, 0));
    EXPECT_EQ(Vec2i(-1, -1), northFaction->getClosestResourceTypeTargetFromCache(worker, gold, -1));

    putResource(Vec2i(4, 0), "gold");  // cells (8..9, 0..1)
    putResource(Vec2i(7, 7), "gold");  // cells (14..15, 14..15)
    cachePatch(Vec2i(4, 0));
    cachePatch(Vec2i(7, 7));
    northFaction->addResourceTargetToCache(Vec2i(1, 0), false);  // no resource there
    EXPECT_EQ(Vec2i(8, 0), northFaction->getClosestResourceTypeTargetFromCache(worker, gold, -1));
    EXPECT_EQ(8, northFaction->getCacheResourceTargetListSize()) << "the empty cached cell was dropped";

    // (8, 0) turns bad for the worker: it kept at it for 5 seconds.
    const Vec2i bad(8, 0);
    match->world.setFrameCount(10);
    worker->setLastHarvestResourceTarget(&bad);
    match->world.setFrameCount(10 + 5 * 40);
    worker->setLastHarvestResourceTarget(&bad);
    ASSERT_TRUE(worker->isBadHarvestTarget(bad, false));
    EXPECT_EQ(Vec2i(8, 1), northFaction->getClosestResourceTypeTargetFromCache(worker, gold, -1));

    // The near patch is used up: its cells leave the cache as the walk passes
    // them, also on a worker's pass.
    map().getSurfaceCell(Vec2i(4, 0))->deleteResource();
    EXPECT_EQ(Vec2i(15, 14), northFaction->getClosestResourceTypeTargetFromCache(worker, gold, 5));
    EXPECT_EQ(4, northFaction->getCacheResourceTargetListSize());
    EXPECT_FALSE(northFaction->isResourceTargetInCache(Vec2i(8, 0)));
}

}  // namespace
