// The report a start script waits for: the whole file or none, never a part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "global/start_moment_report.h"
#include "temp_dir.h"

using Zorvan::Game::StartMomentReport;

namespace {

std::string contentOf(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(StartMomentReport, WritesTheMillisecondsWholeAndLeavesNoPartBehind) {
    ZorvanTest::TempDir folder;
    const std::string file = folder.file("ready");
    folder.write("ready", "an older report\n");
    ASSERT_TRUE(StartMomentReport::writeReport(file, 1234));
    EXPECT_EQ("1234\n", contentOf(file)) << "replaces what an earlier run left";
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));

    // A folder that does not exist: no report, nothing made, and the game
    // goes on.
    const std::string missing = folder.file("no_such_folder/ready");
    EXPECT_FALSE(StartMomentReport::writeReport(missing, 5));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(missing + ".part"));
    // A folder in the file's place: the part is written but cannot be renamed
    // over it, and is taken away again.
    std::filesystem::create_directory(folder.file("taken"));
    EXPECT_FALSE(StartMomentReport::writeReport(folder.file("taken"), 5));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("taken.part")));
}
