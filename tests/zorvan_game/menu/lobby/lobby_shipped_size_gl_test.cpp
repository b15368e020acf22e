// The host's lobby at the shipped window size, 1024x768 (run under Xvfb), in
// each shipped language: the values of the computer players' rows, read
// from the drawn lobby, show whole. (The smallest window is read in
// lobbies_small_window_gl_test.cpp; a window per program.)
#include <gtest/gtest.h>

#include <string>

#include "../../main/program_window_start.h"
#include "lobby_screen_checks.h"
#include "global/config.h"
#include "main/main_window.h"

using namespace Zorvan::Game;

namespace {

class ShippedSizeLobby : public ZorvanTest::ProgramWindowTest<testing::TestWithParam<const char *>> {
protected:
    static constexpr int shippedW = 1024;
    static constexpr int shippedH = 768;
    static void SetUpTestSuite() { program = ZorvanTest::openLobbyProgram(start, shippedW, shippedH, [](Config &) {}); }
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ZorvanTest::takeFreeServerPorts();
        start.window->switchLanguage(GetParam());
    }
    void TearDown() override {
        if (program != nullptr) start.window->switchLanguage("english");
    }
};

}  // namespace

TEST_P(ShippedSizeLobby, EveryComputerSlotShowsItsResourceMultiplierAndItsControl) {
    ZorvanTest::expectComputerSlotsShowTheirValues(program, menu, shippedW, shippedH);
}

// Team switching on, computers accepting a switch at 100 percent: both
// lobbies show the label and the value whole.
TEST_P(ShippedSizeLobby, BothLobbiesShowTheComputersSwitchPercentWhole) {
    ZorvanTest::expectSwitchAcceptPercentReadsWhole(program, menu, shippedW, shippedH);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedSizeLobby, testing::Values("english", "deutsch"));
