// The joining player's lobby in the game program (under Xvfb), joined with
// "--connect" to a host of the test's own that speaks the raw wire form
// (hostile_host.py): content names that climb out of the data folders are
// never opened, listed or summed. The program runs under strace, which sees
// every file system call of every thread.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_paths.h"
#include "child_process.h"
#include "facilities/game_util.h"
#include "temp_dir.h"

namespace {

bool onPath(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::vector<std::string> readLines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class HostileHostProcess : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        if (!onPath("strace")) GTEST_SKIP() << "strace is not installed: the file check needs it";
        std::filesystem::create_directories(home.file(".zorvan"));
        std::filesystem::create_directories(home.file("user"));
        std::filesystem::create_directories(home.file("logs"));
        // What "../../x" names from the user data root's content folders.
        std::filesystem::create_directories(home.file("x/factions/a"));
        std::ofstream(home.file("x/factions/a/a.xml")) << "<faction/>\n";
        std::ofstream(home.file(".zorvan/zorvanuser.ini"))
            << "UserData_Root=" << home.file("user/") << "\nNetPlayerName=joiner\nEnableFTPXfer=false\n";
    }

    ZorvanTest::TempDir home;
};

// The host names map, tileset and tech tree "../../x" and a faction "a" in
// the folder x of the test: the lobby shows them missing and skips the slot
// past the rows, and nothing below x, nor "../x" under any folder, is
// touched.
TEST_F(HostileHostProcess, ClimbingContentNamesAreNeverOpenedOrSummed) {
    const int port = ZorvanTest::freeLoopbackPort();
    const std::string next = home.file("next");
    ZorvanTest::ChildProcess host({"python3", ZorvanTest::testSourceDir() + "/zorvan_game/menu/lobby/hostile_host.py",
                                   std::to_string(port), Zorvan::Game::getNetworkVersionString(), next},
                                  true);
    std::string rest;
    ASSERT_TRUE(host.waitForLine("listening", rest, 20000)) << host.transcript();

    const std::string source = ZorvanTest::sourceRootDir();
    const std::string trace = home.file("trace.txt");
    const int ports = ZorvanTest::freeLoopbackPortBlock(3);
    ZorvanTest::ChildProcess game({"strace", "-f", "-qq", "-e", "trace=%file", "-o", trace, "env",
                                   "HOME=" + home.path(), "ALSOFT_DRIVERS=null", TALVOR_PROGRAM,
                                   "--ini-path=" + source + "/data/", "--data-path=" + source + "/",
                                   "--log-path=" + home.file("logs/"), "--resolution=320x240",
                                   "--use-ports=" + std::to_string(ports) + "," + std::to_string(ports) + "," +
                                       std::to_string(ports + 2),
                                   "--connect=127.0.0.1:" + std::to_string(port)},
                                  true);
    ASSERT_TRUE(game.started());
    // The first settings were taken over (their bad slot skipped), and the
    // next ones with a faction count of 9 were refused (by the client
    // interface or by the lobby): the first went through the lobby's content
    // check in the update before.
    const bool skipped = game.waitForLine("Lobby: a faction of the host's settings was skipped", rest, 120000);
    std::ofstream(next) << "next\n";
    const bool refused = skipped && game.waitForLine("Lobby: the host's", rest, 60000);

    // strace's own record names the game's process first.
    const std::vector<std::string> before = readLines(trace);
    ASSERT_FALSE(before.empty());
    const pid_t program = static_cast<pid_t>(std::stol(before.front()));
    ASSERT_GT(program, 1);
    kill(program, SIGTERM);
    game.waitForExit(30000);
    game.terminate();
    host.terminate();
    ASSERT_TRUE(skipped) << game.transcript();
    ASSERT_TRUE(refused) << game.transcript();

    const std::string climbed = home.file("x");
    int checked = 0;
    for (const std::string &line : readLines(trace)) {
        ++checked;
        EXPECT_EQ(std::string::npos, line.find("/x/")) << line;
        EXPECT_EQ(std::string::npos, line.find(climbed)) << line;
        EXPECT_EQ(std::string::npos, line.find("../x")) << line;
    }
    EXPECT_GT(checked, 100) << "strace saw the program's file calls";
}

}  // namespace
