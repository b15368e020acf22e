// The map model's editing operations: brush footprints and profiles, the
// free-ground rule of object and resource brushes, start locations, mirrors,
// resize, surface exchange, height import and the random generators.

#include "map/map_preview.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "runtime_error_text.h"

using Shared::Map::MapPreview;
using ZorvanTest::errorOf;

namespace {

// A flat map of the given size at height 10, surface 1 and four players.
MapPreview flatMap(int width = 32, int height = 32) {
    // Both resets are needed: the first lays the ground, the second sets the player count and
    // leaves the four start locations at (0, 0).
    MapPreview map;
    map.resetGrid(width, height, 10.0f, 1);
    map.resetStartLocations(4);
    return map;
}

// The count covers the whole map, so it equals the size of a brush footprint only if the brushed
// surface differs from the ground's surface 1.
int countSurface(const MapPreview &map, int surface) {
    int count = 0;
    for (int x = 0; x < map.getW(); ++x) {
        for (int y = 0; y < map.getH(); ++y) {
            count += map.getSurface(x, y) == surface ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

TEST(MapPreviewBrushTest, FootprintIsRoundAndTwoRadiiLessOneAcross) {
    struct Case {
        int radius;
        int cells;
    };
    // 1: the cell; 2: the 3 x 3 square; 3: 5 x 5 without its corners.
    for (const Case &c : {Case{1, 1}, Case{2, 9}, Case{3, 21}}) {
        MapPreview map = flatMap();
        map.brushSurface(16, 16, 3, c.radius);
        EXPECT_EQ(c.cells, countSurface(map, 3)) << "radius " << c.radius;
    }
    // With radius 9 the middle row reaches 8 cells to both sides of column 16, from 8 to 24, which
    // makes 17 and stays inside the 32 columns.
    MapPreview map = flatMap();
    map.brushSurface(16, 16, 4, 9);
    int across = 0;
    for (int x = 0; x < 32; ++x) {
        across += map.getSurface(x, 16) == 4 ? 1 : 0;
    }
    EXPECT_EQ(17, across);
    EXPECT_TRUE(map.getHasChanged());
}

TEST(MapPreviewBrushTest, FootprintAtTheEdgeSkipsCellsOutsideTheMap) {
    MapPreview map = flatMap(16, 16);
    map.brushSurface(0, 0, 5, 3);
    // The footprint reaches column -40 + 8 = -32 at most, so not one of its cells is on the map.
    map.brushSurface(-40, 7, 5, 9);  // wholly outside: nothing, no crash
    // The quarter of the 21-cell footprint that lies inside: 3 + 3 + 2.
    EXPECT_EQ(8, countSurface(map, 5));
}

TEST(MapPreviewBrushTest, HeightBrushStepsTowardTheReferenceHeight) {
    struct Case {
        int value;
        std::vector<float> alongRow;  // d = 0..4 to the right of the centre
    };
    // The full value applies at the centre and fades with distance, and the results are whole
    // numbers. The second row agrees with 10 - 3 * (5 - d) / 5 rounded: 7, 7.6, 8.2, 8.8 and 9.4
    // become 7, 8, 8, 9 and 9.
    for (const Case &c : {Case{5, {15, 14, 13, 12, 11}}, Case{-3, {7, 8, 8, 9, 9}}}) {
        MapPreview map = flatMap();
        map.setReferenceHeight(10);
        map.brushHeight(10, 10, c.value, 5);
        for (int d = 0; d < 5; ++d) {
            EXPECT_EQ(c.alongRow[static_cast<size_t>(d)], map.getHeight(10 + d, 10)) << "value " << c.value << " d " << d;
        }
        // Distance 5 equals the radius and is already outside the footprint.
        EXPECT_EQ(10.0f, map.getHeight(15, 10));
    }
}

TEST(MapPreviewBrushTest, HeightBrushZeroFlattensAndOutOfRangeTargetsChangeNothing) {
    MapPreview map = flatMap();
    map.setHeight(10, 10, 3.5f);
    map.setHeight(11, 10, 15.0f);
    map.setReferenceHeight(7);
    // Value 0 sets the footprint to the reference height whatever stood there before: 3.5, 15 and
    // the flat 10 all become 7. Cell (12, 11) is 2.24 from the centre, which rounds to 2 and lies
    // inside radius 3.
    map.brushHeight(10, 10, 0, 3);
    EXPECT_EQ(7.0f, map.getHeight(10, 10));
    EXPECT_EQ(7.0f, map.getHeight(11, 10));
    EXPECT_EQ(7.0f, map.getHeight(12, 11));

    MapPreview high = flatMap();
    high.setHeight(5, 5, 19.0f);
    high.setReferenceHeight(20);
    // The target at the centre is 20 + 2 = 22, above the top of 20. The cell keeps its 19 and is
    // not clamped to 20.
    high.brushHeight(5, 5, 2, 2);
    EXPECT_EQ(19.0f, high.getHeight(5, 5));
    high.setReferenceHeight(0);
    high.setHeight(5, 5, 0.5f);
    // The same at the lower end: 0 - 1 = -1 is below the range, so 0.5 stays.
    high.brushHeight(5, 5, -1, 1);
    EXPECT_EQ(0.5f, high.getHeight(5, 5));
}

TEST(MapPreviewBrushTest, GradientBrushMakesAConeAndClampsItsTarget) {
    MapPreview map = flatMap();
    map.setReferenceHeight(10);
    // From 15 at the centre the height falls by 1 per cell, both along the row and up the column.
    map.brushGradient(16, 16, 5, 5);
    for (int d = 0; d < 5; ++d) {
        EXPECT_FLOAT_EQ(15.0f - static_cast<float>(d), map.getHeight(16 + d, 16)) << d;
        EXPECT_FLOAT_EQ(15.0f - static_cast<float>(d), map.getHeight(16, 16 - d)) << d;
    }
    // At distance 5 the cone would be down at 10, which is also the height of the untouched
    // ground.
    EXPECT_EQ(10.0f, map.getHeight(21, 16));

    MapPreview one = flatMap();
    one.setReferenceHeight(18);
    // 18 + 5 = 23 is cut to 20. This differs from brushHeight, which leaves the cell alone when
    // its target is out of range. Radius 1 covers the centre alone, so (4, 3) keeps 10.
    one.brushGradient(3, 3, 5, 1);
    EXPECT_EQ(20.0f, one.getHeight(3, 3));
    EXPECT_EQ(10.0f, one.getHeight(4, 3));
}

TEST(MapPreviewBrushTest, FillModeOnlyTakesFreeDryGround) {
    struct Case {
        const char *name;
        int waterLevel;
        int cliffLevel;
        float height;  // of cell (5, 5), the others at 10
        int resource;
        bool filled;
    };
    // A cell is filled if it holds no resource, is no cliff and is not lower than waterLevel -
    // 1.5. At water level 12 that bound is 10.5, so 10.0 is refused and 10.5 accepted. In the
    // cliff case 14 stands 4 above its neighbours at 10, over the cliff level of 3; a cliff level
    // of 0 turns that test off.
    const Case cases[] = {
        {"free ground", 4, 0, 10.0f, 0, true},
        {"a resource", 4, 0, 10.0f, 2, false},
        {"a cliff", 4, 3, 14.0f, 0, false},
        {"below waterLevel - 1.5", 12, 0, 10.0f, 0, false},
        {"exactly waterLevel - 1.5", 12, 0, 10.5f, 0, true},
    };
    for (const Case &c : cases) {
        for (const bool resourceBrush : {false, true}) {
            // A new map for both brushes, as the first brush would otherwise occupy the cell
            // before the second one is tried.
            MapPreview map = flatMap(16, 16);
            map.setAdvanced(3, c.waterLevel, c.cliffLevel, 0);
            map.setHeight(5, 5, c.height);
            map.setResource(5, 5, c.resource);
            if (resourceBrush) {
                // The last argument chooses the mode: false fills free ground, true overwrites
                // what is there.
                map.brushResource(5, 5, 3, 1, false);
                EXPECT_EQ(c.filled ? 3 : c.resource, map.getResource(5, 5)) << c.name;
            } else {
                map.brushObject(5, 5, 3, 1, false);
                EXPECT_EQ(c.filled ? 3 : 0, map.getObject(5, 5)) << c.name;
                EXPECT_EQ(c.filled ? 0 : c.resource, map.getResource(5, 5)) << c.name;
            }
        }
    }
}

// A cell holds an object or a resource, not both, so placing one kind clears the other.
TEST(MapPreviewBrushTest, OverwriteReplacesObjectsAndResourcesAlike) {
    MapPreview map = flatMap(16, 16);
    map.setResource(5, 5, 2);
    map.brushObject(5, 5, 7, 1, true);
    EXPECT_EQ(7, map.getObject(5, 5));
    EXPECT_EQ(0, map.getResource(5, 5));
    map.brushResource(5, 5, 4, 1, true);
    EXPECT_EQ(0, map.getObject(5, 5));
    EXPECT_EQ(4, map.getResource(5, 5));
    map.brushObject(5, 5, 0, 1, true);  // object 0 with overwrite erases both
    EXPECT_EQ(0, map.getObject(5, 5));
    EXPECT_EQ(0, map.getResource(5, 5));
}

TEST(MapPreviewEditTest, StartLocationOutsideThePlayersOrTheMapIsIgnored) {
    MapPreview map = flatMap();
    map.setStartLocation(3, 4, 1);
    EXPECT_EQ(3, map.getStartLocationX(1));
    EXPECT_EQ(4, map.getStartLocationY(1));
    // Bad indexes and positions are dropped without an exception; one thrown here would fail the
    // test. Index 4 is the first invalid one for four players, and x = 32 is the first column
    // outside.
    map.setStartLocation(5, 5, 4);   // index == maxFactions
    map.setStartLocation(5, 5, -1);
    map.setStartLocation(32, 5, 1);  // outside
    map.setStartLocation(5, -1, 1);
    EXPECT_EQ(3, map.getStartLocationX(1));
    EXPECT_EQ(4, map.getStartLocationY(1));
}

TEST(MapPreviewEditTest, FlipsMirrorCellsAndEveryStartLocation) {
    MapPreview map = flatMap(32, 16);
    map.setHeight(2, 3, 17.0f);
    map.setObject(4, 1, 6);
    map.setStartLocation(5, 6, 1);
    // A column x moves to width - 1 - x: with width 32, 2 goes to 29, 4 to 27 and 5 to 26.
    map.flipX();
    EXPECT_EQ(17.0f, map.getHeight(29, 3));
    EXPECT_EQ(6, map.getObject(27, 1));
    EXPECT_EQ(26, map.getStartLocationX(1));
    EXPECT_EQ(31, map.getStartLocationX(0));  // the unplaced (0, 0) too
    EXPECT_EQ(0, map.getStartLocationY(0));
    // The second flip works on the result of the first, so the marked height stays in column 29
    // and moves from row 3 to 15 - 3 = 12. Start row 6 becomes 9.
    map.flipY();
    EXPECT_EQ(17.0f, map.getHeight(29, 12));
    EXPECT_EQ(9, map.getStartLocationY(1));
    EXPECT_EQ(15, map.getStartLocationY(0));
}

TEST(MapPreviewEditTest, ResizeResamplesNearestAndScalesStartLocations) {
    MapPreview map = flatMap(64, 64);
    map.setHeight(5, 10, 3.0f);
    map.setSurface(5, 10, 4);
    map.setResource(5, 10, 2);
    map.setStartLocation(63, 63, 0);
    // The width doubles and the height halves. New cell (10, 5) takes its values from old cell (10
    // * 64 / 128, 5 * 64 / 32) = (5, 10), and column 11 gives 5.5, cut to 5. The start location
    // (63, 63) becomes (126, 31), with 31.5 cut down as well.
    map.resize(128, 32);
    EXPECT_EQ(128, map.getW());
    EXPECT_EQ(32, map.getH());
    EXPECT_EQ(3.0f, map.getHeight(10, 5));
    EXPECT_EQ(4, map.getSurface(11, 5));
    EXPECT_EQ(2, map.getResource(10, 5));
    EXPECT_EQ(126, map.getStartLocationX(0));
    EXPECT_EQ(31, map.getStartLocationY(0));

    for (const auto &size : {std::pair<int, int>{8, 64}, {64, 1025}}) {
        const std::string expected =
            size.first < 16 ? "Size of map must be at least 16x16" : "Size of map can be at most 1024x1024";
        EXPECT_EQ(expected, errorOf([&] { map.resize(size.first, size.second); }));
        // A refused size must leave the grid from the earlier resize in place.
        EXPECT_EQ(128, map.getW());
    }
}

TEST(MapPreviewEditTest, SwitchSurfacesExchangesTwoKindsOrRefusesBadNumbers) {
    MapPreview map = flatMap(16, 16);
    map.setSurface(1, 1, 2);
    // Surfaces run from 1 to 5, so 6 and 0 lie just outside at either end.
    EXPECT_EQ("Incorrect surfaces", errorOf([&] { map.switchSurfaces(2, 6); }));
    EXPECT_EQ("Incorrect surfaces", errorOf([&] { map.switchSurfaces(0, 1); }));
    EXPECT_EQ(2, map.getSurface(1, 1));
    map.switchSurfaces(1, 2);
    EXPECT_EQ(1, map.getSurface(1, 1));
    // Of the 256 cells, 255 go from 1 to 2 and the single 2 becomes 1. Replacing 1 by 2 first and
    // then 2 by 1 would merge the two kinds instead of exchanging them.
    EXPECT_EQ(255, countSurface(map, 2));
    map.switchSurfaces(3, 3);
    EXPECT_EQ(255, countSurface(map, 2));
}

TEST(MapPreviewEditTest, ImportHeightsScalesTheFirstByteAndRefusesShortImages) {
    MapPreview map = flatMap(16, 16);
    std::vector<uint8_t> pixels(16 * 16 * 3, 0);
    // Pixels lie row by row with three bytes each: column 5 of row 2 is pixel 2 * 16 + 5 = 37 and
    // starts at byte 111.
    pixels[3 * (2 * 16 + 5)] = 255;   // column 5, row 2
    pixels[3 * (2 * 16 + 5) + 1] = 7;  // other channels are not read
    pixels[3 * 1] = 128;
    // One byte less than the needed 768 is refused, and cell (0, 0) still at 10 shows that the
    // check comes before the heights are changed.
    EXPECT_NE("", errorOf([&] { map.importHeights(pixels.data(), pixels.size() - 1); }));
    EXPECT_EQ(10.0f, map.getHeight(0, 0));
    map.importHeights(pixels.data(), pixels.size());
    EXPECT_EQ(20.0f, map.getHeight(5, 2));
    EXPECT_EQ(0.0f, map.getHeight(0, 0));
    // The byte range 0 to 255 maps onto heights 0 to 20, so 128 gives about 10.04.
    EXPECT_EQ(128.0f * 20.0f / 255.0f, map.getHeight(1, 0));
}

// The positions are random, so the test checks ranges and the order of the corners, not fixed
// values.
TEST(MapPreviewRandomTest, StartLocationsAlternateBetweenTheCornersInsideTheirMargins) {
    MapPreview map = flatMap(128, 128);
    map.resetStartLocations(8);
    map.randomizeStartLocations();
    for (int player = 0; player < 8; ++player) {
        const int x = map.getStartLocationX(player);
        const int y = map.getStartLocationY(player);
        // The distance to the nearer side edge, whichever half the player is in.
        const int margin = x < 64 ? x : 127 - x;
        EXPECT_GE(margin, 12) << player;  // 10..25 per cent of 128
        EXPECT_LE(margin, 33) << player;
        // An odd player lies in the other left or right half than the player before it, and an
        // even one from 2 on in the other upper or lower half than the player two before it.
        if (player % 2 == 1) {
            EXPECT_NE(x < 64, map.getStartLocationX(player - 1) < 64) << player;
        }
        if (player >= 2 && player % 2 == 0) {
            EXPECT_NE(y < 64, map.getStartLocationY(player - 2) < 64) << player;
        }
        EXPECT_TRUE(map.isInside(x, y));
    }
}

TEST(MapPreviewRandomTest, ScatterWithoutSmoothingKeepsTheBorderAndLeavesTheRange) {
    MapPreview map = flatMap(64, 64);
    map.randomizeHeights(false, -300, 400, 2, 0);
    bool outside = false;
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) {
            const float height = map.getHeight(x, y);
            if (x == 0 || y == 0 || x == 63 || y == 63) {
                ASSERT_EQ(10.0f, height) << x << "," << y;
            } else {
                // An inner cell either keeps its 10 or gets a drawn height; the lower end of the
                // range can be drawn, the upper end cannot.
                EXPECT_TRUE(height == 10.0f || (height >= -300.0f && height < 400.0f)) << height;
                outside = outside || height < 0.0f || height > 20.0f;
            }
        }
    }
    // Without smoothing the heights are not brought into 0 to 20, so some of them must lie beyond
    // it.
    EXPECT_TRUE(outside);
}

TEST(MapPreviewRandomTest, SmoothingBringsEveryInnerCellIntoTheHeightRange) {
    // The extreme dialog values need 33 bits for the range and the drawn
    // heights: the sanitizer build reports an overflow here.
    struct Case {
        int minHeight;
        int maxHeight;
        int passes;
    };
    // The last case gives the minimum above the maximum, which the generator has to accept as
    // well.
    for (const Case &c : {Case{-300, 400, 3}, Case{INT_MIN, INT_MAX, 1}, Case{INT_MAX, INT_MIN, 2}}) {
        MapPreview map = flatMap(32, 32);
        map.randomizeHeights(true, c.minHeight, c.maxHeight, 3, c.passes);
        for (int x = 1; x < 31; ++x) {
            for (int y = 1; y < 31; ++y) {
                const float height = map.getHeight(x, y);
                ASSERT_TRUE(height >= 0.0f && height <= 20.0f) << c.minHeight << " " << height;
            }
        }
        // The corner belongs to the border, which the loop above leaves out, and it has a narrower
        // range of its own.
        EXPECT_GE(map.getHeight(0, 0), 8.0f);
        EXPECT_LE(map.getHeight(0, 0), 10.0f);
    }
}

TEST(MapPreviewRandomTest, ScatterOfTheExtremesDrawsInsideTheirRange) {
    MapPreview map = flatMap(32, 32);
    map.scatterAndSmoothHeights(INT_MIN, INT_MAX, 2, 0);
    int changed = 0;
    for (int x = 1; x < 31; ++x) {
        for (int y = 1; y < 31; ++y) {
            // A float cannot hold INT_MAX and rounds it up to 2147483648, so the comparison is
            // made in double and the upper bound allows 1 more.
            const double height = map.getHeight(x, y);
            EXPECT_GE(height, static_cast<double>(INT_MIN));
            EXPECT_LE(height, static_cast<double>(INT_MAX) + 1.0);
            changed += height != 10.0 ? 1 : 0;
        }
    }
    // Untouched cells at 10 also pass the range checks, so at least one changed cell is needed to
    // show that heights were drawn.
    EXPECT_GT(changed, 0);
}
