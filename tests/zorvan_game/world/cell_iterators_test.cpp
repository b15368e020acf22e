// The cell iterators: the disc of cells around a centre and the lattice
// positions strictly inside a quad, in their exact order.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "util/talvor_runtime_error.h"
#include "world/circular_cell_iterator.h"
#include "world/map.h"
#include "world/quad_cell_iterator.h"

using namespace Zorvan::Game;

namespace {

std::vector<Vec2i> discCells(const Map &map, const Vec2i &center, int radius) {
    std::vector<Vec2i> cells;
    CircularCellIterator it(&map, center, radius);
    while (it.next()) {
        cells.push_back(it.getPos());
    }
    return cells;
}

std::vector<Vec2i> quadCells(const Quad2i &quad, int step) {
    std::vector<Vec2i> cells;
    QuadCellIterator it(nullptr, quad, step);
    while (it.next()) {
        cells.push_back(it.getPos());
    }
    return cells;
}

// Every cell of the square around center, row by row, whose floored
// distance is at most radius and which lies on the map: computed here with
// plain double arithmetic, independently of the iterator.
std::vector<Vec2i> expectedDisc(const Map &map, const Vec2i &center, int radius) {
    std::vector<Vec2i> cells;
    for (int y = center.y - radius; y <= center.y + radius; ++y) {
        for (int x = center.x - radius; x <= center.x + radius; ++x) {
            const double dx = x - center.x;
            const double dy = y - center.y;
            if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) <= radius && map.isInside(x, y)) {
                cells.push_back(Vec2i(x, y));
            }
        }
    }
    return cells;
}

TEST(CellIteratorTest, DiscsComeRowByRowAndStayOnTheMap) {
    Map map;
    map.initGrid(8, 8);
    EXPECT_EQ(std::vector<Vec2i>{Vec2i(5, 5)}, discCells(map, Vec2i(5, 5), 0));
    // floor(sqrt(2)) = 1 and floor(sqrt(8)) = 2: full squares.
    EXPECT_EQ(9u, discCells(map, Vec2i(5, 5), 1).size());
    EXPECT_EQ(25u, discCells(map, Vec2i(5, 5), 2).size());
    EXPECT_EQ(Vec2i(4, 4), discCells(map, Vec2i(5, 5), 1).front());
    EXPECT_EQ(Vec2i(5, 4), discCells(map, Vec2i(5, 5), 1)[1]) << "x runs within a row";
    struct Case {
        Vec2i center;
        int radius;
    } const cases[] = {{Vec2i(8, 8), 3}, {Vec2i(8, 8), 5}, {Vec2i(0, 0), 4}, {Vec2i(15, 2), 6}, {Vec2i(-2, 7), 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(expectedDisc(map, c.center, c.radius), discCells(map, c.center, c.radius))
            << c.center.x << "," << c.center.y << " r " << c.radius;
    }
    EXPECT_TRUE(discCells(map, Vec2i(-5, -5), 1).empty());
}

TEST(CellIteratorTest, QuadsYieldOnlyLatticePointsStrictlyInside) {
    const Quad2i square = {{Vec2i(0, 0), Vec2i(0, 8), Vec2i(8, 0), Vec2i(8, 8)}};
    const std::vector<Vec2i> expected = {Vec2i(2, 2), Vec2i(4, 2), Vec2i(6, 2), Vec2i(2, 4), Vec2i(4, 4),
                                         Vec2i(6, 4), Vec2i(2, 6), Vec2i(4, 6), Vec2i(6, 6)};
    EXPECT_EQ(expected, quadCells(square, 2));
    EXPECT_EQ(49u, quadCells(square, 1).size()) << "1..7 in both directions";
    // The corners in the other winding: the first edge test is 8y, never
    // negative, so nothing is inside.
    const Quad2i swapped = {{Vec2i(0, 0), Vec2i(8, 0), Vec2i(0, 8), Vec2i(8, 8)}};
    EXPECT_TRUE(quadCells(swapped, 2).empty());
    // A trapezoid as the camera sees the ground, wider at the far side: its
    // inner points by the two slanted edges' inequalities, row by row.
    const Quad2i trapezoid = {{Vec2i(2, 0), Vec2i(0, 6), Vec2i(4, 0), Vec2i(6, 6)}};
    std::vector<Vec2i> inside;
    for (int y = 1; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            if (3 * x > 6 - y && 3 * x < 12 + y) {
                inside.push_back(Vec2i(x, y));
            }
        }
    }
    EXPECT_EQ(inside, quadCells(trapezoid, 1));
    EXPECT_THROW(QuadCellIterator(nullptr, square, 0), Shared::Platform::talvor_runtime_error);
}

}  // namespace
