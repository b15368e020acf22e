// Map files read onto the grid: maps written by python's struct module read
// back exactly, the header's values follow the game's rules, broken files fail
// with clear errors and leave the map alone, and the terrain preparation
// smooths, makes cliffs and shades as stated. The shipped maps load with the
// shipped tileset and tech tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "runtime_error_text.h"
#include "../../shared_lib/graphics/program_run.h"
#include "graphics/renderer.h"
#include "type_instances/object.h"
#include "types/object_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/tileset.h"
#include "world/world.h"
#include "written_maps.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec3f;
using ZorvanTest::WrittenMaps;

namespace {

using ZorvanTest::errorOf;

// The six-decimal cut the game stores shared values with, done in double
// precision apart from the program's own helper.
float sixDecimals(float value) {
    // The product is still a float and is widened only for the cut. 1.2345678f times a million is
    // 1234567.75 as a float, is cut to 1234567 and comes back as 1.234567. Cutting goes toward
    // zero for negative values too.
    const double scaled = std::trunc(static_cast<double>(value * 1000000.0f));
    return static_cast<float>(scaled / 1000000.0);
}

// Maps with chosen header values and heights, written by the same python
// writer (its MapFile class) into a folder of this test program.
const ZorvanTest::ScriptedMaps &variantMaps() {
    // The static local runs the script on the first call only, and later calls share the folder it
    // wrote. A variant names just the values it changes; the rest come from MapFile, which the
    // header test expects as height factor 3, water level 4, cliff level 2 and camera height 30.
    // The plateau is written twice from one object, so its two files differ in the cliff level
    // alone.
    static const ZorvanTest::ScriptedMaps maps(R"(
def flat(name, version=2, **values):
    m = MapFile(16, 16, 2, version=version)
    for key, value in values.items():
        setattr(m, key, value)
    m.heights = [f32(6.0)] * 256
    m.surfaces = [1] * 256
    m.objects = [0] * 256
    m.write(out, name)
    return m
flat('factor100', height_factor=100)
flat('factor101', height_factor=101)
flat('factor250', height_factor=250)
flat('water20', height_factor=10, water_level=20)
flat('cliff0', cliff_level=0)
flat('cliff5000', cliff_level=5000, camera_height=5000)
flat('v1_levels', version=1)
flat('v3_levels', version=3)
# A plateau: x >= 8 stands 12 above the rest, cliff level 3 with factor 1.
m = MapFile(16, 16, 2)
m.height_factor = 1
m.water_level = 1
m.cliff_level = 3
m.heights = [f32(14.0 if x >= 8 else 2.0) for y in range(16) for x in range(16)]
m.heights[3 * 16 + 3] = f32(4.0)
m.surfaces = [1] * 256
m.objects = [0] * 256
m.objects[5 * 16 + 7] = 2   # a pine (no resource) at the rim: kept
m.objects[6 * 16 + 7] = 1   # timber at the rim: replaced
m.objects[7 * 16 + 7] = 4   # a walkable shrub at the rim: replaced
m.objects[3 * 16 + 3] = 2   # a pine away from the rim
m.write(out, 'plateau')
m.cliff_level = 0
m.write(out, 'plateau_smooth')
# Everything under water.
m = MapFile(16, 16, 2)
m.height_factor = 1
m.water_level = 9
m.heights = [f32(1.0)] * 256
m.surfaces = [1] * 256
m.objects = [0] * 256
m.write(out, 'sea')
# A ragged lake open to the west edge, with an island and a dry spit, for
# rays that stop on shores at every distance and rays that leave the map.
import math
m = MapFile(64, 32, 2)
m.height_factor = 1
m.water_level = 5
def lake_height(x, y):
    if (x - 24) ** 2 + (y - 16) ** 2 < 6:
        return 9.0
    if 10 <= y <= 12 and 30 <= x <= 40:
        return 8.0
    wobble = 4.0 * math.sin(x * 0.7) + 3.0 * math.cos(y * 0.9)
    if (x - 22) ** 2 + 1.5 * (y - 16) ** 2 < 230 + 20 * wobble or (x < 4 and 8 <= y <= 24):
        return 1.0 + (x * 7 + y * 3) % 3
    return 8.0 + (x + y) % 4
m.heights = [f32(lake_height(x, y)) for y in range(32) for x in range(64)]
m.surfaces = [1] * (64 * 32)
m.objects = [0] * (64 * 32)
m.write(out, 'lake')
)");
    return maps;
}

// The shipped tech tree and tileset, loaded headless once.
class MapLoadingTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both pointers are borrowed: the demo content keeps the objects, and the fixture must not
        // delete them.
        techTree = ZorvanTest::demoContentHeadless().techTree.get();
        tileset = ZorvanTest::demoContentHeadless().tileset.get();
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to read maps
        // that were never written.
        ASSERT_TRUE(WrittenMaps::instance().ok()) << "the python map writer failed";
        ASSERT_TRUE(variantMaps().ok()) << "the python map writer failed";
    }

    // Drops the checksum that the load returns; the test that needs it calls the map directly.
    void load(Map &map, const std::string &path) const { map.load(path, techTree, tileset); }

    static TechTree *techTree;
    static Tileset *tileset;
};

TechTree *MapLoadingTest::techTree = nullptr;
Tileset *MapLoadingTest::tileset = nullptr;

// Compares every cell of a loaded map with the values the writer listed for it, once per file
// version.
TEST_F(MapLoadingTest, PythonWrittenMapsOfBothVersionsReadBackExactly) {
    for (const char *name : {"rivers_v2", "old_v1"}) {
        SCOPED_TRACE(name);
        const ZorvanTest::ExpectedMap expected = WrittenMaps::instance().expected(name);
        Map map;
        const Shared::Util::Checksum checksum = map.load(WrittenMaps::instance().path(name), techTree, tileset);
        // The loaded file must be part of the checksum, under the same path it was loaded by.
        EXPECT_EQ(1u, checksum.getFileList().count(WrittenMaps::instance().path(name)));
        EXPECT_EQ(WrittenMaps::instance().path(name), map.getMapFile());

        const float factor = static_cast<float>(expected.number("heightFactor"));
        EXPECT_EQ(factor, map.getHeightFactor());
        // A level is lowered by 0.01, divided by the height factor and then cut to six decimals:
        // 20 with factor 10 becomes 19.99 / 10 = 1.999.
        EXPECT_EQ(sixDecimals((static_cast<float>(expected.number("waterLevel")) - 0.01f) / factor),
                  map.getWaterLevel());
        const int cliff = expected.number("cliffLevel");
        // Zero stays exactly zero and does not become -0.01 / factor, since a cliff level of 0
        // means that the map has no cliffs.
        EXPECT_EQ(cliff == 0 ? 0.0f : sixDecimals((static_cast<float>(cliff) - 0.01f) / factor),
                  map.getCliffLevel());
        // The camera height counts in version 2 only; for the other file 0 is expected.
        EXPECT_EQ(expected.number("version") == 2 ? expected.number("cameraHeight") : 0, map.getCameraHeight());
        EXPECT_EQ(expected.text("title"), map.getTitle());
        ASSERT_EQ(expected.number("width"), map.getSurfaceW());
        ASSERT_EQ(expected.number("height"), map.getSurfaceH());
        // Each surface cell spans two cells a side, which is why positions below are doubled.
        EXPECT_EQ(2 * map.getSurfaceW(), map.getW());

        ASSERT_EQ(static_cast<int>(expected.starts.size()), map.getMaxPlayers());
        for (size_t i = 0; i < expected.starts.size(); ++i) {
            // The file gives start locations in surface cells, the map returns them in cells: 5
            // becomes 10.
            EXPECT_EQ(Vec2i(2 * expected.starts[i].first, 2 * expected.starts[i].second),
                      map.getStartLocation(static_cast<int>(i)));
        }

        // Must be fatal: the loop visits only the listed cells, so a short list would leave others
        // unchecked.
        ASSERT_EQ(static_cast<size_t>(map.getSurfaceSize()), expected.cells.size());
        int tilesetObjects = 0, techResources = 0;
        for (const ZorvanTest::ExpectedMapCell &cell : expected.cells) {
            SCOPED_TRACE(testing::Message() << cell.x << "," << cell.y);
            const SurfaceCell *surfaceCell = map.getSurfaceCell(cell.x, cell.y);
            // The height is divided by the factor but not cut to six decimals at this stage, so
            // the plain quotient has to match exactly.
            EXPECT_EQ(Vec3f(2.0f * cell.x, cell.height / factor, 2.0f * cell.y), surfaceCell->getVertex());
            // Surface kinds count from 1 in the file and from 0 in the map.
            EXPECT_EQ(cell.surface - 1, surfaceCell->getSurfaceType());
            const Object *object = surfaceCell->getObject();
            const Vec2i cellPos(2 * cell.x, 2 * cell.y);
            if (cell.objectByte == 0) {
                EXPECT_EQ(nullptr, object);
                continue;
            }
            ASSERT_NE(nullptr, object);
            EXPECT_EQ(cellPos, object->getMapPos());
            // Bytes 1 to 10 name the tileset's object kinds 0 to 9; anything above is a resource
            // of the tech tree.
            if (cell.objectByte <= 10) {
                ++tilesetObjects;
                ASSERT_EQ(tileset->getObjectType(cell.objectByte - 1), object->getType());
                // Timber stands on the first object kind only.
                if (cell.objectByte == 1) {
                    ASSERT_NE(nullptr, object->getResource());
                    EXPECT_EQ("timber", object->getResource()->getType()->getName());
                    EXPECT_EQ(400, object->getResource()->getAmount());
                } else {
                    EXPECT_EQ(nullptr, object->getResource());
                }
            } else {
                ++techResources;
                // An object that is only a tech resource has no object type, so code that reads
                // the type must expect null.
                EXPECT_EQ(nullptr, object->getType());
                ASSERT_NE(nullptr, object->getResource());
                // The tree has one tech resource: every number above 1 falls back to it.
                EXPECT_EQ("ore", object->getResource()->getType()->getName());
                EXPECT_EQ(cellPos, object->getResource()->getPos());
                EXPECT_EQ(2000, object->getResource()->getAmount());
            }
        }
        // Both kinds must have occurred, or the branches above would have passed without checking
        // anything.
        EXPECT_GT(tilesetObjects, 0);
        EXPECT_GT(techResources, 0);
    }
}

// A height factor up to 100 is taken as it is, a larger one as hundredths: 100 stays 100, while
// 101 becomes 1.01 and 250 becomes 2.5. Cliff level and camera height are 0 for versions 1 and 3,
// and also where a version 2 header says 5000.
TEST_F(MapLoadingTest, HeaderValuesFollowTheGameRules) {
    struct Case {
        const char *name;
        float heightFactor;
        float waterLevel;  // stored, from the header's 4 (20 for water20)
        float cliffLevel;
        int cameraHeight;
    } cases[] = {
        {"factor100", 100.0f, sixDecimals((4.0f - 0.01f) / 100.0f), sixDecimals((2.0f - 0.01f) / 100.0f), 30},
        {"factor101", 1.01f, sixDecimals((4.0f - 0.01f) / 1.01f), sixDecimals((2.0f - 0.01f) / 1.01f), 30},
        {"factor250", 2.5f, sixDecimals((4.0f - 0.01f) / 2.5f), sixDecimals((2.0f - 0.01f) / 2.5f), 30},
        {"water20", 10.0f, 1.999f, sixDecimals((2.0f - 0.01f) / 10.0f), 30},
        {"cliff0", 3.0f, sixDecimals((4.0f - 0.01f) / 3.0f), 0.0f, 30},
        {"cliff5000", 3.0f, sixDecimals((4.0f - 0.01f) / 3.0f), 0.0f, 0},
        {"v1_levels", 3.0f, sixDecimals((4.0f - 0.01f) / 3.0f), 0.0f, 0},
        {"v3_levels", 3.0f, sixDecimals((4.0f - 0.01f) / 3.0f), 0.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        load(map, variantMaps().path(c.name));
        EXPECT_FLOAT_EQ(c.heightFactor, map.getHeightFactor());
        EXPECT_FLOAT_EQ(c.waterLevel, map.getWaterLevel());
        EXPECT_FLOAT_EQ(c.cliffLevel, map.getCliffLevel());
        EXPECT_EQ(c.cameraHeight, map.getCameraHeight());
        // Every variant is flat at 6, so the height of any cell shows which factor the load really
        // divided by.
        EXPECT_EQ(6.0f / map.getHeightFactor(), map.getSurfaceCell(5, 5)->getHeight());
    }
}

// One map goes through all the broken files in turn, so each load must leave it fit for the next
// one.
TEST_F(MapLoadingTest, BrokenFilesFailClearlyAndLeaveTheMapAsItWas) {
    struct Case {
        const char *name;
        // The start of the message after the path; what follows it, such as a file name, is not
        // compared.
        const char *why;
    } cases[] = {
        {"short_header", "Invalid map header detected for file: "},
        {"side24", "Map width is not a power of 2"},
        {"side_negative", "Map width is not a power of 2"},
        {"side8", "Map size 8 x 16 is outside 16-1024"},
        {"side2048", "Map size 2048 x 16 is outside 16-1024"},
        {"side2p30", "Map size 1073741824 x 1073741824 is outside 16-1024"},
        {"players0", "Max Players must be in the range 1-8, found: 0"},
        {"players9", "Max Players must be in the range 1-8, found: 9"},
        {"height_factor0", "Map height factor must be above 0, found: 0"},
        {"cut_heights", "Map file is shorter than its header says: "},
        {"cut_objects", "Map file is shorter than its header says: "},
        {"starts_only", "Map file is shorter than its header says: "},
        {"start_beyond", "Start location of player 2 at 40,40 lies outside the map of 32 x 32"},
        {"start_negative", "Start location of player 2 at -5,3 lies outside the map of 16 x 16"},
        {"start_2p30", "Start location of player 2 at 3,1073741824 lies outside the map of 16 x 16"},
        {"height_nan", "Height of surface cell 5,3 must be a number from -1000000 to 1000000, found: nan"},
        {"height_inf", "Height of surface cell 5,3 must be a number from -1000000 to 1000000, found: inf"},
        {"height_3e38", "Height of surface cell 5,3 must be a number from -1000000 to 1000000, found: 3e+38"},
        {"height_minus3e38", "Height of surface cell 5,3 must be a number from -1000000 to 1000000, found: -3e+38"},
        {"no_such_map", "Can't open file"},
    };
    // A good map comes first, so that there is a state to lose.
    Map map;
    load(map, WrittenMaps::instance().path("rivers_v2"));
    // The flag is not in the map file. Rebuilding the grid, even from the same file, would clear
    // it, so it proves that the old cells themselves are still there.
    map.getSurfaceCell(3, 3)->setVisible(0, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WrittenMaps::instance().path(c.name);
        const std::string error = errorOf([&] { load(map, path); });
        // Position 0 means that the error starts with this text. A load that raises nothing gives
        // an empty error and fails here too. The sides of 1073741824 are 2 to the power of 30: a
        // power of 2, yet their product overflows an int, so the size limit has to refuse them
        // before any cell count is used.
        EXPECT_EQ(0u, error.find("Error loading map: " + path + "\n" + c.why)) << error;
        EXPECT_EQ("Twin Rivers", map.getTitle());
        EXPECT_EQ(32, map.getSurfaceW());
        EXPECT_EQ(4, map.getMaxPlayers());
        EXPECT_TRUE(map.getSurfaceCell(3, 3)->isVisible(0)) << "the old grid stays";
    }
}

// Bytes are signed and the map subtracts from them, so the results can lie below zero or past the
// end of a list; such maps must still load.
TEST_F(MapLoadingTest, OddBytesAndFullWidthTextsLoadWithinTheirLists) {
    Map map;
    load(map, WrittenMaps::instance().path("odd_bytes"));
    EXPECT_EQ(nullptr, map.getSurfaceCell(0, 0)->getObject()) << "200 is read as -56: no object";
    const Object *far = map.getSurfaceCell(1, 0)->getObject();
    ASSERT_NE(nullptr, far) << "127 is resource 117, which the tree does not have";
    // Unknown resource numbers fall back to the tree's one tech resource and do not fail.
    EXPECT_EQ("ore", far->getResource()->getType()->getName());
    // The stored kind is the byte less one, with no clamping: 0 gives -1, 9 gives 8, and 255, read
    // as -1, gives -2. Users of the surface type must allow for values outside the tileset's list.
    EXPECT_EQ(-1, map.getSurfaceCell(0, 0)->getSurfaceType());
    EXPECT_EQ(8, map.getSurfaceCell(1, 0)->getSurfaceType());
    EXPECT_EQ(-2, map.getSurfaceCell(2, 0)->getSurfaceType()) << "255 is a signed byte";

    load(map, WrittenMaps::instance().path("texts_unterminated"));
    // The title fills its whole field and has no closing zero, so reading must stop at 128
    // characters and not run into the next field.
    EXPECT_EQ(std::string(128, 'T'), map.getTitle());
}

// Uses the two plateau files, which show the same ground with and without a cliff level.
TEST_F(MapLoadingTest, SmoothingAveragesTheGroundAndTurnsSteepRimsIntoCliffs) {
    Map map;
    load(map, variantMaps().path("plateau"));
    // Loading only reads the heights; smoothing, cliffs, normals and shading come from init, which
    // therefore has to follow it.
    map.init(tileset);
    // The tileset's last object kind stands on cliff cells.
    const ObjectType *cliffKind = tileset->getObjectType(9);
    // The outermost rows are left out, since borders are not smoothed.
    for (int sy = 1; sy < 15; ++sy) {
        SCOPED_TRACE(sy);
        // Both sides of the rim are cliffs: each has a neighbour 12 away.
        for (int sx : {7, 8}) {
            const SurfaceCell *rim = map.getSurfaceCell(sx, sy);
            EXPECT_EQ(5, rim->getSurfaceType());
            ASSERT_NE(nullptr, rim->getObject());
            // The pine at (7, 5) blocks the way without being a resource and stays. The timber at
            // (7, 6) and the shrub at (7, 7) give way to the cliff object, and the timber's
            // resource goes with it.
            EXPECT_EQ(sx == 7 && sy == 5 ? tileset->getObjectType(1) : cliffKind, rim->getObject()->getType());
            EXPECT_EQ(nullptr, rim->getObject()->getResource());
        }
        // Steep neighbours are left out of the average: the rim keeps its level.
        EXPECT_EQ(2.0f, map.getSurfaceCell(7, sy)->getHeight());
        EXPECT_EQ(14.0f, map.getSurfaceCell(8, sy)->getHeight());
        // Column 6 is two away from the plateau and sees only level ground, so it keeps surface
        // kind 0.
        EXPECT_EQ(0, map.getSurfaceCell(6, sy)->getSurfaceType());
    }
    // Objects read from the file have doubled positions, which would be (16, 12) here.
    EXPECT_EQ(Vec2i(8, 6), map.getSurfaceCell(8, 6)->getObject()->getMapPos()) << "cliff objects keep surface coordinates";
    // The bump of 4 at (3, 3) is within the cliff level: averaged with its flat
    // neighbours, as are they with it.
    EXPECT_EQ(sixDecimals((4.0f + 8 * 2.0f) / 9.0f), map.getSurfaceCell(3, 3)->getHeight());
    EXPECT_EQ((4.0f + 8 * 2.0f) / 9.0f, map.getSurfaceCell(3, 3)->getObject()->getPos().y) << "objects are not cut";
    // (2, 4) has the bump as a diagonal neighbour and reaches the same mean. Both results hold
    // only if every average reads the heights from before the smoothing, not those already
    // replaced.
    EXPECT_EQ(sixDecimals((4.0f + 8 * 2.0f) / 9.0f), map.getSurfaceCell(2, 4)->getHeight());
    EXPECT_EQ(14.0f, map.getMaxMapHeight());
    EXPECT_EQ(14.0f, map.getSurfaceCell(0, 0)->getHeight() + 12.0f) << "borders keep their heights";

    // The finer cells: (2sx, 2sy) as the surface cell, halfway on the edges.
    const float h33 = map.getSurfaceCell(3, 3)->getHeight();
    const float h43 = map.getSurfaceCell(4, 3)->getHeight();
    const float h34 = map.getSurfaceCell(3, 4)->getHeight();
    const float h44 = map.getSurfaceCell(4, 4)->getHeight();
    EXPECT_EQ(h33, map.getCell(6, 6)->getHeight());
    EXPECT_EQ(sixDecimals((h43 + h33) * 0.5f), map.getCell(7, 6)->getHeight());
    EXPECT_EQ(sixDecimals((h34 + h33) * 0.5f), map.getCell(6, 7)->getHeight());
    // The terms are added in this fixed order because float sums depend on it and the comparison
    // is exact.
    EXPECT_EQ(sixDecimals((((h33 + h34) + h43) + h44) * 0.25f), map.getCell(7, 7)->getHeight());
    // The cells of the outermost surface cells all round take their heights.
    for (const Vec2i &cell : {Vec2i(0, 0), Vec2i(1, 9), Vec2i(9, 1), Vec2i(30, 12), Vec2i(12, 31), Vec2i(31, 30)}) {
        // Halving the cell's coordinates gives its surface cell; on the border there is no
        // blending with a neighbour, so odd cells such as (1, 9) take the height unchanged.
        EXPECT_EQ(map.getSurfaceCell(cell.x / 2, cell.y / 2)->getHeight(), map.getCell(cell)->getHeight())
            << cell.getString();
    }
    EXPECT_EQ(Vec3f(0, 1, 0), map.getSurfaceCell(12, 12)->getNormal()) << "flat ground faces up";
    // The ground rises toward larger x, so the normal leans toward smaller x.
    const Vec3f slope = map.getSurfaceCell(7, 7)->getNormal();
    EXPECT_LT(slope.x, 0.0f) << "the rim faces away from the plateau";
    EXPECT_NEAR(1.0, std::sqrt(slope.x * slope.x + slope.y * slope.y + slope.z * slope.z), 1e-5);

    // Water level 1 lies below all ground: nothing is near water, all is lit.
    EXPECT_FALSE(map.getSurfaceCell(3, 3)->getNearSubmerged());
    EXPECT_EQ(Vec3f(1, 1, 1), map.getSurfaceCell(3, 3)->getColor());
    EXPECT_EQ(0.0f, map.getSurfaceCell(3, 3)->getWaterWaveFactor());

    Map smooth;
    load(smooth, variantMaps().path("plateau_smooth"));
    smooth.init(tileset);
    EXPECT_EQ(0, smooth.getSurfaceCell(7, 5)->getSurfaceType()) << "cliff level 0: no cliffs";
    // Without a cliff level the steep neighbours count as well: three cells at 14 and six at 2
    // give 54 / 9 = 6.
    EXPECT_EQ(sixDecimals((3 * 14.0f + 6 * 2.0f) / 9.0f), smooth.getSurfaceCell(7, 5)->getHeight());
    // With no cliffs to make, the timber that the other file lost at the rim is still there.
    EXPECT_EQ(tileset->getObjectType(0), smooth.getSurfaceCell(7, 6)->getObject()->getType());
}

// The whole map lies under water, the extreme case for both shading and waves.
TEST_F(MapLoadingTest, WaterShadesTheGroundAndOpenWaterMakesFullWaves) {
    Map map;
    load(map, variantMaps().path("sea"));
    map.init(tileset);
    // Water 8.99, ground 1: shaded by 1 / clamp(8.99 - 1.5, 1, 1.5).
    const float c = 1.0f / 1.5f;
    // 7.49 is clamped to 1.5, so deep ground is never darker than two thirds.
    EXPECT_EQ(Vec3f(c, c, c), map.getSurfaceCell(4, 4)->getColor());
    EXPECT_TRUE(map.getSurfaceCell(0, 0)->getNearSubmerged());
    EXPECT_FALSE(map.getSurfaceCell(15, 3)->getNearSubmerged()) << "the last column is never marked";
    // Every ray leaves the map: 100 steps each, capped at 80 %.
    EXPECT_FLOAT_EQ(0.8f, map.getSurfaceCell(7, 7)->getWaterWaveFactor());
    // Waves are worked out for cells near water only, and the unmarked last column therefore stays
    // at 0.
    EXPECT_EQ(0.0f, map.getSurfaceCell(15, 3)->getWaterWaveFactor());
}

// The wave factor of one cell by its definition, one ray at a time: 315 rays
// at angles 0, 0.02, ..., each of steps 1 .. 99 onto the cell at the offset
// cut toward zero; a ray ends at the step onto a dry cell other than its
// start, and counts 100 when it leaves the map or makes all its steps. The
// mean of the longer half, in percent capped at 80.
float waveFactorByRays(const Map &map, int sx, int sy) {
    std::vector<int> steps;
    double angle = 0.0;
    // The last of the 315 rays points at 314 * 0.02 = 6.28, just short of a full turn.
    for (int ray = 0; ray < 315; ++ray, angle += 0.02) {
        // Kept when the ray leaves the map or runs out of steps.
        int ended = 100;
        for (int step = 1; step < 100; ++step) {
            // The cast cuts the offset, so the first steps can stay on the start cell: at angle
            // 0.02 step 1 gives 0.9998, cut to 0.
            const int x = sx + static_cast<int>(std::cos(angle) * step);
            const int y = sy + static_cast<int>(std::sin(angle) * step);
            if (x < 0 || y < 0 || x >= map.getSurfaceW() || y >= map.getSurfaceH()) {
                break;
            }
            // The start cell is exempt, as a ray that has not yet left it would otherwise end at
            // once when the start is dry. Ground exactly at the water level counts as dry.
            if ((x != sx || y != sy) && !(map.getWaterLevel() > map.getSurfaceCell(x, y)->getVertex().y)) {
                ended = step;
                break;
            }
        }
        steps.push_back(ended);
    }
    // Once sorted, the rays from index 157 on are the longer ones.
    std::sort(steps.begin(), steps.end());
    float sum = 0.0f;
    for (std::size_t i = 157; i < steps.size(); ++i) {
        // The lengths are whole numbers and their sum stays far below 2 to the power of 24, so the
        // float sum is exact in whatever order it is made.
        sum += static_cast<float>(steps[i]);
    }
    return std::min(80.0f, sum / 157.0f) / 100.0f;
}

// Checks the program's factors against the plain definition above, bit for bit, on a shore with an
// island and an open edge.
TEST_F(MapLoadingTest, WaveFactorsAreThoseOfTheRaysOneByOne) {
    Map map;
    load(map, variantMaps().path("lake"));
    map.init(tileset);
    int nearWater = 0;
    int partWaves = 0;
    for (int sy = 0; sy < map.getSurfaceH(); ++sy) {
        for (int sx = 0; sx < map.getSurfaceW(); ++sx) {
            const SurfaceCell *cell = map.getSurfaceCell(sx, sy);
            // Cells away from water must hold 0, and the costly ray walk is skipped for them.
            if (!cell->getNearSubmerged()) {
                EXPECT_EQ(0.0f, cell->getWaterWaveFactor()) << sx << ", " << sy;
                continue;
            }
            ++nearWater;
            const float expected = waveFactorByRays(map, sx, sy);
            // Counts factors strictly between none and the cap; only these depend on where the
            // rays stopped.
            partWaves += expected > 0.0f && expected < 0.8f ? 1 : 0;
            ASSERT_EQ(expected, cell->getWaterWaveFactor()) << sx << ", " << sy;
        }
    }
    // Without these two counts the test could pass on a map that has hardly any water, or only
    // capped waves.
    EXPECT_GT(nearWater, 300) << "the lake is large";
    EXPECT_GT(partWaves, 100) << "most rays stop on the shores";
}

// There are nine flags, 0 to 8, and the texts list them in that order without separators.
TEST_F(MapLoadingTest, TeamFlagsRefuseTeamsOutsideZeroToEight) {
    SurfaceCell cell;
    cell.setVisible(8, true);
    cell.setExplored(0, true);
    EXPECT_EQ("isVisibleList = falsefalsefalsefalsefalsefalsefalsefalsetrue", cell.getVisibleListText());
    EXPECT_EQ("isExploredList = truefalsefalsefalsefalsefalsefalsefalsefalse", cell.getExploredListText());
    EXPECT_EQ("Invalid value for teamIndex [9]", errorOf([&] { cell.setVisible(9, true); }));
    EXPECT_EQ("Invalid value for teamIndex [-1]", errorOf([&] { cell.setExplored(-1, true); }));
    // Reading a team out of range answers false, while setting one raises an error.
    EXPECT_FALSE(cell.isVisible(9));
}

// Checks that each map offers what a match needs: both resources, cliffs, water and dry start
// locations.
TEST_F(MapLoadingTest, TheShippedMapsLoadWithTheShippedContent) {
    struct Case {
        const char *file;
        int players;
        int side;
    } cases[] = {{"twin_fords", 2, 64}, {"four_meres", 4, 128}, {"eight_hollows", 8, 256}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Map map;
        load(map, ZorvanTest::demoDataRoot() + "maps/" + c.file + ".qvm");
        map.init(tileset);
        EXPECT_EQ(c.players, map.getMaxPlayers());
        EXPECT_EQ(c.side, map.getSurfaceW());
        EXPECT_GT(map.getCliffLevel(), 0.0f);
        int ore = 0, timber = 0, cliffs = 0, nearWater = 0;
        for (int sy = 0; sy < map.getSurfaceH(); ++sy) {
            for (int sx = 0; sx < map.getSurfaceW(); ++sx) {
                const SurfaceCell *cell = map.getSurfaceCell(sx, sy);
                // Adds 1 for a true comparison and 0 for a false one; kind 5 is the surface of a
                // cliff.
                cliffs += cell->getSurfaceType() == 5;
                nearWater += cell->getNearSubmerged();
                if (const Object *object = cell->getObject()) {
                    // Trees, rocks and cliff objects may carry no resource, so the pointer is
                    // tested before use.
                    if (const Resource *resource = object->getResource()) {
                        ore += resource->getType()->getName() == "ore";
                        timber += resource->getType()->getName() == "timber";
                    }
                }
            }
        }
        EXPECT_GT(ore, 0);
        EXPECT_GT(timber, 0);
        EXPECT_GT(cliffs, 0);
        EXPECT_GT(nearWater, 0);
        for (int i = 0; i < c.players; ++i) {
            const Vec2i start = map.getStartLocation(i);
            // Start locations are in cells, and a player placed outside the map or in water could
            // not begin.
            EXPECT_TRUE(map.isInside(start));
            EXPECT_FALSE(map.isUnderWater(start)) << "player " << i;
        }
    }
}

// Changes a map in each way a save has to keep, restores it onto a fresh load of the same file and
// expects the second save to match the first.
TEST_F(MapLoadingTest, ASavedGameKeepsFlagsAndChangedCellsThroughLoadAndSaveAgain) {
    const std::string path = ZorvanTest::demoDataRoot() + "maps/twin_fords.qvm";
    World world;
    // Loading a saved game gets a world passed in, here one that has only the tech tree.
    world.setTechTree(techTree);
    Map map;
    load(map, path);
    map.init(tileset);
    ASSERT_EQ(64 * 64, map.getSurfaceSize());

    // A flattened cell, a harvested patch, a used-up one and a few flags.
    SurfaceCell *flattened = map.getSurfaceCell(10, 10);
    // Seven decimals, so that a save that cut the height to six would be noticed.
    flattened->setVertex(Vec3f(20, 1.2345678f, 20));
    // The mark goes with the node SurfaceCell650 looked for below: 10 * 64 + 10.
    flattened->setCellChangedFromOriginalMapLoad(true);
    int patches[2] = {-1, -1};
    // Finds the first two cells with a resource, row by row: index i is column i % 64 of row i /
    // 64.
    for (int i = 0, found = 0; i < map.getSurfaceSize() && found < 2; ++i) {
        const Object *object = map.getSurfaceCell(i % 64, i / 64)->getObject();
        if (object != nullptr && object->getResource() != nullptr) patches[found++] = i;
    }
    // The array fills from the front, so a second patch implies a first.
    ASSERT_NE(-1, patches[1]);
    SurfaceCell *harvested = map.getSurfaceCell(patches[0] % 64, patches[0] / 64);
    const int amountBefore = harvested->getObject()->getResource()->getAmount();
    // False means that the patch is not used up by this and stays on the map.
    EXPECT_FALSE(harvested->decAmount(7));
    SurfaceCell *emptied = map.getSurfaceCell(patches[1] % 64, patches[1] / 64);
    emptied->deleteResource();
    // The first and the last cell, so that both ends of the saved lists are covered.
    map.getSurfaceCell(0, 0)->setExplored(0, true);
    map.getSurfaceCell(63, 63)->setVisible(7, true);
    map.getSurfaceCell(63, 63)->setVisible(8, true);

    Shared::Xml::XmlNode saved("World");
    map.saveGame(&saved);
    const Shared::Xml::XmlNode *mapNode = saved.getChild("Map");
    EXPECT_EQ(map.getTitle(), mapNode->getAttribute("title")->getValue());
    EXPECT_EQ("maps/twin_fords.qvm", mapNode->getAttribute("mapFile")->getValue())
        << "relative to the content root, without this machine's folders";
    const std::vector<Shared::Xml::XmlNode *> batches = mapNode->getChildList("SurfaceCell");
    // The first batch holds the 101 cells 0 to 100, the next 39 hold 100 each up to cell 4000, and
    // the last holds the remaining 95. Its index is the cell count, 4096, not a cell.
    ASSERT_EQ(41u, batches.size());
    EXPECT_EQ("100", batches[0]->getAttribute("batchIndex")->getValue());
    EXPECT_EQ("4000", batches[39]->getAttribute("batchIndex")->getValue());
    EXPECT_EQ("4096", batches[40]->getAttribute("batchIndex")->getValue());
    EXPECT_EQ(0u, batches[0]->getAttribute("exploredList")->getValue().find("1|0|0|0|0|0|0|0,0|0|0|0|0|0|0|0,"));
    // A cell takes eight flags and seven bars, 15 characters, plus a comma that the last one
    // lacks: 101 * 16 - 1 = 1615.
    EXPECT_EQ(101u * 16 - 1, batches[0]->getAttribute("exploredList")->getValue().size()) << "cells 0 to 100";
    EXPECT_EQ(95u * 16 - 1, batches[40]->getAttribute("visibleList")->getValue().size()) << "cells 4001 to 4095";
    // Changed cells get a node of their own, named by their index, beside the batches of flags.
    EXPECT_TRUE(mapNode->hasChild("SurfaceCell650"));
    EXPECT_TRUE(mapNode->getChild("SurfaceCell" + std::to_string(patches[1]))->getChild("Object")->hasAttribute("isDeleted"));
    EXPECT_EQ(static_cast<size_t>(map.getMaxPlayers()), mapNode->getChildList("startLocations").size());

    Map restored;
    load(restored, path);
    restored.init(tileset);
    // The save holds changes only, so the map file has to be loaded and initialised first;
    // loadGame then lays the changes over it.
    restored.loadGame(&saved, &world);
    EXPECT_EQ(1.2345678f, restored.getSurfaceCell(10, 10)->getHeight()) << "all the digits come back";
    EXPECT_NEAR(1.2345678f, restored.getCell(20, 20)->getHeight(), 1e-6f) << "cell heights follow, to six decimals";
    // The fresh load put the object back; the isDeleted mark has to remove it again.
    EXPECT_EQ(nullptr, restored.getSurfaceCell(patches[1] % 64, patches[1] / 64)->getObject());
    EXPECT_EQ(amountBefore - 7,
              restored.getSurfaceCell(patches[0] % 64, patches[0] / 64)->getObject()->getResource()->getAmount());
    EXPECT_TRUE(restored.getSurfaceCell(0, 0)->isExplored(0));
    // Explored and visible are separate lists, and one must not leak into the other.
    EXPECT_FALSE(restored.getSurfaceCell(0, 0)->isVisible(0));
    EXPECT_TRUE(restored.getSurfaceCell(63, 63)->isVisible(7));
    EXPECT_FALSE(restored.getSurfaceCell(63, 63)->isVisible(8)) << "the observer team is not saved";

    Shared::Xml::XmlNode savedAgain("World");
    restored.saveGame(&savedAgain);
    // Comparing the whole tree as text also covers values that have no check of their own above.
    EXPECT_EQ(saved.getTreeString(), savedAgain.getTreeString());
}

TEST_F(MapLoadingTest, BrokenSavedMapsFailWithoutReachingPastTheGrid) {
    Map map;
    load(map, WrittenMaps::instance().path("side16"));
    World world;
    world.setTechTree(techTree);
    Shared::Xml::XmlNode saved("World");
    map.saveGame(&saved);
    // The map's 16 * 16 = 256 cells are already covered by the saved batches, so this single entry
    // would be cell 256, one past the end.
    Shared::Xml::XmlNode *extra = saved.getChild("Map")->addChild("SurfaceCell");
    extra->addAttribute("batchIndex", "257");
    extra->addAttribute("exploredList", "1|0|0|0|0|0|0|0");
    extra->addAttribute("visibleList", "1|0|0|0|0|0|0|0");
    EXPECT_EQ("Saved map lists more surface cells than the map has: 256", errorOf([&] { map.loadGame(&saved, &world); }));
    // A changed cell beyond the grid, or not in its plain form, is no cell.
    Shared::Xml::XmlNode other("World");
    Shared::Xml::XmlNode *mapNode = other.addChild("Map");
    // 256 is the first index past the grid and -1 lies before it. 007 would read as the valid cell
    // 7, but only the plain spelling of a number names a cell.
    mapNode->addChild("SurfaceCell256")->addChild("Object")->addAttribute("isDeleted", "1");
    mapNode->addChild("SurfaceCell-1")->addChild("Object")->addAttribute("isDeleted", "1");
    mapNode->addChild("SurfaceCell007")->addChild("Object")->addAttribute("isDeleted", "1");
    // Cleared first, so that a mark made by the load would show.
    map.getSurfaceCell(7, 0)->setCellChangedFromOriginalMapLoad(false);
    map.loadGame(&other, &world);
    EXPECT_FALSE(map.getSurfaceCell(7, 0)->getCellChangedFromOriginalMapLoad());
    const Shared::Xml::XmlNode noMap("World");
    // Any error will do here; only a silent load of a save without a Map node is refused.
    EXPECT_NE("", errorOf([&] { map.loadGame(&noMap, &world); }));
}

// Each flag of a saved list is a whole number (non-zero for set); an entry may
// be short, flags past the eighth team are not read, an empty entry after a
// last comma is a flag that is no number.
TEST_F(MapLoadingTest, SavedFlagListsReadTheirEntriesAsWholeNumbers) {
    Map map;
    load(map, WrittenMaps::instance().path("side16"));
    World world;
    world.setTechTree(techTree);
    // Loads a save made of one batch with the given lists and returns the error text, empty when
    // the load succeeds.
    const auto loadLists = [&](const std::string &explored, const std::string &visible) {
        Shared::Xml::XmlNode saved("World");
        Shared::Xml::XmlNode *batch = saved.addChild("Map")->addChild("SurfaceCell");
        batch->addAttribute("batchIndex", "2");
        batch->addAttribute("exploredList", explored);
        batch->addAttribute("visibleList", visible);
        return errorOf([&] { map.loadGame(&saved, &world); });
    };
    // The first explored entry sets team 0 by its 2 and team 7 by its -1; x and y come after the
    // eighth flag and raise nothing. The second entry, 0|1, has two flags and sets team 1 only.
    // The visible list has three one-flag entries against two explored ones.
    EXPECT_EQ("", loadLists("2|0|0|0|0|0|0|-1|x|y,0|1", "0,0,1"));
    EXPECT_TRUE(map.getSurfaceCell(0, 0)->isExplored(0));
    EXPECT_FALSE(map.getSurfaceCell(0, 0)->isExplored(1));
    EXPECT_TRUE(map.getSurfaceCell(0, 0)->isExplored(7));
    EXPECT_FALSE(map.getSurfaceCell(1, 0)->isExplored(0));
    EXPECT_TRUE(map.getSurfaceCell(1, 0)->isExplored(1));
    EXPECT_FALSE(map.getSurfaceCell(1, 0)->isVisible(0));
    EXPECT_TRUE(map.getSurfaceCell(2, 0)->isVisible(0)) << "the longer list goes on alone";
    // The expected text comes from parseInt itself, so the test does not depend on its wording.
    // Here x stands at team 1, where it is read.
    EXPECT_EQ(errorOf([] { Shared::Util::parseInt("x"); }), loadLists("1|x", ""));
    // After the last comma comes an empty entry, which is read as a flag and fails like an empty
    // number.
    EXPECT_EQ(errorOf([] { Shared::Util::parseInt(""); }), loadLists("1,", ""));
}

}  // namespace
