/*
 * Drives the program's main loop one pass at a time on a hand-moved clock, so that tests can state
 * exact numbers of updates, camera steps, ticks and renders. The fixture's program counts its
 * service steps, and its state counts the calls the loop makes on it. Further tests follow failed
 * loads, message boxes, frame caps and window events without a program. The last one runs the loop
 * on real time against a player in a child process. Clock, headless flag, config and main-program
 * pointer are process-wide, so tests that change them depend on setup and restoration order.
 */
#include "main/program/program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../global/test_game_config.h"
#include "child_process.h"
#include "facilities/game_util.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "temp_dir.h"
#include "main/exception_handler.h"
#include "main/main_window.h"
#include "main/program/program_state.h"
#include "platform/sdl/thread.h"
#include "main/program/startup_state.h"
#include "platform/common/chrono.h"
#include "util/headless_mode.h"
#include "main/intro.h"
#include "facilities/game_paths.h"
#include "../../graphics/renderer_fixture.h"
#include "global/config.h"
#include "util/talvor_runtime_error.h"
#include "private_network.h"

using namespace Zorvan::Game;
using Shared::PlatformCommon::Chrono;

namespace {

// Milliseconds as the loop sees them. Time stands still unless a test adds to this, and SetUp puts
// it back to 100000.
uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

// A program whose per-step services are counted instead of run.
class CountingProgram : public Program {
public:
    // Advances together with the state's updates: 2000 ms give 80 of each.
    int serviceSteps = 0;
    void pass() { loopWorker(); }

protected:
    void updateServices() override { ++serviceSteps; }
};

// A state that counts what the loop asks of it and may be told to fail or to
// switch away from inside an update.
class CountingState : public ProgramState {
public:
    // The counter behind liveCount must outlive the state, since the destructor writes to it. A
    // count back at 0 proves that the program deleted the state.
    CountingState(Program *program, int *liveCount = nullptr) : ProgramState(program), liveCount(liveCount) {
        if (liveCount) ++*liveCount;
    }
    ~CountingState() override {
        if (liveCount) --*liveCount;
    }
    void render() override {
        ++renders;
        noteActivity();
    }
    void update() override {
        ++updates;
        noteActivity();
        if (switchToOnUpdate != nullptr) {
            // The pointer is cleared first so that the switch happens once. Passing false keeps
            // this object alive, which matters because its own update is still running when the
            // program changes states.
            ProgramState *next = switchToOnUpdate;
            switchToOnUpdate = nullptr;
            program->setState(next, false);
        }
    }
    void updateCamera() override {
        ++cameraSteps;
        noteActivity();
    }
    void tick() override { ++ticks; }
    void load() override {
        if (failLoad) throw Shared::Platform::talvor_runtime_error("broken map", true);
    }
    bool isQuitRequested() override { return quitRequested; }

    int renders = 0, updates = 0, cameraSteps = 0, ticks = 0;
    bool failLoad = false;
    bool quitRequested = false;
    ProgramState *switchToOnUpdate = nullptr;
    int *liveCount;
    // Counts renders, updates and camera steps where the test can still read
    // them after the state is gone.
    int *activity = nullptr;

private:
    // Ticks are not noted here, so an activity of 0 says nothing about tick().
    void noteActivity() {
        if (activity) ++*activity;
    }

public:
};

class ProgramLoopTest : public testing::Test {
protected:
    void SetUp() override {
        // A quitting match hands over to the battle-end screen, which lays
        // out its button on the virtual screen.
        ZorvanTest::testGameConfig().setInt("ScreenWidth", 1024, true);
        ZorvanTest::testGameConfig().setInt("ScreenHeight", 768, true);
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            ZorvanTest::testGameConfig().setString(key, "80", true);
        }
        Shared::Util::headlessMode = true;
        fakeNow = 100000;
        // The source is swapped before the program is built, so that any time read during
        // construction already comes from fakeNow and not from the real clock.
        previousSource = Chrono::replaceTickSource(fakeClock);
        program = std::make_unique<CountingProgram>();
        state = new CountingState(program.get());
        // From here the program owns the state. The fixture's pointer is only borrowed and dangles
        // once a test lets the program delete it.
        program->setState(state);
    }
    void TearDown() override {
        // The program goes first, while the fake clock and headless mode are still in force for
        // its destructors.
        program.reset();
        Chrono::replaceTickSource(previousSource);
        Shared::Util::headlessMode = false;
    }
    // Advances the fake clock in steps of stepMillis, one pass after each.
    void runFor(uint32_t millis, uint32_t stepMillis) {
        // The number of passes is millis / stepMillis rounded up: 2000 by 5 makes 400 passes. A
        // stepMillis of 0 would never end.
        for (uint32_t elapsed = 0; elapsed < millis; elapsed += stepMillis) {
            fakeNow += stepMillis;
            program->pass();
        }
    }

    Chrono::TickSource previousSource = nullptr;
    std::unique_ptr<CountingProgram> program;
    CountingState *state = nullptr;
};

SDL_KeyboardEvent keyEvent(SDL_Keycode key, uint16_t modifiers = 0) {
    SDL_KeyboardEvent event{};
    event.keysym.sym = key;
    event.keysym.mod = modifiers;
    return event;
}

}  // namespace

TEST_F(ProgramLoopTest, PacesFortyUpdatesAndOneHundredCameraStepsASecond) {
    // 2000 ms hold 80 updates of 25 ms, 200 camera steps of 10 ms and 2 ticks of 1000 ms, while
    // rendering is not paced and happens once in each of the 400 passes.
    runFor(2000, 5);
    EXPECT_EQ(state->updates, 80);
    EXPECT_EQ(state->cameraSteps, 200);
    EXPECT_EQ(state->ticks, 2);
    EXPECT_EQ(state->renders, 400);
    EXPECT_EQ(program->serviceSteps, 80);
}

TEST_F(ProgramLoopTest, CatchesUpAStallTenStepsAPassWithoutSkippingTime) {
    fakeNow += 2000;  // 80 updates are due at once
    std::vector<int> updatesPerPass;
    // The clock does not move in this loop, so the passes only work off the debt: eight passes of
    // 10 make 80, and the ninth has nothing left to do.
    for (int pass = 0; pass < 9; ++pass) {
        const int before = state->updates;
        program->pass();
        updatesPerPass.push_back(state->updates - before);
    }
    EXPECT_EQ(updatesPerPass, (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10, 0}));
    // Level again: one more interval gives exactly one more update.
    fakeNow += 25;
    program->pass();
    EXPECT_EQ(state->updates, 81);
}

TEST_F(ProgramLoopTest, AStateThatSwitchesInsideItsUpdateEndsThePass) {
    CountingState *next = new CountingState(program.get());
    state->switchToOnUpdate = next;
    // One second owes 40 updates and a tick, but the first update switches states and the rest of
    // the pass is dropped, including the service step that would go with that update.
    fakeNow += 1000;
    program->pass();
    EXPECT_EQ(state->updates, 1);
    EXPECT_EQ(program->serviceSteps, 0);
    EXPECT_EQ(state->ticks, 0);
    EXPECT_EQ(program->getState(), next);
    delete state;  // kept by the switch
}

TEST_F(ProgramLoopTest, AQuitRequestReplacesThePass) {
    int activity = 0;
    state->activity = &activity;
    state->quitRequested = true;
    fakeNow += 1000;
    // After this pass the fixture's pointer is dangling, which is why the result is read from the
    // local counter.
    program->pass();
    // The quitting state is replaced (and deleted) before it renders or updates.
    EXPECT_EQ(activity, 0);
}

TEST_F(ProgramLoopTest, RefusesANullStateAndKeepsTheCurrentOne) {
    EXPECT_THROW(program->setState(nullptr), Shared::Platform::talvor_runtime_error);
    EXPECT_EQ(program->getState(), state);
    // A pass after the refusal shows that the old state was neither deleted nor left half
    // replaced.
    fakeNow += 100;
    program->pass();
    EXPECT_EQ(state->renders, 1);
}

TEST_F(ProgramLoopTest, HeadlessAFailedLoadIsPrintedAndTheServerStartsOver) {
    int live = 0;
    CountingState *failing = new CountingState(program.get(), &live);
    failing->failLoad = true;
    testing::internal::CaptureStdout();
    // Headless, the whole failure is dealt with inside setState: the message goes to stdout, the
    // failing state is deleted and a StartupState takes its place. The capture therefore has to
    // enclose this call.
    program->setState(failing, true);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Message:\n"), std::string::npos);
    EXPECT_NE(printed.find("broken map"), std::string::npos);
    EXPECT_FALSE(program->isStateFailed());
    EXPECT_EQ(live, 0);
    EXPECT_NE(dynamic_cast<StartupState *>(program->getState()), nullptr);
}

TEST_F(ProgramLoopTest, WithAWindowAFailedStateWaitsBehindTheBox) {
    Shared::Util::headlessMode = false;
    int live = 0;
    CountingState *failing = new CountingState(program.get(), &live);
    failing->failLoad = true;
    // The false keeps the fixture's state alive, which gives the closing box a state to return to.
    program->setState(failing, false);
    EXPECT_TRUE(program->isMessageBoxShowing());
    EXPECT_NE(program->getMessageBox().getText().find("broken map"), std::string::npos);
    EXPECT_TRUE(failing->isErrorDisplayed());
    EXPECT_EQ(program->getState(), failing);

    // 3000 ms would owe 120 updates and 3 ticks; none of them may reach the failed state while the
    // box is up.
    fakeNow += 3000;
    program->pass();
    EXPECT_EQ(failing->updates + failing->ticks + failing->cameraSteps + failing->renders, 0);

    // Alt+Return leaves the box; Escape closes it and goes back to the kept state.
    program->keyDown(keyEvent(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(program->isMessageBoxShowing());
    program->keyDown(keyEvent(SDLK_ESCAPE));
    EXPECT_FALSE(program->isMessageBoxShowing());
    EXPECT_EQ(program->getState(), state);
    // Closing the box also deleted the failed state.
    EXPECT_EQ(live, 0);
}

TEST_F(ProgramLoopTest, ADeletedPreviousStateIsReplacedByTheFirstState) {
    // The first state is the intro, which plays its music and reads the
    // shipped menu description file.
    Config &config = ZorvanTest::testGameConfig();
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) config.setInt(key, 0, true);
    config.setInt("ScreenWidth", 1024, true);
    config.setInt("ScreenHeight", 768, true);
    setenv(gameDataEnvironmentVariable, ZorvanTest::shippedRoot().c_str(), 1);
    // A destructor clears the variable on every way out of the test, an exception included, so
    // that later tests in the process do not inherit the data path.
    struct DataPathReset {
        ~DataPathReset() { unsetenv(gameDataEnvironmentVariable); }
    } dataPathReset;
    Shared::Util::headlessMode = false;
    CountingState *failing = new CountingState(program.get());
    failing->failLoad = true;
    // With true the previous state is deleted, so closing the box finds nothing to go back to and
    // the intro is made instead.
    program->setState(failing, true);
    EXPECT_TRUE(program->textInput("x") == false);
    program->keyDown(keyEvent(SDLK_RETURN));
    EXPECT_NE(dynamic_cast<Intro *>(program->getState()), nullptr);
}

TEST(ProgramStateFrameCap, SleepsOnlyAboveTheCap) {
    Shared::Util::headlessMode = false;
    struct Case {
        int framesLastSecond;
        bool withinCap;
    };
    for (const Case &c : {Case{500, true}, Case{501, false}, Case{0, true}}) {
        // Counting frames needs no program, so a null one will do.
        StartupState state(nullptr);
        for (int i = 0; i < c.framesLastSecond; ++i) state.countFrame();
        // The tick closes the second: the frames counted up to here become the last second's
        // figure, which the cap is checked against. 500 still passes, 501 does not.
        state.tick();
        EXPECT_EQ(state.checkFrameCap(false), c.withinCap) << c.framesLastSecond;
    }
    Shared::Util::headlessMode = true;
    StartupState headless(nullptr);
    // The headless cap is lower: 251 frames are already too many, though a windowed run may draw
    // 500.
    for (int i = 0; i < 251; ++i) headless.countFrame();
    headless.tick();
    EXPECT_FALSE(headless.checkFrameCap(false));
    Shared::Util::headlessMode = false;
}

TEST(ProgramStateFrameCap, PointerPhaseWrapsAtOneHundred) {
    StartupState state(nullptr);
    // The phase stays within 0 to 99: 99 updates reach 99, and the hundredth returns it to 0.
    for (int i = 0; i < 99; ++i) state.update();
    EXPECT_EQ(state.getMouse2dAnim(), 99);
    state.update();
    EXPECT_EQ(state.getMouse2dAnim(), 0);
}

TEST_F(ProgramLoopTest, AMessageFromAnotherThreadWaitsForTheMainThread) {
    // Registers this thread as the main one, so that the worker's call counts as coming from
    // elsewhere.
    Shared::Platform::setMainThreadId();
    gameInitialized = true;
    mainProgram = program.get();
    int answer = -1;
    std::thread worker([&answer] { answer = ExceptionHandler::DisplayMessage("lost connection", false); });
    // The join comes before the delivery, so DisplayMessage must return without waiting for the
    // main thread; otherwise the test would hang here. The answer is then 0.
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(program->isMessageBoxShowing());
    ExceptionHandler::deliverQueuedMessages();
    EXPECT_TRUE(program->isMessageBoxShowing());
    EXPECT_EQ(program->getMessageBox().getText(), "lost connection");
    // The global pointer is only borrowed and must be cleared before TearDown deletes the program.
    mainProgram = nullptr;
    gameInitialized = false;
}

TEST(MainWindowEvents, AnEventWithoutAProgramNamesItsHandler) {
    MainWindow window(nullptr);
    SDL_KeyboardEvent key{};
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[&] { window.eventKeyDown(key); }, "In [MainWindow::eventKeyDown] ERROR, program == NULL!"},
        {[&] { window.eventKeyUp(key); }, "In [MainWindow::eventKeyUp] ERROR, program == NULL!"},
        {[&] { window.eventMouseDown(1, 1, Shared::Platform::mbLeft); },
         "In [MainWindow::eventMouseDown] ERROR, program == NULL!"},
        {[&] { window.eventMouseDoubleClick(1, 1, Shared::Platform::mbRight); },
         "In [MainWindow::eventMouseDoubleClick] ERROR, program == NULL!"},
        {[&] { window.eventResize(); }, "In [MainWindow::eventResize] ERROR, program == NULL!"},
    };
    for (const auto &c : cases) {
        try {
            c.first();
            // Reached only when a handler returns without throwing. The failure is not fatal, so
            // the remaining handlers are still tried.
            ADD_FAILURE() << c.second;
        } catch (const Shared::Platform::talvor_runtime_error &error) {
            // Searching backwards from position 0 can match only at the start, so the error may
            // carry more text after the expected words.
            EXPECT_EQ(std::string(error.what()).rfind(c.second, 0), 0u) << error.what();
        }
    }
}

TEST(MainWindowEvents, TheErrorPathDeletingTheProgramLeavesTheWindowWithoutIt) {
    ZorvanTest::testGameConfig();
    Program *program = new Program();
    MainWindow window(program);
    EXPECT_EQ(window.getProgram(), program);
    EXPECT_EQ(program->getWindow(), &window);
    // The program's destructor clears the window's pointer. Without that, the window, which lives
    // until the end of the scope, would be left with a dangling one.
    delete program;
    EXPECT_EQ(window.getProgram(), nullptr);
}

// A program as the main body runs it: its per-step services are its own.
class ServingProgram : public Program {
public:
    void pass() { loopWorker(); }
};

// The main loop serves the role's network interface whatever state runs: a
// host whose program shows a screen of no match (here one that knows nothing
// of the network) still greets a player joining on 127.0.0.1, which only the
// interface's update does.
TEST(ProgramNetworkService, AHostGreetsAJoiningPlayerWhileTheProgramRunsAScreenOfNoMatch) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    Config &config = ZorvanTest::testGameConfig();
    const int port = ZorvanTest::freeLoopbackPort();
    config.setString("PortServer", std::to_string(port), true);
    config.setString("ServerAdminPort", std::to_string(ZorvanTest::freeLoopbackPort()), true);
    config.setBool("EnableFTPServer", false, true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        config.setString(key, "80", true);
    }
    Shared::Util::headlessMode = true;
    // The factory has to be in place before init, which sets up the server role.
    NetworkManager::setServerInterfaceFactory([](bool publish) { return new ServerInterface(publish); });
    NetworkManager &network = NetworkManager::getInstance();
    network.init(nrServer, false);
    ServerInterface *server = network.getServerInterface(true);
    // Opens the slot the joiner will take, the same index that isClientConnected is asked about
    // below.
    server->addSlot(1);
    {
        // This inner scope destroys the program and the child process before the network is ended.
        ServingProgram program;
        CountingState *screen = new CountingState(&program);
        program.setState(screen);
        ZorvanTest::ChildProcess player({"/usr/bin/python3",
                                         ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py",
                                         "127.0.0.1", std::to_string(port), "--version", getNetworkVersionString(),
                                         "--uuid", "joiner", "--life", "30"},
                                        true);
        // No fake clock is installed here, so the loop runs on real time and the wait needs a
        // limit of its own, 20 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!server->isClientConnected(1) && std::chrono::steady_clock::now() < deadline) {
            program.pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(server->isClientConnected(1)) << player.transcript();
        std::string rest;
        // The server's view of the connection is not enough: the player's own output must also
        // report the greeting. No passes run during this wait.
        EXPECT_TRUE(player.waitForLine("greeted ", rest, 8000)) << player.transcript();
        // Shows that the screen kept being updated while the network was served.
        EXPECT_GT(screen->updates, 0);
        player.terminate();
    }
    network.end();
    NetworkManager::setServerInterfaceFactory(nullptr);
    Shared::Util::headlessMode = false;
}
