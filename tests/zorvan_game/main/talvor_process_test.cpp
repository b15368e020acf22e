// The game program as its users meet it: real processes of the built program
// (and of its test build with fault injection), driven by a python3 script
// that checks their output and exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "build_paths.h"
#include "temp_dir.h"

namespace {

std::string quoted(const std::string &text) { return "'" + text + "'"; }

}  // namespace

TEST(TalvorProcess, OptionsExitCodesCrashReportsConsoleAndWindow) {
    const std::string here = ZorvanTest::testSourceDir() + "/zorvan_game/main/";
    const char *display = std::getenv("DISPLAY");
    const bool withDisplay = display != nullptr && display[0] != '\0';
    const std::string command = "python3 " + quoted(here + "talvor_process_check.py") + " " +
                                quoted(TALVOR_PROGRAM) + " " + quoted(TALVOR_TEST_BUILD) + " " +
                                quoted(ZorvanTest::sourceRootDir()) + " " + quoted(here + "help_text.golden") +
                                (withDisplay ? " --display" : "");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
