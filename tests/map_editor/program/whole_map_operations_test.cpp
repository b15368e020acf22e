// The whole-map commands: which cells each copies where, the odd middle
// column, maps that are not square, and how the start locations follow.

#include "program/whole_map_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "map/map_preview.h"

using Shared::Map::MapPreview;
namespace Ops = MapEditor::WholeMapOperations;

namespace {

// Every cell's height names its own position, so a result tells where each
// cell came from.
MapPreview numberedMap(int width, int height, int players = 4) {
    // The heights begin at zero and are then all overwritten. The player count sets how many
    // entries starts() returns, so a test's expected list must be just as long.
    MapPreview map;
    map.resetGrid(width, height, 0.0f, 1);
    map.resetStartLocations(players);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // The code reads back unambiguously only while y is below 1000: cell (2, 1005) would
            // give 3005 and read as (3, 5). On the 1024-high map used below, no cell's origin is
            // therefore looked up. Whole numbers of this size are exact in a float.
            map.setHeight(x, y, static_cast<float>(x * 1000 + y));
        }
    }
    return map;
}

// Undoes numberedMap's code: a height of 6002 gives (6, 2). It must be asked before anything else
// changes the heights.
std::pair<int, int> origin(const MapPreview &map, int x, int y) {
    const int value = static_cast<int>(map.getHeight(x, y));
    return {value / 1000, value % 1000};
}

// Entries come in player order, so comparing two lists also checks which player's slot a location
// landed in, not just that it exists.
std::vector<std::pair<int, int>> starts(const MapPreview &map) {
    std::vector<std::pair<int, int>> result;
    for (int i = 0; i < map.getMaxFactions(); ++i) {
        result.emplace_back(map.getStartLocationX(i), map.getStartLocationY(i));
    }
    return result;
}

using Pairs = std::vector<std::pair<int, int>>;

}  // namespace

// Each case gets a fresh map, since a command overwrites cells and would spoil the numbering for
// the next one.
TEST(WholeMapOperationsTest, EachCommandCopiesItsSourceCells) {
    struct Case {
        const char *name;
        std::function<void(MapPreview &)> operation;
        int width, height;
        int x, y;               // a destination cell
        std::pair<int, int> from;  // where it now comes from
    };
    // On a 17-wide map, mirroring sends column 10 to 16 - 10 = 6, and column 8 to itself. Rotating
    // by half a turn on 16 x 16 reads (14, 13) from (15 - 14, 15 - 13) = (1, 2). The corner
    // rotation reads (x, y) from (y, 15 - x), so (13, 4) comes from (4, 2). A shift has no
    // neighbour to read at the edge, so that column or row keeps its cells. In the 64 x 32 flip,
    // (40, 5) would need row 40, which does not exist.
    const Case cases[] = {
        {"copy left to right", Ops::copyLeftToRight, 17, 16, 10, 2, {6, 2}},
        {"copy left to right, odd middle stays", Ops::copyLeftToRight, 17, 16, 8, 1, {8, 1}},
        {"copy left to right, left stays", Ops::copyLeftToRight, 17, 16, 0, 3, {0, 3}},
        {"copy top to bottom", Ops::copyTopToBottom, 16, 16, 4, 15, {4, 0}},
        {"rotate left to right", Ops::rotateLeftToRight, 16, 16, 15, 0, {0, 15}},
        {"rotate top to bottom", Ops::rotateTopToBottom, 16, 16, 14, 13, {1, 2}},
        {"copy bottom-left to top-right", Ops::copyBottomLeftToTopRight, 16, 16, 9, 2, {2, 9}},
        {"copy bottom-left, the diagonal stays", Ops::copyBottomLeftToTopRight, 16, 16, 5, 5, {5, 5}},
        {"rotate bottom-left to top-right", Ops::rotateBottomLeftToTopRight, 16, 16, 12, 3, {3, 12}},
        {"rotate top-left corner", Ops::rotateTopLeftCornerToTopRight, 16, 16, 13, 4, {4, 2}},
        {"shift left, last column stays", Ops::shiftLeft, 16, 16, 15, 3, {15, 3}},
        {"shift left", Ops::shiftLeft, 16, 16, 3, 3, {4, 3}},
        {"shift right", Ops::shiftRight, 16, 16, 3, 3, {2, 3}},
        {"shift up", Ops::shiftUp, 16, 16, 3, 3, {3, 4}},
        {"shift down", Ops::shiftDown, 16, 16, 3, 0, {3, 0}},
        {"flip diagonal of a wide map", Ops::flipDiagonal, 64, 32, 5, 20, {20, 5}},
        {"flip diagonal leaves the rest", Ops::flipDiagonal, 64, 32, 40, 5, {40, 5}},
    };
    for (const Case &c : cases) {
        MapPreview map = numberedMap(c.width, c.height);
        c.operation(map);
        EXPECT_EQ(c.from, origin(map, c.x, c.y)) << c.name;
    }
}

TEST(WholeMapOperationsTest, MapsThatAreNotSquareAreNeverWrittenOutsideThemselves) {
    // 30 x 100 and 100 x 30: the destinations stop at the map's edge (a
    // write outside would fail the sanitizer build or crash here).
    for (const auto &size : {std::pair<int, int>{30, 100}, {100, 30}, {16, 1024}, {1024, 16}}) {
        // The three functions share one signature, which lets the braced list deduce a single
        // pointer type.
        for (const auto &operation : {Ops::copyBottomLeftToTopRight, Ops::rotateBottomLeftToTopRight,
                                      Ops::rotateTopLeftCornerToTopRight}) {
            MapPreview map = numberedMap(size.first, size.second);
            operation(map);
            EXPECT_EQ(size.first, map.getW());
        }
    }
    // The map is three times as tall as it is wide, rounded down, so one column corresponds to
    // three rows and column 2 reads from row 6.
    MapPreview tall = numberedMap(30, 100);
    Ops::copyBottomLeftToTopRight(tall);
    EXPECT_EQ(std::make_pair(0, 6), origin(tall, 2, 0));  // n = 3: (0, 3*2+0) to (2, 0)
}

TEST(WholeMapOperationsTest, MirroredStartLocationsTakeTheFirstFreeEntry) {
    MapPreview map = numberedMap(128, 16);
    map.setStartLocation(2, 3, 0);
    map.setStartLocation(100, 7, 1);
    Ops::copyLeftToRight(map);
    // The location at (2, 3) mirrors to 127 - 2 = 125. The one at (100, 7) lay in the overwritten
    // half, so its entry 1 is freed and takes the mirrored copy; (0, 0) stands for an unused
    // entry.
    EXPECT_EQ((Pairs{{2, 3}, {125, 3}, {0, 0}, {0, 0}}), starts(map));

    // All eight entries lie in the left half and stay in use, so the mirrored copies find no free
    // entry and nothing may be displaced.
    MapPreview full = numberedMap(128, 16, 8);
    for (int i = 0; i < 8; ++i) {
        full.setStartLocation(1 + i, 2, i);
    }
    Ops::copyLeftToRight(full);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(std::make_pair(1 + i, 2), starts(full)[static_cast<size_t>(i)]);
    }
}

TEST(WholeMapOperationsTest, StartLocationsFollowEachCommand) {
    struct Case {
        const char *name;
        std::function<void(MapPreview &)> operation;
        Pairs before, after;
    };
    // Copying commands drop locations in the overwritten part before adding the new ones: (5, 12)
    // goes and (3, 2) yields (12, 13) in its slot. A location on the diagonal, such as (5, 5),
    // stays and gets no copy. Flips and shifts move a location within its own entry, and one
    // already at the edge stays put.
    const Case cases[] = {
        {"rotate top to bottom", Ops::rotateTopToBottom, {{3, 2}, {5, 12}, {0, 0}, {0, 0}},
         {{3, 2}, {12, 13}, {0, 0}, {0, 0}}},
        {"copy bottom-left", Ops::copyBottomLeftToTopRight, {{2, 9}, {5, 5}, {10, 1}, {0, 0}},
         {{2, 9}, {5, 5}, {9, 2}, {0, 0}}},
        {"rotate top-left corner", Ops::rotateTopLeftCornerToTopRight, {{4, 2}, {0, 0}, {0, 0}, {0, 0}},
         {{4, 2}, {13, 4}, {0, 0}, {0, 0}}},
        {"flip diagonal", Ops::flipDiagonal, {{4, 2}, {0, 0}, {0, 0}, {0, 0}}, {{2, 4}, {0, 0}, {0, 0}, {0, 0}}},
        {"shift left", Ops::shiftLeft, {{1, 4}, {1, 0}, {0, 3}, {0, 0}}, {{0, 4}, {0, 0}, {0, 3}, {0, 0}}},
        {"shift down at the edge", Ops::shiftDown, {{3, 15}, {0, 0}, {0, 0}, {0, 0}},
         {{3, 15}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        MapPreview map = numberedMap(16, 16);
        // Each list holds four entries, matching numberedMap's default player count.
        for (size_t i = 0; i < c.before.size(); ++i) {
            map.setStartLocation(c.before[i].first, c.before[i].second, static_cast<int>(i));
        }
        c.operation(map);
        EXPECT_EQ(c.after, starts(map)) << c.name;
    }
    MapPreview wide = numberedMap(64, 32);
    // The location must stay with its cell, which the flip leaves alone in the cell table above.
    wide.setStartLocation(40, 5, 0);
    Ops::flipDiagonal(wide);
    EXPECT_EQ(std::make_pair(40, 5), starts(wide)[0]);  // (5, 40) lies outside
}
