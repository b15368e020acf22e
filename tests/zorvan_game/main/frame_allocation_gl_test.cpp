// The program's own allocations of a drawn frame in the game's window (under
// Xvfb), counted with an operator new of this program's own: once the top
// menu, the other menu screens, the lobbies or a paused match of the shipped
// scenario First Watch have settled, their frames allocate nothing, nor do
// the match's once-a-second clock line and script timer call. What the
// frames keep instead of looking up again (the clock line of the match)
// follows a change of the settings at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/scenario_game_settings.h"
#include "allocation_count/allocation_count.h"
#include "child_process.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "graphics/renderer.h"
#include "lua/lua_script.h"
#include "main/platform_services/game_server_registration.h"
#include "main/program/startup_state.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "network/network_manager.h"
#include "private_network.h"
#include "program_window_start.h"
#include "world/scenario.h"
#include "world/world.h"

using namespace Zorvan::Game;
using ZorvanTest::AllocationCount;

namespace {

class FrameAllocations : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!start.beginSettings(1000, 750)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        config.setBool("MouseMoveScrollsWorld", false, true);
        config.setBool("EnableFTPServer", false, true);
        config.setBool("AutoTest", false, true);
        start.open();
    }
    static void TearDownTestSuite() { start.close(); }

    void SetUp() override {
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        registerGameServerInterface();
    }
    void TearDown() override {
        if (start.program != nullptr) start.program->setState(new StartupState(start.program), true);
        NetworkManager::getInstance().end();
    }

    // Frames as the main loop draws them, until the screen's fades and
    // first-frame work are done.
    static void settle() {
        for (int frame = 0; frame < 120; ++frame) {
            GraphicComponent::update();
            start.program->loop();
        }
    }
    // The allocations of frames drawn by the state, and of passes of the loop.
    static size_t allocationsOfFrames(int frames, bool wholePasses) {
        AllocationCount count;
        for (int frame = 0; frame < frames; ++frame) {
            if (wholePasses) {
                start.program->loop();
            } else {
                start.program->getState()->render();
            }
        }
        return count.getCount();
    }

    // Events seconds apart (the clock's minute, a timed announcement) are
    // not the steady state: the window is measured again, up to five times,
    // until one has no allocation. When none is quiet, one more is traced,
    // so that the log says where they are made.
    template <typename Window>
    static size_t allocationsOfQuietWindow(Window window) {
        size_t allocations = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            allocations = window();
            if (allocations == 0) return 0;
        }
        AllocationCount::setTracing(true);
        window();
        AllocationCount::setTracing(false);
        return allocations;
    }

    static size_t allocationsOfSettledFrames(bool wholePasses) {
        return allocationsOfQuietWindow([wholePasses] { return allocationsOfFrames(30, wholePasses); });
    }

    static ZorvanTest::ProgramWindowStart start;
};

ZorvanTest::ProgramWindowStart FrameAllocations::start;

TEST_F(FrameAllocations, TopMenuFramesAndPassesAllocateNothing) {
    start.program->setState(new MainMenu(start.program));
    settle();
    // The rain's particle pool grows to its working size by doublings, with
    // the frames that fast drawing leaves between updates.
    EXPECT_EQ(0u, allocationsOfSettledFrames(false));
    EXPECT_EQ(0u, allocationsOfSettledFrames(true));
}

TEST_F(FrameAllocations, EveryMenuScreensFramesAndPassesAllocateNothing) {
    // The lobby hosts and the join screen searches on the network.
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    for (const char *screen :
         {"new-game", "load-game", "scenario", "join-game", "internet-games", "mods", "options", "about"}) {
        SCOPED_TRACE(screen);
        auto *menu = new MainMenu(start.program);
        start.program->setState(menu);
        menu->setState(makeMenuScreen(screen, start.program, menu));
        settle();
        EXPECT_EQ(0u, allocationsOfSettledFrames(false));
        EXPECT_EQ(0u, allocationsOfSettledFrames(true));
    }
}

// The host's name is in three scripts: the fonts draw its Chinese characters
// from a fallback font, chosen once, not again each frame.
TEST_F(FrameAllocations, HostLobbyFramesAllocateNothing) {
    // The lobby hosts and the join screen searches on the network.
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    Config &config = Config::getInstance();
    const std::string playerName = config.getString("NetPlayerName", "");
    config.setString("NetPlayerName", "J\xC3\xBCrgen \xD0\x96\xD1\x83\xD0\xBA \xE4\xB8\xAD\xE6\x96\x87", true);
    auto *menu = new MainMenu(start.program);
    start.program->setState(menu);
    menu->setState(new MenuStateCustomGame(start.program, menu, false));
    settle();
    EXPECT_EQ(0u, allocationsOfSettledFrames(false));
    config.setString("NetPlayerName", playerName, true);
}

TEST_F(FrameAllocations, PausedMatchFramesAllocateNothingAndTheClockFollowsItsSettings) {
    Shared::Platform::setMainThreadId();
    NetworkManager::getInstance().init(nrServer, false);
    start.program->setState(new Game(start.program, ZorvanTest::settingsOfScenario("first_watch"), false), true);
    auto *game = dynamic_cast<Game *>(start.program->getState());
    ASSERT_NE(nullptr, game);
    settle();
    game->setPaused(true, true);
    settle();
    // The clock line is rightly built again when the local minute turns: a
    // window that met that turn is measured again.
    EXPECT_EQ(0u, allocationsOfSettledFrames(false));
    EXPECT_EQ(0u, allocationsOfSettledFrames(true));

    Config &config = Config::getInstance();
    Renderer &renderer = Renderer::getInstance();
    const int frame = game->getWorld()->getFrameCount();
    EXPECT_EQ(std::string::npos, renderer.cachedClockLine(frame).find("Frame: "));
    config.setBool("InGameFrameCounter", true, true);
    EXPECT_NE(std::string::npos, renderer.cachedClockLine(frame).find("Frame: "));
    EXPECT_EQ(renderer.clockLineText(frame), renderer.cachedClockLine(frame));
    config.setBool("InGameFrameCounter", false, true);
    EXPECT_EQ(std::string::npos, renderer.cachedClockLine(frame).find("Frame: "));
}

// What a running match does once a second: the clock line of the new
// second, every part shown, and a call of the scripts' timer handler, whose
// name is longer than a text holds in place.
TEST_F(FrameAllocations, ANewSecondsClockLineAndTimerCallAllocateNothing) {
    Config &config = Config::getInstance();
    config.setBool("InGameFrameCounter", true, true);
    Renderer &renderer = Renderer::getInstance();
    const int framesPerSecond = 40;
    const std::string firstLine = renderer.cachedClockLine(0);
    size_t allocations = 0;
    {
        AllocationCount count;
        for (int second = 1; second <= 30; ++second) renderer.cachedClockLine(second * framesPerSecond);
        allocations = count.getCount();
    }
    EXPECT_EQ(0u, allocations);
    const int lastFrame = 30 * framesPerSecond;
    EXPECT_NE(firstLine, renderer.cachedClockLine(lastFrame));
    EXPECT_EQ(renderer.clockLineText(lastFrame), renderer.cachedClockLine(lastFrame));
    config.setBool("InGameFrameCounter", false, true);

    Shared::Lua::LuaScript script;
    script.loadCode("calls = 0 function timerTriggerEvent() calls = calls + 1 end", "timers");
    const std::string handler = "timerTriggerEvent";
    script.beginCall(handler);
    script.endCall();
    {
        AllocationCount count;
        for (int call = 0; call < 10; ++call) {
            script.beginCall(handler);
            script.endCall();
        }
        allocations = count.getCount();
    }
    EXPECT_EQ(0u, allocations);
}

}  // namespace

// A lobby that nothing changes: its update (40 a second) copies its settings
// from the controls, writes the slots' status texts and steps the server's
// slots, reusing what it kept. The timed announcement to the master server
// and hand-over of the settings (seconds apart) are events, not the steady
// state. The player's id, a computer player's name and the host's version
// are the texts it writes.
TEST_F(FrameAllocations, LobbyUpdatesWithoutChangeAllocateNothing) {
    // The lobby hosts and the join screen searches on the network.
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    Config &config = Config::getInstance();
    config.setString("PlayerId", "3f2b8c1e-9d4a-4e7b-a6c5-1d2e3f4a5b6c", true);
    // Ports of the test's own: the network lobby must not meet another
    // test's players, nor take another test's port.
    config.setInt("PortServer", ZorvanTest::freeLoopbackPort(), true);
    config.setInt("ServerAdminPort", ZorvanTest::freeLoopbackPort(), true);
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network lobby" : "local lobby");
        auto *menu = new MainMenu(start.program);
        start.program->setState(menu);
        auto *lobby = new MenuStateCustomGame(start.program, menu, network);
        menu->setState(lobby);
        settle();
        const auto allocationsOfUpdates = [lobby]() {
            AllocationCount count;
            for (int pass = 0; pass < 30; ++pass) lobby->update();
            return count.getCount();
        };
        for (int pass = 0; pass < 10; ++pass) lobby->update();
        EXPECT_EQ(0u, allocationsOfQuietWindow(allocationsOfUpdates)) << "in each of five windows of 30 updates";
        EXPECT_EQ(0u, allocationsOfSettledFrames(false));
        start.program->setState(new StartupState(start.program), true);
        NetworkManager::getInstance().end();
        registerGameServerInterface();
    }
}
