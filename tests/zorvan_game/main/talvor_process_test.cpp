// The game program as its users meet it: real processes of the built program
// (and of its test build with fault injection), driven by a python3 script
// that checks their output and exit codes. Each test runs one group of the
// script's cases, so that ctest runs the groups side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "build_paths.h"
#include "private_network.h"
#include "temp_dir.h"

namespace {

std::string quoted(const std::string &text) { return "'" + text + "'"; }

bool displayAvailable() {
    const char *display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// Runs the script's cases of that group; the script prints each check it made.
void runCheckGroup(const std::string &group) {
    const std::string here = ZorvanTest::testSourceDir() + "/zorvan_game/main/";
    const std::string command = "python3 " + quoted(here + "talvor_process_check.py") + " " + quoted(group) + " " +
                                quoted(TALVOR_PROGRAM) + " " + quoted(TALVOR_TEST_BUILD) + " " +
                                quoted(ZorvanTest::sourceRootDir()) + " " + quoted(here + "help_text.golden") +
                                (displayAvailable() ? " --display" : "");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

#define ZORVAN_SKIP_WITHOUT_DISPLAY()                          \
    do {                                                       \
        if (!displayAvailable()) {                             \
            GTEST_SKIP() << "needs an X display (xvfb-run)";   \
        }                                                      \
    } while (0)

TEST(TalvorProcess, OptionsAndExitCodes) { runCheckGroup("options"); }

TEST(TalvorProcess, HeadlessServerConsole) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    runCheckGroup("headless-console");
}

TEST(TalvorProcess, StartModesWithoutAWindow) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    runCheckGroup("start-modes");
}

TEST(TalvorProcess, StartModesInAWindowAndRefusedSavedGames) {
    ZORVAN_SKIP_WITHOUT_DISPLAY();
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    runCheckGroup("window-start-modes");
}

TEST(TalvorProcess, SettingsWithoutAWindowKey) {
    ZORVAN_SKIP_WITHOUT_DISPLAY();
    runCheckGroup("settings-without-a-window-key");
}

TEST(TalvorProcess, CrashReports) { runCheckGroup("crash-reports"); }

TEST(TalvorProcess, WindowFromTheCheckoutAndWithThePathOptions) {
    ZORVAN_SKIP_WITHOUT_DISPLAY();
    runCheckGroup("window");
}

TEST(TalvorProcess, AutomaticTest) {
    ZORVAN_SKIP_WITHOUT_DISPLAY();
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    runCheckGroup("automatic-test");
}

TEST(TalvorProcess, FirstMenuFrameReport) {
    ZORVAN_SKIP_WITHOUT_DISPLAY();
    runCheckGroup("first-menu-frame");
}

TEST(TalvorProcess, BrokenOrUnreadableUserLanguageStillReachesTheTopMenu) {
    ZORVAN_SKIP_WITHOUT_DISPLAY();
    runCheckGroup("broken-user-language");
}

TEST(TalvorProcess, ScenarioMatchInAWindow) {
    ZORVAN_SKIP_WITHOUT_DISPLAY();
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    runCheckGroup("scenario-match");
}
