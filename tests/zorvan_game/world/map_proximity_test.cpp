// The map's proximity searches on the fixture tree's units: footprints and
// their rings, where a builder stands, the selected unit nearest a site, the
// middle of a selection, and the nearest resource of a kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../type_instances/fixture_match.h"
#include "gui/selection.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "runtime_error_text.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;

namespace {

using ZorvanTest::errorOf;

class MapProximityTest : public ZorvanTest::FixtureMatch {
protected:
    Map &map() { return *match->map(); }

    // A patch of the resource on the surface cell: all four of its cells
    // hold it.
    void putResource(const Vec2i &surfacePos, const char *resourceName) {
        const Vec2i cellPos = Map::toUnitCoords(surfacePos);
        std::unique_ptr<Object> object(
            new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos));
        object->setResource(resource(resourceName), cellPos);
        object->getResource()->setAmount(100);
        map().getSurfaceCell(surfacePos)->setObject(std::move(object));
    }
};

TEST_F(MapProximityTest, FootprintsAndTheRingsAroundThem) {
    const UnitType *tower = unitType(north, "tower");  // size 2
    EXPECT_TRUE(map().isInUnitTypeCells(tower, Vec2i(4, 4), Vec2i(5, 5)));
    EXPECT_FALSE(map().isInUnitTypeCells(tower, Vec2i(4, 4), Vec2i(6, 5)));
    EXPECT_FALSE(map().isInUnitTypeCells(tower, Vec2i(15, 15), Vec2i(16, 16))) << "off the map";
    EXPECT_EQ("ut == NULL", errorOf([&] { map().isInUnitTypeCells(nullptr, Vec2i(4, 4), Vec2i(4, 4)); }));

    EXPECT_TRUE(map().isNextToCell(Vec2i(4, 4), Vec2i(5, 3)));
    EXPECT_TRUE(map().isNextToCell(Vec2i(4, 4), Vec2i(4, 4)));
    EXPECT_FALSE(map().isNextToCell(Vec2i(4, 4), Vec2i(6, 4)));
    // (0, 1) has the flat index of (16, 0); the latter is off the map.
    EXPECT_TRUE(map().isNextToCell(Vec2i(15, 0), Vec2i(15, 1)));
    EXPECT_EQ(0u, errorOf([&] { map().isNextToCell(Vec2i(15, 0), Vec2i(16, 0)); })
                      .find("arrayIndex >= getCellArraySize(), arrayIndex = 16"));

    // Within two cells of the square at (6, 6), outside it.
    struct Case {
        Vec2i pos;
        bool nextTo;
    } const cases[] = {{Vec2i(4, 6), true},  {Vec2i(3, 6), false}, {Vec2i(6, 6), false}, {Vec2i(7, 7), false},
                       {Vec2i(9, 9), true},  {Vec2i(10, 9), false}, {Vec2i(8, 4), true}, {Vec2i(6, 3), false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.nextTo, map().isNextToUnitTypeCells(tower, Vec2i(6, 6), c.pos)) << c.pos.x << "," << c.pos.y;
    }

    // The castle's ring: a worker beside it or at its corner, not two away.
    Unit *castle = born(1, unitType(north, "castle"), northFaction, Vec2i(4, 4));
    Unit *worker = born(2, unitType(north, "worker"), northFaction, Vec2i(3, 7));
    Unit *far = born(3, unitType(north, "worker"), northFaction, Vec2i(8, 5));
    EXPECT_TRUE(map().isNextTo(castle, worker));
    EXPECT_TRUE(map().isNextTo(worker, castle));
    EXPECT_FALSE(map().isNextTo(castle, far));
    // The castle's open middle is no part of it: the ring is the castle's.
    EXPECT_EQ(nullptr, map().getCell(5, 5)->getUnit(fLand));
    EXPECT_FALSE(map().isNextTo(worker, far));
}

TEST_F(MapProximityTest, ABuilderApproachesTheNearestFreeCellOfTheSite) {
    const UnitType *tower = unitType(north, "tower");
    Unit *builder = born(1, unitType(north, "worker"), northFaction, Vec2i(5, 5));
    EXPECT_EQ(Vec2i(9, 9), map().findBestBuildApproach(builder, Vec2i(10, 10), tower));
    born(2, unitType(south, "peasant"), southFaction, Vec2i(9, 9));
    EXPECT_EQ(Vec2i(9, 10), map().findBestBuildApproach(builder, Vec2i(10, 10), tower)) << "first in x-outer order";
    // The builder's own cell counts as free.
    EXPECT_EQ(Vec2i(5, 5), map().findBestBuildApproach(builder, Vec2i(6, 6), tower));
    // With every cell around the site taken, the site itself.
    int id = 10;
    for (int x = 0; x <= 3; ++x) {
        for (int y = 0; y <= 3; ++y) {
            if (x == 0 || y == 0 || x == 3 || y == 3) {
                born(id++, unitType(south, "peasant"), southFaction, Vec2i(x, y));
            }
        }
    }
    EXPECT_EQ(Vec2i(1, 1), map().findBestBuildApproach(builder, Vec2i(1, 1), tower));
    EXPECT_EQ("unit == NULL", errorOf([&] { map().findBestBuildApproach(nullptr, Vec2i(1, 1), tower); }));
    EXPECT_EQ("ut == NULL", errorOf([&] { map().findBestBuildApproach(builder, Vec2i(1, 1), nullptr); }));
}

TEST_F(MapProximityTest, SelectionsHaveANearestUnitAndACentreWhenNotEmpty) {
    const UnitType *tower = unitType(north, "tower");
    Selection selection;
    EXPECT_EQ(nullptr, map().findClosestUnitToPos(&selection, Vec2i(10, 10), tower));
    EXPECT_FALSE(map().computeSelectionCenter(&selection).has_value()) << "no centre, no division by zero";
    EXPECT_EQ("selection == NULL", errorOf([&] { map().computeSelectionCenter(nullptr); }));
    EXPECT_EQ("selection == NULL", errorOf([&] { map().findClosestUnitToPos(nullptr, Vec2i(1, 1), tower); }));

    Unit *first = born(1, unitType(north, "worker"), northFaction, Vec2i(1, 1));
    Unit *second = born(2, unitType(north, "worker"), northFaction, Vec2i(2, 4));
    selection.select(first);
    selection.select(second);
    EXPECT_EQ(Vec2i(1, 2), map().computeSelectionCenter(&selection).value());
    EXPECT_EQ(second, map().findClosestUnitToPos(&selection, Vec2i(4, 4), tower));
    // A tie: the earlier in the selection, where of one type the later
    // selected stands first.
    EXPECT_EQ(second, map().findClosestUnitToPos(&selection, Vec2i(1, 3), tower));
    EXPECT_EQ("ut == NULL", errorOf([&] { map().findClosestUnitToPos(&selection, Vec2i(1, 1), nullptr); }));
}

TEST_F(MapProximityTest, TheNearestResourceOfTheKindWinsAndTheLastOfEqualOnes) {
    putResource(Vec2i(3, 4), "wood");  // cells (6..7, 8..9)
    putResource(Vec2i(4, 3), "wood");  // cells (8..9, 6..7)
    putResource(Vec2i(5, 4), "gold");  // cells (10..11, 8..9)
    Vec2i found(-1, -1);
    // Without a unit the last candidate in dx-outer, dy-inner order wins.
    EXPECT_TRUE(map().isResourceNear(-1, Vec2i(8, 8), resource("wood"), found, 2));
    EXPECT_EQ(Vec2i(9, 7), found);
    EXPECT_TRUE(map().isResourceNear(-1, Vec2i(8, 8), resource("gold"), found, 2));
    EXPECT_EQ(Vec2i(10, 9), found);
    EXPECT_FALSE(map().isResourceNear(-1, Vec2i(8, 8), resource("stone"), found, 2));

    // With a harvester at (8, 8): (7, 8) and (8, 7) are both one cell away;
    // the later of the two is chosen.
    Unit *harvester = born(1, unitType(north, "worker"), northFaction, Vec2i(8, 8));
    EXPECT_TRUE(map().isResourceNear(-1, Vec2i(8, 8), resource("wood"), found, 2, harvester));
    EXPECT_EQ(Vec2i(8, 7), found);
    EXPECT_FALSE(map().isResourceNear(-1, Vec2i(1, 1), resource("wood"), found, 2, harvester, true))
        << "nothing near, and no peer has a cached target";

    // A target a peer of the same size worked on too long is bad for the
    // harvester too, once the harvester has a bad target of its own.
    Unit *peer = born(2, unitType(north, "worker"), northFaction, Vec2i(2, 2));
    const Vec2i gold(10, 9);
    const Vec2i elsewhere(0, 0);
    peer->setLastHarvestResourceTarget(&gold);
    harvester->setLastHarvestResourceTarget(&elsewhere);
    match->world.setFrameCount(200);
    peer->setLastHarvestResourceTarget(&gold);
    EXPECT_TRUE(map().isResourceNear(-1, gold, resource("gold"), found, 0, harvester)) << "its own list is empty";
    harvester->setLastHarvestResourceTarget(&elsewhere);
    ASSERT_TRUE(harvester->isBadHarvestTarget(elsewhere, false));
    EXPECT_FALSE(map().isResourceNear(-1, gold, resource("gold"), found, 0, harvester));
    EXPECT_EQ(gold, found) << "a refused cell is still written";
}

}  // namespace
