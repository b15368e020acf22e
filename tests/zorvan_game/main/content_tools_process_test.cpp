// The content tools of the command line as their users meet them: real
// processes of the built game program on fixture trees that a python3 script
// makes, checking the reports, exit codes and what is left on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "build_paths.h"
#include "temp_dir.h"

namespace {

std::string quoted(const std::string &text) { return "'" + text + "'"; }

}  // namespace

TEST(ContentToolsProcess, ChecksumsValidationPurgeAndMerge) {
    const std::string here = ZorvanTest::testSourceDir() + "/zorvan_game/main/";
    const char *display = std::getenv("DISPLAY");
    const bool withDisplay = display != nullptr && display[0] != '\0';
    const std::string command = "python3 " + quoted(here + "content_tools_check.py") + " " + quoted(TALVOR_PROGRAM) +
                                " " + quoted(ZorvanTest::z3m2xmlPath()) + " " + quoted(ZorvanTest::sourceRootDir()) + " " + quoted(here + "content_tools") +
                                (withDisplay ? " --display" : "");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
