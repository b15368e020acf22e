// The set of a map's cells kept as bits: the same answers and the same order
// as the tree of positions it stands for (saved games list it in that order).

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "world/cell_bit_set.h"

using namespace Zorvan::Game;

TEST(CellBitSetTest, AnswersAndOrderAreThoseOfAnOrderedSetOfPositions) {
    const int w = 70;  // rows of bits that do not end on a word
    const int h = 9;
    const std::vector<Vec2i> inserted = {Vec2i(69, 8), Vec2i(0, 0), Vec2i(3, 8), Vec2i(3, 0), Vec2i(7, 1),
                                         Vec2i(0, 0), Vec2i(69, 8), Vec2i(4, 7)};
    CellBitSet bits;
    std::set<Vec2i, CellPosLess> tree;
    for (const Vec2i &pos : inserted) {
        EXPECT_EQ(tree.insert(pos).second, bits.insert(pos, w, h)) << cellPosText(pos);
    }
    EXPECT_EQ(static_cast<int>(tree.size()), bits.size());
    std::vector<Vec2i> walked;
    bits.forEach([&walked](const Vec2i &pos) { walked.push_back(pos); });
    EXPECT_EQ(std::vector<Vec2i>(tree.begin(), tree.end()), walked);
    for (const Vec2i &pos : {Vec2i(3, 1), Vec2i(8, 7), Vec2i(-1, 0), Vec2i(0, 9), Vec2i(70, 0)}) {
        EXPECT_FALSE(bits.contains(pos)) << cellPosText(pos);
    }

    // Off the grid nothing is kept; a cleared set takes the next map's size.
    EXPECT_FALSE(bits.insert(Vec2i(70, 0), w, h));
    EXPECT_FALSE(bits.insert(Vec2i(0, -1), w, h));
    bits.clear();
    EXPECT_TRUE(bits.empty());
    EXPECT_FALSE(bits.contains(Vec2i(0, 0)));
    EXPECT_TRUE(bits.insert(Vec2i(99, 99), 100, 100));
    EXPECT_TRUE(bits.contains(Vec2i(99, 99)));
}
