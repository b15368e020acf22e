#include <gtest/gtest.h>

#include "type_instances/faction.h"
#include "world/unit_presence_grid.h"

using namespace Zorvan::Game;

namespace {

const unsigned char observers = static_cast<unsigned char>(Faction::observerTeam);

class UnitPresenceGridTest : public ::testing::Test {
protected:
    void SetUp() override { grid.reset(20, 12); }
    // The whole grid, as a search from anywhere would see it.
    bool othersAnywhere(int team) const { return grid.mayHoldOthersThan(0, 0, 19, 11, team); }
    UnitPresenceGrid grid;
};

TEST_F(UnitPresenceGridTest, OnlyUnitsOfOtherTeamsThanTheSearchersAndTheObserversCount) {
    EXPECT_FALSE(othersAnywhere(0));
    grid.add(3, 3, 0);
    grid.add(4, 3, observers);
    EXPECT_FALSE(othersAnywhere(0)) << "own team and observers are allies";
    EXPECT_TRUE(othersAnywhere(1));
    EXPECT_TRUE(othersAnywhere(observers)) << "an observer's allies are its own team only";
    // A unit of no team is an ally of nobody; a searcher of no team may meet
    // enemies anywhere.
    grid.add(10, 10, UnitPresenceGrid::slotOf(nullptr));
    EXPECT_TRUE(othersAnywhere(0));
    grid.remove(10, 10, UnitPresenceGrid::slotOf(nullptr));
    EXPECT_FALSE(othersAnywhere(0));
    EXPECT_TRUE(grid.mayHoldOthersThan(0, 0, 1, 1, -1));
    EXPECT_TRUE(grid.mayHoldOthersThan(0, 0, 1, 1, SurfaceCell::teamCount));
}

TEST_F(UnitPresenceGridTest, TheRectangleSeesTheBlocksItTouchesClippedToTheGrid) {
    // (17, 9) lies in the block of cells 16..19 x 8..11.
    grid.add(17, 9, 1);
    const struct {
        int x0, y0, x1, y1;
        bool expected;
    } cases[] = {
        {0, 0, 15, 7, false},     // the blocks left of and above it
        {15, 7, 16, 8, true},     // touches its block at one corner cell
        {16, 8, 16, 8, true},     // another cell of the same block
        {-40, -40, 100, 100, true},
        {18, 20, 30, 40, false},  // below the grid
        {-9, -9, -1, -1, false},  // before it
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, grid.mayHoldOthersThan(c.x0, c.y0, c.x1, c.y1, 0))
            << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1;
    }
    grid.remove(17, 9, 1);
    EXPECT_FALSE(othersAnywhere(0));
    // Cells off the grid are never counted.
    grid.add(20, 0, 1);
    grid.add(-1, 3, 1);
    EXPECT_FALSE(othersAnywhere(0));
}

}  // namespace
