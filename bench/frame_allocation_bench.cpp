// The program's own allocations per drawn frame (operator new on the main
// thread; the GL driver's are not counted) in the game's window at 1000 x 750
// (run under a display, e.g. xvfb-run): the top menu and the other menu
// screens, the host's lobby and a paused match of the shipped scenario First
// Watch. After a few frames that settle each screen, every iteration draws
// one frame as the main loop does (the state's render) and then runs a whole
// pass of the loop (render, camera, updates and ticks when due): the mean
// count of each is reported. The steady state's aim is none. With
// ZORVAN_ALLOCATION_TRACE set, each counted allocation prints its call stack
// to stderr.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/zorvan_game/game/scenario_game_settings.h"
#include "allocation_count/allocation_count.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "global/config.h"
#include "main/platform_services/game_server_registration.h"
#include "main/program/program.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "child_process.h"
#include "menu_program.h"
#include "network/network_manager.h"
#include "platform/sdl/thread.h"

namespace {

using namespace Zorvan::Game;
using ZorvanTest::AllocationCount;

const int settlingFrames = 120;

ZorvanBench::MenuProgram &menuProgram() {
    static ZorvanBench::MenuProgram instance([](Config &config, const std::string &) {
        config.setBool("EnableFTPServer", false, true);
        config.setBool("MouseMoveScrollsWorld", false, true);
        config.setInt("PortServer", ZorvanTest::freeLoopbackPort(), true);
        config.setInt("ServerAdminPort", ZorvanTest::freeLoopbackPort(), true);
    });
    return instance;
}

void settle(Program *program) {
    for (int frame = 0; frame < settlingFrames; ++frame) {
        GraphicComponent::update();
        program->getState()->render();
        program->loop();
    }
}

void countFrames(benchmark::State &state, Program *program) {
    settle(program);
    double renders = 0.0;
    double passes = 0.0;
    int frames = 0;
    for (auto _ : state) {
        {
            AllocationCount count;
            program->getState()->render();
            renders += static_cast<double>(count.getCount());
        }
        {
            AllocationCount count;
            program->loop();
            passes += static_cast<double>(count.getCount());
        }
        ++frames;
    }
    state.counters["allocs_per_render"] = renders / frames;
    state.counters["allocs_per_loop_pass"] = passes / frames;
}

void BM_AllocationsPerFrameTopMenu(benchmark::State &state) {
    Program *program = menuProgram().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    program->setState(new MainMenu(program));
    countFrames(state, program);
}
BENCHMARK(BM_AllocationsPerFrameTopMenu)->Unit(benchmark::kMillisecond)->Iterations(100);

// A screen of the top menu, made by makeScreen, as the top menu opens it.
template <typename MakeScreen>
void countScreenFrames(benchmark::State &state, MakeScreen makeScreen) {
    Program *program = menuProgram().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    registerGameServerInterface();
    auto *menu = new MainMenu(program);
    program->setState(menu);
    menu->setState(makeScreen(program, menu));
    countFrames(state, program);
    program->setState(new MainMenu(program));
    NetworkManager::getInstance().end();
}

// Each of the other menu screens.
void BM_AllocationsPerFrameMenuScreen(benchmark::State &state, const char *screen) {
    countScreenFrames(state, [screen](Program *program, MainMenu *menu) {
        return makeMenuScreen(screen, program, menu);
    });
}
const bool menuScreenBenchmarksRegistered = [] {
    for (const char *screen :
         {"new-game", "load-game", "scenario", "join-game", "internet-games", "mods", "options", "about"}) {
        benchmark::RegisterBenchmark(("BM_AllocationsPerFrameMenuScreen/" + std::string(screen)).c_str(),
                                     BM_AllocationsPerFrameMenuScreen, screen)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(100);
    }
    return true;
}();

// The host's lobby with its network slots open.
void BM_AllocationsPerFrameHostLobby(benchmark::State &state) {
    countScreenFrames(state, [](Program *program, MainMenu *menu) {
        return new MenuStateCustomGame(program, menu, true);
    });
}
BENCHMARK(BM_AllocationsPerFrameHostLobby)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_AllocationsPerFrameMatch(benchmark::State &state) {
    Program *program = menuProgram().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    Shared::Platform::setMainThreadId();
    registerGameServerInterface();
    NetworkManager::getInstance().init(nrServer, false);
    program->setState(new Game(program, ZorvanTest::settingsOfScenario("first_watch"), false), true);
    auto *game = dynamic_cast<Game *>(program->getState());
    if (game == nullptr) {
        state.SkipWithError("the match did not start");
        return;
    }
    settle(program);
    if (state.range(0) == 0) game->setPaused(true, true);
    countFrames(state, program);
    program->setState(new MainMenu(program));
    NetworkManager::getInstance().end();
}
// Arg 0: paused; Arg 1: running (a pass then also steps the world).
BENCHMARK(BM_AllocationsPerFrameMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
