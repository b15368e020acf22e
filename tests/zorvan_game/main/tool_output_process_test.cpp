// Command-line tools of the game program as their users meet them: real
// processes whose reports a python3 script checks against tools of their
// own (glxinfo, z3m2xml) and against what is left on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "build_paths.h"
#include "temp_dir.h"

namespace {

std::string quoted(const std::string &text) { return "'" + text + "'"; }

}  // namespace

TEST(ToolOutputProcess, OpenGlReportModelTextureNamesAndArchivesWithoutATool) {
    const std::string here = ZorvanTest::testSourceDir() + "/zorvan_game/main/";
    const char *display = std::getenv("DISPLAY");
    const bool withDisplay = display != nullptr && display[0] != '\0';
    const std::string command = "python3 " + quoted(here + "tool_output_check.py") + " " + quoted(TALVOR_PROGRAM) +
                                " " + quoted(ZorvanTest::z3m2xmlPath()) + " " + quoted(ZorvanTest::sourceRootDir()) +
                                (withDisplay ? " --display" : "");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
