// The committed content is what scripts/make-demo-content makes: one fresh run
// into a temporary folder gives the same files and bytes; every model of it
// survives the converters' round trip unchanged; the maps pass an independent
// reader; the unit and building pictures tell apart at their drawn size; the
// whole stays small enough to ship.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "../shared_lib/graphics/program_run.h"
#include "build_paths.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ZorvanTest::readFileBytes;
using ZorvanTest::runProgram;

const std::string sourceRoot = std::string(ZorvanTest::sourceRootDir()) + "/";
// What the script owns below the data root.
const char *const ownedPaths[] = {"techs/emberfield",        "tilesets/fenland",
                                  "scenarios/first_watch",   "maps/twin_fords.qvm",
                                  "maps/four_meres.qvm",     "maps/eight_hollows.qvm",
                                  "data/defaultGameSetup.qvg", "data/defaultNetworkGameSetup.qvg",
                                  "data/core/menu/main_model", "data/core/menu/about_models",
                                  "tutorials/first_steps",     "data/lang/hint"};

// Relative path -> bytes of every file below root/owned.
std::map<std::string, std::string> filesBelow(const std::string &root) {
    std::map<std::string, std::string> files;
    for (const char *owned : ownedPaths) {
        const fs::path start = fs::path(root) / owned;
        if (fs::is_regular_file(start)) {
            files[owned] = readFileBytes(start.string());
            continue;
        }
        if (!fs::is_directory(start)) {
            continue;
        }
        for (const auto &entry : fs::recursive_directory_iterator(start)) {
            if (entry.is_regular_file()) {
                files[fs::relative(entry.path(), root).string()] = readFileBytes(entry.path().string());
            }
        }
    }
    return files;
}

// The generator runs in the test itself: ctest starts every test in a process
// of its own, and the run is the slow part.
TEST(DemoContentFreshness, CommittedFilesEqualAFreshRun) {
    ZorvanTest::TempDir fresh;
    ASSERT_EQ(0, runProgram({"python3", sourceRoot + "scripts/make-demo-content", "--out", fresh.path(),
                             "--xml2z3m", ZorvanTest::xml2z3mPath()})
                     .exitStatus)
        << "scripts/make-demo-content failed";
    const auto committed = filesBelow(sourceRoot);
    const auto made = filesBelow(fresh.path());
    ASSERT_FALSE(made.empty());
    for (const auto &file : made) {
        const auto found = committed.find(file.first);
        if (found == committed.end()) {
            ADD_FAILURE() << "not committed: " << file.first;
        } else if (found->second != file.second) {
            ADD_FAILURE() << "differs from a fresh run: " << file.first << " (run scripts/make-demo-content)";
        }
    }
    for (const auto &file : committed) {
        EXPECT_EQ(1u, made.count(file.first)) << "committed but no longer made: " << file.first;
    }
}

// The committed models were made by xml2z3m from the generator's XML (the
// freshness test holds them to a fresh run); back to XML and again to a model
// gives the same bytes.
TEST(DemoContentFiles, EveryModelSurvivesTheConvertersRoundTrip) {
    ZorvanTest::TempDir work;
    int models = 0;
    for (const auto &file : filesBelow(sourceRoot)) {
        if (fs::path(file.first).extension() != ".z3m") {
            continue;
        }
        SCOPED_TRACE(file.first);
        ++models;
        ASSERT_EQ(0, runProgram({ZorvanTest::z3m2xmlPath(), sourceRoot + file.first, work.file("back.xml")}).exitStatus);
        ASSERT_EQ(0, runProgram({ZorvanTest::xml2z3mPath(), work.file("back.xml"), work.file("again.z3m")}).exitStatus);
        EXPECT_TRUE(file.second == readFileBytes(work.file("again.z3m"))) << "the round trip changed the model";
    }
    EXPECT_GT(models, 80);
}

TEST(DemoContentFiles, MapsPassAnIndependentReader) {
    const auto result = runProgram({"python3", sourceRoot + "tests/data/check_maps.py", sourceRoot + "maps"});
    EXPECT_EQ(0, result.exitStatus) << result.output;
    EXPECT_EQ("eight_hollows: ok\nfour_meres: ok\ntwin_fords: ok\n", result.output);
}

// At the size the panel draws them on the smallest window, every unit's and
// building's picture, and every picture of a command that makes one, differs
// from the others of its faction by more than a bound of mean colour.
TEST(DemoContentFiles, EveryUnitAndBuildingPictureTellsApartAtItsDrawnSize) {
    const auto result =
        runProgram({"python3", sourceRoot + "tests/data/check_icons.py", sourceRoot + "techs/emberfield"});
    EXPECT_EQ(0, result.exitStatus) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("highguard, units and buildings: closest")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("marshfolk, commands that make one: closest")) << result.output;
}

TEST(DemoContentFiles, TheWholeContentStaysUnderTwentyMegabytes) {
    uintmax_t total = 0;
    for (const auto &file : filesBelow(sourceRoot)) {
        total += file.second.size();
    }
    EXPECT_GT(total, 1000000u);
    EXPECT_LT(total, 20u * 1024u * 1024u);
}

}  // namespace
