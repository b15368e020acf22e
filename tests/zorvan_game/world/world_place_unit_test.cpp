#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "updater_match.h"
#include "world/map.h"

namespace ZorvanTest {
namespace {

using Zorvan::Game::Map;
using Zorvan::Game::Unit;
using Zorvan::Game::Vec2i;

// A cleared rectangle of cells, [from, to).
struct Hole {
    Vec2i from;
    Vec2i to;
    bool holds(const Vec2i &pos) const { return pos.x >= from.x && pos.y >= from.y && pos.x < to.x && pos.y < to.y; }
};

// The search as a plain scan of whole squares: square r from 1 to radius - 1,
// x offset outer, y offset inner, each from -r to r - 1; the first candidate
// whose test square (two cells of margin round a spaced unit) is free wins.
std::optional<Vec2i> firstFreeCandidate(const Map &map, const Vec2i &center, int radius, int size, bool spaced) {
    for (int r = 1; r < radius; ++r) {
        for (int i = -r; i < r; ++i) {
            for (int j = -r; j < r; ++j) {
                const Vec2i pos = center + Vec2i(i, j);
                if (spaced ? map.isFreeCells(pos - Vec2i(2, 2), size + 4, 0) : map.isFreeCells(pos, size, 0)) {
                    return pos;
                }
            }
        }
    }
    return std::nullopt;
}

// A 128 x 128 cell map with a peasant on every fourth cell both ways, so that
// every 5 x 5 square holds one, except in the holes.
class WorldPlaceUnitTest : public UpdaterMatch {
protected:
    void crowd(const std::vector<Hole> &holes) {
        bindMatch(64);
        int id = 1000;
        for (int x = 0; x < 128; x += 4) {
            for (int y = 0; y < 128; y += 4) {
                bool cleared = false;
                for (const Hole &hole : holes) {
                    cleared = cleared || hole.holds(Vec2i(x, y));
                }
                if (!cleared) {
                    unit(id++, southFaction, "peasant", Vec2i(x, y));
                }
            }
        }
    }
};

// Far searches test only each square's rim and answer from a table of the
// searched area; what they find is still the plain scan's first candidate,
// ties going to the smaller square, then the smaller x, then the smaller y.
TEST_F(WorldPlaceUnitTest, FindsThePlainScansFirstCandidate) {
    const struct {
        const char *name;
        std::vector<Hole> holes;
        const char *typeName;
        bool spaced;
        Vec2i center;
        int radius;
    } cases[] = {
        {"a hole near the centre", {{Vec2i(66, 66), Vec2i(76, 76)}}, "worker", true, Vec2i(64, 64), 100},
        {"a far hole", {{Vec2i(90, 36), Vec2i(104, 50)}}, "worker", true, Vec2i(64, 64), 100},
        {"two holes in one square: the smaller x offset wins",
         {{Vec2i(28, 60), Vec2i(40, 72)}, {Vec2i(60, 28), Vec2i(72, 40)}}, "worker", true, Vec2i(64, 64), 100},
        {"a hole at the map's corner, the search passing the map's edges",
         {{Vec2i(0, 0), Vec2i(14, 14)}}, "knight", true, Vec2i(40, 40), 100},
        {"a large unit spaced", {{Vec2i(20, 100), Vec2i(30, 110)}}, "castle", true, Vec2i(60, 60), 100},
        {"a large unit unspaced fits between the peasants", {}, "castle", false, Vec2i(60, 60), 100},
        {"no hole", {}, "worker", true, Vec2i(64, 64), 100},
        {"a hole beyond a short search", {{Vec2i(90, 36), Vec2i(104, 50)}}, "worker", true, Vec2i(64, 64), 10},
        {"a hole at the short search's last square", {{Vec2i(70, 70), Vec2i(80, 80)}}, "worker", true,
         Vec2i(62, 62), 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        crowd(c.holes);
        const int size = northFaction->getType()->getUnitType(c.typeName)->getSize();
        const std::optional<Vec2i> expected =
            firstFreeCandidate(*match->map(), c.center, c.radius, size, c.spaced);
        std::unique_ptr<Unit> placed =
            match->newUnit(1, northFaction->getType()->getUnitType(c.typeName), northFaction, Vec2i(0, 0));
        ASSERT_EQ(expected.has_value(), match->world.placeUnit(c.center, c.radius, placed.get(), c.spaced));
        if (expected) {
            EXPECT_EQ(*expected, placed->getPos()) << placed->getPos().getString();
            EXPECT_EQ(*expected - Vec2i(1, 1), placed->getMeetingPos());
        }
    }
}

}  // namespace
}  // namespace ZorvanTest
