// The map file model: files written by python's struct module read back
// exactly; broken and out-of-range files fail with their texts and leave the
// model as it was; map lists, map paths, cliffs and the summary.

#include "map/map_preview.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/file_utils.h"
#include "runtime_error_text.h"
#include "temp_dir.h"
#include "util/talvor_runtime_error.h"
#include "written_maps.h"

using Shared::Map::MapInfo;
using Shared::Map::MapPreview;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::ExpectedMap;
using ZorvanTest::WrittenMaps;

namespace {

// The tests share one set of written files, so they read them and put changed copies into
// temporary folders of their own.
const WrittenMaps &maps() { return WrittenMaps::instance(); }

using ZorvanTest::errorOf;

// The model against the writer's own statement of the file.
void expectModelHolds(const MapPreview &map, const ExpectedMap &expected, int expectedCameraHeight) {
    // The expected camera height is a separate argument because files of versions 1 and 3 do not
    // set it: the model then keeps the value it had before the read.
    EXPECT_EQ(expected.number("players"), map.getMaxFactions());
    EXPECT_EQ(expected.number("width"), map.getW());
    EXPECT_EQ(expected.number("height"), map.getH());
    EXPECT_EQ(expected.number("heightFactor"), map.getHeightFactor());
    EXPECT_EQ(expected.number("waterLevel"), map.getWaterLevel());
    EXPECT_EQ(expected.number("cliffLevel"), map.getCliffLevel());
    EXPECT_EQ(expectedCameraHeight, map.getCameraHeight());
    EXPECT_EQ(expected.text("title"), map.getTitle());
    EXPECT_EQ(expected.text("author"), map.getAuthor());
    EXPECT_EQ(expected.text("description"), map.getDesc());
    // A fatal check, since the loop below uses the index for both lists.
    ASSERT_EQ(expected.starts.size(), static_cast<size_t>(map.getMaxFactions()));
    for (size_t i = 0; i < expected.starts.size(); ++i) {
        EXPECT_EQ(expected.starts[i].first, map.getStartLocationX(static_cast<int>(i)));
        EXPECT_EQ(expected.starts[i].second, map.getStartLocationY(static_cast<int>(i)));
    }
    // Without the count a file description with too few cells would pass the loop over them.
    ASSERT_EQ(static_cast<size_t>(map.getW() * map.getH()), expected.cells.size());
    for (const ZorvanTest::ExpectedMapCell &cell : expected.cells) {
        SCOPED_TRACE("cell " + std::to_string(cell.x) + "," + std::to_string(cell.y));
        EXPECT_EQ(cell.height, map.getHeight(cell.x, cell.y));
        EXPECT_EQ(cell.surface, map.getSurface(cell.x, cell.y));
        // The content byte counts as signed: 200 is -56 and 127 stays 127. A result above 10 is a
        // resource, so 13 means resource 3, while 10 and below, negative values included, stays an
        // object number with resource 0.
        const int signedByte = cell.objectByte > 127 ? cell.objectByte - 256 : cell.objectByte;
        EXPECT_EQ(signedByte > 10 ? 0 : signedByte, map.getObject(cell.x, cell.y));
        EXPECT_EQ(signedByte > 10 ? signedByte - 10 : 0, map.getResource(cell.x, cell.y));
    }
}

class MapPreviewTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so missing files give this one
    // message instead of many read errors.
    void SetUp() override { ASSERT_TRUE(maps().ok()) << "python3 wrote no maps"; }
};

}  // namespace

TEST_F(MapPreviewTest, ANewModelHasTheDefaultGridAndNoPlayers) {
    // A new model already holds a full grid, so its cells can be asked for before a file is read.
    // The two far corners below check both sides of it.
    const MapPreview map;
    EXPECT_EQ(128, map.getW());
    EXPECT_EQ(128, map.getH());
    EXPECT_EQ(10.0f, map.getHeight(127, 0));
    EXPECT_EQ(1, map.getSurface(0, 127));
    EXPECT_EQ(0, map.getObject(5, 5));
    EXPECT_EQ(0, map.getMaxFactions());
    EXPECT_EQ(3, map.getHeightFactor());
    EXPECT_EQ(4, map.getWaterLevel());
    EXPECT_FALSE(map.hasFileLoaded());
    EXPECT_FALSE(map.getHasChanged());
}

TEST_F(MapPreviewTest, FilesOfBothVersionsReadBackExactly) {
    for (const char *name : {"rivers_v2", "old_v1", "side16", "side24", "odd_bytes", "texts_unterminated",
                             "texts_unterminated_v1", "height_factor0"}) {
        SCOPED_TRACE(name);
        // A new model for each file: its camera height starts at 0, which is what a version 1 file
        // must leave in place.
        MapPreview map;
        map.readMapFile(maps().path(name));
        const ExpectedMap expected = maps().expected(name);
        // A version 1 file holds no camera height: the model's stays.
        expectModelHolds(map, expected, expected.number("version") == 2 ? expected.number("cameraHeight") : 0);
        EXPECT_TRUE(map.hasFileLoaded());
        EXPECT_EQ(maps().path(name), map.getMapFileLoaded());
        EXPECT_FALSE(map.getHasChanged());
    }
}

TEST_F(MapPreviewTest, TextsWithoutAZeroAreTakenToTheirFieldWidth) {
    MapPreview map;
    map.readMapFile(maps().path("texts_unterminated"));
    EXPECT_EQ(std::string(128, 'T'), map.getTitle());
    EXPECT_EQ(std::string(128, 'A'), map.getAuthor());
    EXPECT_EQ(std::string(128, 'D'), map.getDesc());  // not running on into the marker
    // The version 1 description field is 256 bytes wide, twice the width in version 2, so the
    // field width has to follow the version of the file.
    map.readMapFile(maps().path("texts_unterminated_v1"));
    EXPECT_EQ(std::string(256, 'E'), map.getDesc());
}

TEST_F(MapPreviewTest, VersionOneAndThreeKeepThePreviousCameraHeightAndHaveNoCliffs) {
    MapPreview map;
    // This first read sets the camera height and the cliff level to values other than 0, so that
    // the next read shows which of the two is kept and which is cleared.
    map.readMapFile(maps().path("rivers_v2"));
    ASSERT_EQ(30, map.getCameraHeight());
    ASSERT_EQ(2, map.getCliffLevel());
    map.readMapFile(maps().path("old_v1"));
    EXPECT_EQ(30, map.getCameraHeight());
    EXPECT_EQ(0, map.getCliffLevel());

    // Reading the version 2 file again brings the cliff level back to 2; the 0 below then comes
    // from the version 3 file and is no leftover of the version 1 file.
    map.readMapFile(maps().path("rivers_v2"));
    // The full read accepts version 3, although loadMapInfo refuses the same file.
    map.readMapFile(maps().path("version3"));
    EXPECT_EQ(30, map.getCameraHeight());
    EXPECT_EQ("two rivers meet under the hills", map.getDesc());
    EXPECT_EQ(0, map.getCliffLevel());
    EXPECT_EQ(16, map.getW());
}

TEST_F(MapPreviewTest, BrokenAndOutOfRangeFilesFailAndLeaveTheModelAsItWas) {
    struct Case {
        const char *name;
        const char *error;
    };
    // The values sit at or beyond the limits: 0 and 9 players around 1 to 8, sides of 8 and 2048
    // around 16 to 1024. The file cut_objects lacks just 5 of its 2088 bytes and is refused all
    // the same.
    const Case cases[] = {
        {"players0", "Max Players must be in the range 1-8"},
        {"players9", "Max Players must be in the range 1-8"},
        {"side8", "Size of map must be at least 16x16"},
        {"side_negative", "Size of map must be at least 16x16"},
        {"side2048", "Size of map can be at most 1024x1024"},
        {"side2p30", "Size of map can be at most 1024x1024"},
        {"short_header", "fread returned wrong size = 0 on line: "},
        {"cut_heights", "Map file is shorter than its header says: 1566 bytes of 2088"},
        {"cut_objects", "Map file is shorter than its header says: 2083 bytes of 2088"},
        {"no_such_map", "[#5] Could not open file, result: 2 - 2 No such file or directory"},
        {"start_beyond", "Start location of player 2 at 40,40 lies outside the map of 32 x 32"},
        {"start_negative", "Start location of player 2 at -5,3 lies outside the map of 16 x 16"},
        {"start_2p30", "Start location of player 2 at 3,1073741824 lies outside the map of 16 x 16"},
    };
    MapPreview map;
    // One good map is loaded first and the same model then goes through all the failing reads. A
    // value taken over from a broken file before its error is raised would show up in the
    // comparison after it.
    map.readMapFile(maps().path("rivers_v2"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text may stand anywhere in the message, as some errors put other words
        // before it.
        EXPECT_NE(std::string::npos, errorOf([&] { map.readMapFile(maps().path(c.name)); }).find(c.error));
        expectModelHolds(map, maps().expected("rivers_v2"), 30);
        EXPECT_EQ(maps().path("rivers_v2"), map.getMapFileLoaded());
    }
}

TEST_F(MapPreviewTest, TheLargestAndSmallestSidesAreRead) {
    // The large map is written by a run of its own into a folder of its own, with its name passed
    // to the script as an argument.
    ZorvanTest::TempDir folder;
    ASSERT_EQ(0, ZorvanTest::runProgram({"python3", ZorvanTest::testSourceDir() + "/support/map_file_writer.py",
                                         folder.path(), "side1024"})
                     .exitStatus);
    MapPreview map;
    map.readMapFile(folder.file("side1024.qvm"));
    EXPECT_EQ(1024, map.getW());
    EXPECT_EQ(1024, map.getH());
    EXPECT_EQ(8, map.getMaxFactions());
    // The writer's pattern at the far corner: ((1023 * 7 + 1023 * 3) % 21) + 3 * 0.25.
    EXPECT_EQ(static_cast<float>((1023 * 7 + 1023 * 3) % 21) + 0.75f, map.getHeight(1023, 1023));
    // The same model goes from a side of 1024 down to 16, so a read has to replace the grid's size
    // and not just its content.
    map.readMapFile(maps().path("side16"));
    EXPECT_EQ(16, map.getW());
}

// The summary reads the header alone, yet refuses every file whose header
// the full read would refuse: a list never offers a map that cannot load.
TEST_F(MapPreviewTest, TheHeaderSummaryRefusesWhatTheFullReadWouldRefuse) {
    MapInfo info;
    // The last argument decides what a broken file does: true raises its error, false makes the
    // call return false. The two labels go into the description as they are given.
    EXPECT_TRUE(MapPreview::loadMapInfo(maps().path("rivers_v2"), &info, "Players", "Size", true));
    EXPECT_EQ(32, info.size.x);
    EXPECT_EQ(16, info.size.y);
    EXPECT_EQ(4, info.players);
    EXPECT_EQ(0u, info.desc.find("Players: 4\nSize: 32 x 16\n"));

    // A valid map cut short after its first 2,000 bytes.
    ZorvanTest::TempDir folder;
    // 2000 bytes hold the whole 536-byte header, so the header can be read without trouble. The
    // file is refused because its length is compared with the size that follows from the header.
    const std::string cut = folder.write("cut.qvm", ZorvanTest::readFileBytes(maps().path("rivers_v2")).substr(0, 2000));
    for (const std::string &path : {cut, maps().path("side2048")}) {
        SCOPED_TRACE(path);
        // With false the call must return; an exception would escape and fail the test.
        EXPECT_FALSE(MapPreview::loadMapInfo(path, &info, "", "", false));
    }
    EXPECT_NE(std::string::npos, errorOf([&] { MapPreview::loadMapInfo(cut, &info, "", "", true); })
                                     .find("Map file is shorter than its header says: 2000 bytes of"));
    EXPECT_NE(std::string::npos, errorOf([&] { MapPreview::loadMapInfo(maps().path("side2048"), &info, "", "", true); })
                                     .find("Size of map can be at most 1024x1024"));

    // These errors start with the path of the map, followed by the failed condition and its
    // numbers.
    for (const char *name : {"version3", "players0", "players9", "short_header"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(MapPreview::loadMapInfo(maps().path(name), &info, "", "", false));
        const std::string error = errorOf([&] { MapPreview::loadMapInfo(maps().path(name), &info, "", "", true); });
        EXPECT_EQ(0u, error.find("Error loading map file: [" + maps().path(name) + "] msg: In ["));
    }
    // The brackets hold the value found and the limit. The limit of 3 is itself refused, so the
    // summary takes versions 1 and 2.
    EXPECT_NE(std::string::npos,
              errorOf([&] { MapPreview::loadMapInfo(maps().path("version3"), &info, "", "", true); })
                  .find("header.version < mapver_1 || header.version >= mapver_MAX [3] [3]"));
    // 9 players were found where at most 8 are allowed.
    EXPECT_NE(std::string::npos,
              errorOf([&] { MapPreview::loadMapInfo(maps().path("players9"), &info, "", "", true); })
                  .find("MAX_MAP_FACTIONCOUNT [9] [8]"));
    // The read gave 0 bytes instead of the 536 of a full header.
    EXPECT_NE(std::string::npos,
              errorOf([&] { MapPreview::loadMapInfo(maps().path("short_header"), &info, "", "", true); })
                  .find("readBytes != sizeof(MapFileHeader) [0] [536]"));
    // A missing file raises whatever the choice.
    EXPECT_NE(std::string::npos,
              errorOf([&] { MapPreview::loadMapInfo(maps().path("no_such_map"), &info, "", "", false); })
                  .find("msg: Can't open file errno ["));

    // The author's name is cut after 35 characters and gets three dots. A name of 36 characters
    // loses its last one, and a name of exactly 35 stays whole and without dots.
    EXPECT_TRUE(MapPreview::loadMapInfo(maps().path("author36"), &info, "P", "S", false));
    EXPECT_EQ("P: 3\nS: 16 x 16\nabcdefghijklmnopqrstuvwxyz012345678...", info.desc);
    EXPECT_TRUE(MapPreview::loadMapInfo(maps().path("author35"), &info, "P", "S", false));
    EXPECT_EQ("P: 3\nS: 16 x 16\nabcdefghijklmnopqrstuvwxyz012345678", info.desc);
}

TEST_F(MapPreviewTest, ListingsTakeEachValidNameOnceAndListBrokenOnesAsInvalid) {
    ZorvanTest::TempDir system;
    ZorvanTest::TempDir user;
    // The bytes of one valid map are stored under several names, since the listing depends on the
    // name and on whether the header can be read.
    const std::string good = ZorvanTest::readFileBytes(maps().path("side16"));
    system.write("a.qvm", good);
    system.write("a.xqm", good);
    system.write("c.xqm", good);
    user.write("b.qvm", good);
    system.write("broken.qvm", ZorvanTest::readFileBytes(maps().path("short_header")));
    // A name the folder lists but no reader can open (a link to nowhere).
    ASSERT_EQ(0, symlink("/nonexistent/map.qvm", system.file("gone.qvm").c_str()));
    const std::vector<std::string> folders = {system.path(), user.path()};

    std::vector<std::string> invalid;
    // With the extension cut off, a.qvm and a.xqm give the same name and it is listed once. The
    // names of both folders come back as one sorted list.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}),
              MapPreview::listMapFiles(folders, "", false, true, &invalid));
    // The broken file is reported with its full path, the link that leads nowhere as an empty
    // string.
    EXPECT_EQ((std::vector<std::string>{system.file("broken.qvm"), ""}), invalid);
    // With the third argument true the list comes from the second folder alone, which holds b.
    EXPECT_EQ((std::vector<std::string>{"b"}), MapPreview::listMapFiles(folders, "", true, true));
    // With the extensions kept, the two files of map a are two different names and both are
    // listed.
    EXPECT_EQ((std::vector<std::string>{"a.qvm", "a.xqm", "c.xqm"}),
              MapPreview::listMapFiles({system.path()}, "", false, false));
    // A single folder leaves no second one to list, so the result is empty and not an error.
    EXPECT_TRUE(MapPreview::listMapFiles({system.path()}, "", true, true).empty());
}

TEST_F(MapPreviewTest, MapPathsPreferQvmAndStayInsideTheirFolders) {
    ZorvanTest::TempDir first;
    ZorvanTest::TempDir second;
    // The content is no valid map, which does not matter here: the path is found by name and the
    // file is not read as a map.
    first.write("a.qvm", "x");
    first.write("a.xqm", "x");
    first.write("old.xqm", "x");
    second.write("only.qvm", "x");
    second.write("inner/secret.qvm", "x");
    const std::vector<std::string> folders = {first.path(), second.path()};
    // Both files of map a exist and the .qvm one wins.
    EXPECT_EQ(first.file("a.qvm"), MapPreview::getMapPath(folders, "a"));
    // A name may carry its extension; without one, as in the next line, .xqm is found when there
    // is no .qvm of that name.
    EXPECT_EQ(first.file("old.xqm"), MapPreview::getMapPath(folders, "old.xqm"));
    EXPECT_EQ(first.file("old.xqm"), MapPreview::getMapPath(folders, "old"));
    EXPECT_EQ(second.file("only.qvm"), MapPreview::getMapPath(folders, "only"));
    // A host or a scenario may name anything: only plain names are looked for.
    const std::string firstName = first.path().substr(0, first.path().size() - 1);
    const std::string outside = "../" + firstName.substr(firstName.rfind('/') + 1) + "/a";
    // This proves that the name with ../ really leads to a readable file. The empty result below
    // therefore means that the name was refused, not that the file was missing.
    ASSERT_TRUE(Shared::PlatformCommon::isFileReadable(second.path() + outside + ".qvm"));
    for (const std::string &name : {std::string("inner/secret"), outside, std::string(".."), std::string("")}) {
        SCOPED_TRACE(name);
        // With false as the last argument a map that is not found gives an empty path; with true,
        // as below, it raises an error.
        EXPECT_EQ("", MapPreview::getMapPath({second.path()}, name, "", false));
    }
    // The first 43 characters are exactly the expected text; what the message says after them is
    // not compared.
    EXPECT_EQ("Map [missing] not found, scenarioDir [scen]",
              errorOf([&] { MapPreview::getMapPath(folders, "missing", "scen", true); }).substr(0, 43));
}

TEST_F(MapPreviewTest, CliffsCompareTheBlockAroundACellInsideTheGrid) {
    MapPreview map;
    map.readMapFile(maps().path("rivers_v2"));
    const ExpectedMap expected = maps().expected("rivers_v2");
    // The heights come from the writer's own statement, stored row by row, so the expected cliffs
    // do not depend on the model's grid.
    auto height = [&](int x, int y) { return expected.cells[static_cast<size_t>(y * map.getW() + x)].height; };
    int cliffs = 0;
    for (int y = 0; y < map.getH(); ++y) {
        for (int x = 0; x < map.getW(); ++x) {
            bool cliff = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // Neighbours outside the grid are skipped, so a cell in a corner is compared
                    // with three others. The cell itself is part of the block and adds a
                    // difference of 0.
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < map.getW() && y + dy < map.getH()) {
                        // The difference is cut to a whole number before it is compared with the
                        // map's cliff level of 2: 1.75 becomes 1 and is no cliff, 2.0 is one, in
                        // either direction.
                        cliff = cliff || std::abs(static_cast<int>(height(x, y) - height(x + dx, y + dy))) >= 2;
                    }
                }
            }
            cliffs += cliff ? 1 : 0;
            EXPECT_EQ(cliff, map.isCliff(x, y)) << x << "," << y;
        }
    }
    // If the map had no cliffs at all, the loop would also accept an isCliff that returns false
    // for all cells.
    EXPECT_GT(cliffs, 0);
    // This map has cliff level 0, which means no cliffs. Used as a plain limit it would turn all
    // cells into cliffs, since any difference is at least 0.
    map.readMapFile(maps().path("old_v1"));
    for (int y = 0; y < map.getH(); ++y) {
        for (int x = 0; x < map.getW(); ++x) {
            EXPECT_FALSE(map.isCliff(x, y));
        }
    }
}

TEST_F(MapPreviewTest, ResetsCheckTheirValuesBeforeChangingAnything) {
    MapPreview map;
    // The values lie one step outside their limits: 15 and 1025 for the sides, 21 for the height,
    // 6 for the surface and 0 for the players. The texts are compared by their beginning.
    EXPECT_EQ("Size of map must be at least 16x16", errorOf([&] { map.resetGrid(15, 64, 5, 1); }).substr(0, 34));
    EXPECT_EQ("Size of map can be at most 1024x1024", errorOf([&] { map.resetGrid(64, 1025, 5, 1); }).substr(0, 36));
    EXPECT_EQ("Height must be in the range 0-20", errorOf([&] { map.resetGrid(64, 64, 21, 1); }).substr(0, 32));
    EXPECT_EQ("Surface must be in the range 1-5", errorOf([&] { map.resetGrid(64, 64, 5, 6); }).substr(0, 32));
    EXPECT_EQ("Max Players must be in the range 1-8", errorOf([&] { map.resetStartLocations(0); }).substr(0, 36));
    // After five refused calls the model still has its default size and no changed mark.
    EXPECT_EQ(128, map.getW());
    EXPECT_FALSE(map.getHasChanged());
    // The limits themselves are valid: side 16, height 20 and surface 5. The far corner (15, 31)
    // shows that the new grid is filled to its end.
    map.resetGrid(16, 32, 20, 5);
    EXPECT_EQ(16, map.getW());
    EXPECT_EQ(32, map.getH());
    EXPECT_EQ(20.0f, map.getHeight(15, 31));
    EXPECT_EQ(5, map.getSurface(15, 31));
    EXPECT_TRUE(map.getHasChanged());
    map.resetStartLocations(3);
    EXPECT_EQ(3, map.getMaxFactions());
    EXPECT_EQ(0, map.getStartLocationX(2));
}

// The lengths are rounded, not cut: 1.41 gives 1, but 3.61 gives 4. Negative offsets count by
// their size, so (-5, -5) is 7.07 long and gives 7.
TEST(RoundedDistance, RoundsTheLengthToTheNearestInteger) {
    EXPECT_EQ(1, Shared::Map::roundedDistance(1, 1));
    EXPECT_EQ(5, Shared::Map::roundedDistance(3, 4));
    EXPECT_EQ(4, Shared::Map::roundedDistance(2, 3));
    EXPECT_EQ(0, Shared::Map::roundedDistance(0, 0));
    EXPECT_EQ(7, Shared::Map::roundedDistance(-5, -5));
}
