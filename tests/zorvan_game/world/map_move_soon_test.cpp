// The path search's step test: what the searcher's team knows of each cell,
// with units far enough away that can walk counted as gone soon.

#include <gtest/gtest.h>

#include <memory>

#include "../type_instances/fixture_match.h"
#include "runtime_error_text.h"
#include "type_instances/object.h"
#include "world/map.h"

using namespace Zorvan::Game;

namespace {

using ZorvanTest::errorOf;

class MapMoveSoonTest : public ZorvanTest::FixtureMatch {
protected:
    Map &map() { return *match->map(); }

    // Team 0 sees the whole map, or has only explored it.
    void showAll(bool visible) {
        for (int sy = 0; sy < map().getSurfaceH(); ++sy) {
            for (int sx = 0; sx < map().getSurfaceW(); ++sx) {
                map().getSurfaceCell(sx, sy)->setExplored(0, true);
                map().getSurfaceCell(sx, sy)->setVisible(0, visible);
            }
        }
    }

    void putSolidObject(const Vec2i &surfacePos) {
        const Vec2i cellPos = Map::toUnitCoords(surfacePos);
        map().getSurfaceCell(surfacePos)->setObject(
            std::unique_ptr<Object>(new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos)));
    }
};

TEST_F(MapMoveSoonTest, UnitsThatCanWalkAwayBlockOnlyNearTheSearcher) {
    Unit *searcher = born(1, unitType(north, "worker"), northFaction, Vec2i(2, 2));
    born(2, unitType(south, "peasant"), southFaction, Vec2i(5, 2));  // 3 cells away
    born(3, unitType(south, "peasant"), southFaction, Vec2i(8, 2));  // 6 cells away
    born(4, unitType(south, "hut"), southFaction, Vec2i(8, 8));      // a building, 6 away and more
    putSolidObject(Vec2i(6, 1));                                     // cells (12..13, 2..3)

    struct Case {
        Vec2i from;
        Vec2i to;
        bool seen;
        bool canMove;
    } const cases[] = {
        {Vec2i(4, 2), Vec2i(5, 2), true, false},   // the near walker
        {Vec2i(7, 2), Vec2i(8, 2), true, true},    // the far walker is gone soon
        {Vec2i(7, 8), Vec2i(8, 8), true, false},   // a building never walks
        {Vec2i(11, 2), Vec2i(12, 2), true, false}, // a solid object
        {Vec2i(7, 2), Vec2i(8, 2), false, true},   // units out of sight are not known
        {Vec2i(4, 2), Vec2i(5, 2), false, true},
        {Vec2i(11, 2), Vec2i(12, 2), false, false}, // explored objects are
        {Vec2i(15, 0), Vec2i(16, 0), true, false},  // off the map
        {Vec2i(-1, 0), Vec2i(0, 0), true, false},
    };
    for (const Case &c : cases) {
        showAll(c.seen);
        EXPECT_EQ(c.canMove, map().aproxCanMoveSoon(searcher, c.from, c.to))
            << cellPosText(c.from) << " -> " << cellPosText(c.to) << (c.seen ? " seen" : " explored");
    }
    // Land never explored counts as free whatever stands there.
    map().getSurfaceCell(6, 1)->setExplored(0, false);
    map().getSurfaceCell(6, 1)->setVisible(0, false);
    EXPECT_TRUE(map().aproxCanMoveSoon(searcher, Vec2i(11, 2), Vec2i(12, 2)));
    EXPECT_EQ("unit == NULL", errorOf([&] { map().aproxCanMoveSoon(nullptr, Vec2i(1, 1), Vec2i(2, 2)); }));
}

TEST_F(MapMoveSoonTest, DiagonalStepsNeedBothCornersAndLargeUnitsTheirWholeSquare) {
    showAll(true);
    Unit *worker = born(1, unitType(north, "worker"), northFaction, Vec2i(2, 2));
    born(2, unitType(south, "peasant"), southFaction, Vec2i(3, 2));
    // The diagonal cell (3, 3) is free, the corner (3, 2) is not.
    EXPECT_FALSE(map().aproxCanMoveSoon(worker, Vec2i(2, 2), Vec2i(3, 3)));
    EXPECT_TRUE(map().aproxCanMoveSoon(worker, Vec2i(2, 2), Vec2i(1, 3)));

    // A knight (size 2) at (6, 6) moving one cell right keeps its own cells;
    // a walker next to its new square blocks.
    Unit *knight = born(3, unitType(north, "knight"), northFaction, Vec2i(6, 6));
    EXPECT_TRUE(map().aproxCanMoveSoon(knight, Vec2i(6, 6), Vec2i(7, 6)));
    born(4, unitType(south, "peasant"), southFaction, Vec2i(9, 7));
    EXPECT_FALSE(map().aproxCanMoveSoon(knight, Vec2i(7, 6), Vec2i(8, 6)));
    EXPECT_FALSE(map().aproxCanMoveSoon(knight, Vec2i(13, 6), Vec2i(15, 6))) << "square off the map";
}

}  // namespace
