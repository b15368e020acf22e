// The map-file writer: a written map reads back whole through the program's
// reader and through python's struct module, with the version 2 layout; a
// failed write (a full disk, a missing folder) leaves the old file whole, no
// temporary file behind, and the map still marked changed.

#include "map/map_preview.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime_error_text.h"
#include "temp_dir.h"
#include "written_maps.h"

using Shared::Map::MapPreview;
using ZorvanTest::errorOf;
using ZorvanTest::ExpectedMap;
using ZorvanTest::TempDir;

namespace {

// A map with every kind of cell value, texts and header values set.
MapPreview editedMap() {
    // Width and height differ on purpose of comparison: with 24 by 16 a swap of x and y shows up
    // in the size, the cells and the start locations. The player count has to be set before the
    // start locations, because setStartLocation ignores an index at or above it.
    MapPreview map;
    map.resetGrid(24, 16, 10.0f, 1);
    map.resetStartLocations(3);
    map.setStartLocation(2, 3, 0);
    map.setStartLocation(21, 12, 1);
    map.setStartLocation(12, 8, 2);
    for (int x = 0; x < 24; ++x) {
        for (int y = 0; y < 16; ++y) {
            // The whole part runs from 0 to 20 and the fraction is 0, 0.25, 0.5 or 0.75. Quarters
            // are exact in binary floating point, so the tests can compare heights with plain
            // equality. Cell (2, 1) is given 17 % 21 + 0.5 = 17.5.
            map.setHeight(x, y, static_cast<float>((x * 7 + y * 3) % 21) + 0.25f * static_cast<float>(x % 4));
            map.setSurface(x, y, 1 + (x + y) % 5);
            // One number from 0 to 15 picks the content: 0 to 10 is an object, 11 to 15 becomes
            // resource 1 to 5. Cell (2, 1) has (6 + 5) % 16 = 11 and so gets resource 1, while
            // cell (1, 1) has 8 and gets object 8.
            const int kind = (x * 3 + y * 5) % 16;
            if (kind > 10) {
                map.setResource(x, y, kind - 10);
            } else {
                map.setObject(x, y, kind);
            }
        }
    }
    map.setTitle("Twin fords");
    map.setAuthor("the editor test");
    map.setDescription("two fords over one river");
    map.setAdvanced(250, 5, 3, 40);
    return map;
}

// A folder that cannot be opened gives an empty list, the same as an empty folder. The names come
// in the order of readdir, which is not sorted, so a comparison with more than one name would have
// to sort them first.
std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// The ASSERT lines for the cells return from this helper at the first difference, so a shifted
// grid gives one message instead of hundreds. They do not end the calling test, which goes on
// after the call.
void expectSameMap(const MapPreview &expected, const MapPreview &actual) {
    EXPECT_EQ(expected.getW(), actual.getW());
    EXPECT_EQ(expected.getH(), actual.getH());
    EXPECT_EQ(expected.getMaxFactions(), actual.getMaxFactions());
    EXPECT_EQ(expected.getHeightFactor(), actual.getHeightFactor());
    EXPECT_EQ(expected.getWaterLevel(), actual.getWaterLevel());
    EXPECT_EQ(expected.getCliffLevel(), actual.getCliffLevel());
    EXPECT_EQ(expected.getCameraHeight(), actual.getCameraHeight());
    EXPECT_EQ(expected.getTitle(), actual.getTitle());
    EXPECT_EQ(expected.getAuthor(), actual.getAuthor());
    EXPECT_EQ(expected.getDesc(), actual.getDesc());
    for (int i = 0; i < expected.getMaxFactions(); ++i) {
        EXPECT_EQ(expected.getStartLocationX(i), actual.getStartLocationX(i));
        EXPECT_EQ(expected.getStartLocationY(i), actual.getStartLocationY(i));
    }
    for (int x = 0; x < expected.getW(); ++x) {
        for (int y = 0; y < expected.getH(); ++y) {
            ASSERT_EQ(expected.getHeight(x, y), actual.getHeight(x, y)) << x << "," << y;
            ASSERT_EQ(expected.getSurface(x, y), actual.getSurface(x, y)) << x << "," << y;
            ASSERT_EQ(expected.getObject(x, y), actual.getObject(x, y)) << x << "," << y;
            ASSERT_EQ(expected.getResource(x, y), actual.getResource(x, y)) << x << "," << y;
        }
    }
}

// What python's struct module reads from a map file.
ExpectedMap readWithPython(const TempDir &temp, const std::string &path) {
    // The script writes its findings into the same temporary folder, so a test that checks the
    // folder's entries must not call this first.
    const std::string out = temp.file("read.expect");
    const ZorvanTest::ProgramResult result =
        ZorvanTest::runProgram({"python3", ZorvanTest::testSourceDir() + "/support/map_file_reader.py", path, out});
    // ASSERT macros work only in functions that return void, so a failed run is reported here and
    // the function still goes on to read the output.
    EXPECT_EQ(0, result.exitStatus);
    return ZorvanTest::readExpectedMap(out);
}

}  // namespace

TEST(MapFileWriterTest, AWrittenMapReadsBackWholeAndClearsTheChangedMark) {
    const TempDir temp;
    MapPreview map = editedMap();
    // Without this the check after the write would prove nothing, since a model that was never
    // marked as changed would pass it too.
    ASSERT_TRUE(map.getHasChanged());
    map.writeMapFile(temp.file("fords.qvm"));
    EXPECT_FALSE(map.getHasChanged());

    // A new model starts at 128 x 128 without players, so a match with the 24 x 16 map has to come
    // from the file.
    MapPreview read;
    read.readMapFile(temp.file("fords.qvm"));
    expectSameMap(map, read);
    EXPECT_FALSE(read.getHasChanged());
    // A temporary file left behind by the write would appear here as a second name.
    EXPECT_EQ(std::vector<std::string>{"fords.qvm"}, folderEntries(temp.path()));
}

// A mistake made alike by the program's writer and its reader cancels out in a round trip; a
// separate reader shows it.
TEST(MapFileWriterTest, PythonReadsTheVersionTwoLayoutCellForCell) {
    const TempDir temp;
    MapPreview map = editedMap();
    const std::string path = temp.file("layout.qvm");
    map.writeMapFile(path);
    const ExpectedMap read = readWithPython(temp, path);
    EXPECT_EQ(2, read.number("version"));
    // Read in the opposite byte order the same four bytes would give 0x04030201.
    EXPECT_EQ(0x01020304, read.number("marker"));
    EXPECT_EQ(1, read.number("reservedZero"));
    EXPECT_EQ(1, read.number("lengthOk"));
    EXPECT_EQ(3, read.number("players"));
    EXPECT_EQ(24, read.number("width"));
    EXPECT_EQ(16, read.number("height"));
    EXPECT_EQ(250, read.number("heightFactor"));
    EXPECT_EQ(5, read.number("waterLevel"));
    EXPECT_EQ(3, read.number("cliffLevel"));
    EXPECT_EQ(40, read.number("cameraHeight"));
    EXPECT_EQ("Twin fords", read.text("title"));
    EXPECT_EQ("the editor test", read.text("author"));
    EXPECT_EQ("two fords over one river", read.text("description"));
    ASSERT_EQ(3u, read.starts.size());
    EXPECT_EQ(std::make_pair(21, 12), read.starts[1]);
    // The loop below walks the cells that were read, so a short list would pass it unnoticed
    // without this count.
    ASSERT_EQ(24u * 16u, read.cells.size());
    for (const ZorvanTest::ExpectedMapCell &cell : read.cells) {
        ASSERT_EQ(map.getHeight(cell.x, cell.y), cell.height) << cell.x << "," << cell.y;
        ASSERT_EQ(map.getSurface(cell.x, cell.y), cell.surface);
        // One byte holds either kind of content. For cell (2, 1) resource 1 is expected as byte
        // 11, and for cell (1, 1) object 8 as byte 8.
        const int resource = map.getResource(cell.x, cell.y);
        // Object 4 is byte 4, resource 3 is byte 13.
        ASSERT_EQ(resource != 0 ? resource + 10 : map.getObject(cell.x, cell.y), cell.objectByte);
    }
}

TEST(MapFileWriterTest, LongTextsKeepTheirFirst127BytesAndAZero) {
    const TempDir temp;
    MapPreview map = editedMap();
    // The three lengths lie around the limit: 200 is far over it, 128 fills the field and leaves
    // no room for the zero, and 127 just fits and must come back uncut.
    map.setTitle(std::string(200, 't'));
    map.setAuthor(std::string(128, 'a'));
    map.setDescription(std::string(127, 'd'));
    map.writeMapFile(temp.file("long.qvm"));
    const ExpectedMap read = readWithPython(temp, temp.file("long.qvm"));
    EXPECT_EQ(std::string(127, 't'), read.text("title"));
    EXPECT_EQ(std::string(127, 'a'), read.text("author"));
    EXPECT_EQ(std::string(127, 'd'), read.text("description"));
    EXPECT_EQ(1, read.number("reservedZero"));
}

TEST(MapFileWriterTest, AMissingFolderRaisesAndKeepsTheChangedMark) {
    const TempDir temp;
    MapPreview map = editedMap();
    const std::string path = temp.file("missing/fords.qvm");
    const std::string error = errorOf([&] { map.writeMapFile(path); });
    // Position 0 means that the text starts this way; the rest of the system's message is left
    // open.
    EXPECT_EQ(0u, error.find("Could not write the map file " + path + ": it cannot be created there (No such file"))
        << error;
    EXPECT_TRUE(map.getHasChanged());
    // An empty list also shows that the writer did not create the missing folder.
    EXPECT_TRUE(folderEntries(temp.path()).empty());
}

TEST(MapFileWriterTest, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
    const TempDir temp;
    const std::string path = temp.file("fords.qvm");
    const std::string oldBytes = temp.write("fords.qvm", std::string(600, 'o'));
    (void)oldBytes;
    // The size limit holds only in a child: writes past it fail with EFBIG
    // once SIGXFSZ no longer ends the process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal has to be ignored before the write, or the child would be killed by it and no
        // exception could be caught.
        signal(SIGXFSZ, SIG_IGN);
        // The old file's 600 bytes lie below the limit. The new map has 384 cells with three
        // values each, at least 1152 bytes even at one byte per value, so its write must fail part
        // of the way through.
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        MapPreview map = editedMap();
        int status = 1;
        try {
            map.writeMapFile(path);
        } catch (const std::exception &error) {
            status = std::string(error.what()).find("Could not write the map file " + path + " (File too large)") == 0 &&
                             map.getHasChanged()
                         ? 0
                         : 2;
        }
        // _exit skips destructors and exit handlers, so the child's copies of the folder object
        // and the test runner do not touch the folder or the report that the parent still needs.
        _exit(status);
    }
    int status = -1;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // A child killed by a signal has no exit status, so this comes before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: the write succeeded, 2: wrong text or changed mark cleared";
    EXPECT_EQ(std::string(600, 'o'), ZorvanTest::readFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"fords.qvm"}, folderEntries(temp.path()));
}
