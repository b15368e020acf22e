// The program's own allocations per drawn frame (operator new on the main
// thread; the GL driver's are not counted) in the game's window at 1000 x 750
// (run under a display, e.g. xvfb-run): the top menu and the other menu
// screens, the host's lobby and a paused match of the shipped scenario First
// Watch. After a few frames that settle each screen, every iteration draws
// one frame as the main loop does (the state's render) and then runs a whole
// pass of the loop (render, camera, updates and ticks when due): the mean
// count of each is reported. The steady state's aim is none. A match of
// eight computer players on eight_hollows, played on for some game minutes
// until they fight and their caches are warm, is then stepped by its own
// update and tick: its allocations a step on the main thread and on every
// thread are reported beside their bound of none; the same match taking a
// player's fast orders is timed frame by frame beside itself without orders
// (BM_OrdersInComputerMatch, below). With
// ZORVAN_ALLOCATION_TRACE set, each counted allocation prints its call stack
// to stderr.

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/zorvan_game/game/scenario_game_settings.h"
#include "allocation_count/allocation_count.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "gui/gui.h"
#include "gui/selection.h"
#include "global/config.h"
#include "main/platform_services/game_server_registration.h"
#include "main/program/program.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "child_process.h"
#include "bench_timing.h"
#include "eight_hollows_match.h"
#include "frame_times.h"
#include "menu_program.h"
#include "network/network_manager.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;
using ZorvanTest::AllocationCount;
using ZorvanTest::ProcessAllocationCount;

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

// Draws and runs settlingFrames frames, and more until at least
// settlingSeconds of wall time have passed.
void settle(Program *program, double settlingSeconds = 0.0) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < settlingFrames ||
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < settlingSeconds;
         ++frame) {
        GraphicComponent::update();
        program->getState()->render();
        program->loop();
    }
}

void countFrames(benchmark::State &state, Program *program, double settlingSeconds = 0.0) {
    settle(program, settlingSeconds);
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

// A screen of the top menu, made by makeScreen, as the top menu opens it,
// settled for at least settlingSeconds.
template <typename MakeScreen>
void countScreenFrames(benchmark::State &state, MakeScreen makeScreen, double settlingSeconds = 0.0) {
    Program *program = menuProgram().get();
    if (program == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    registerGameServerInterface();
    auto *menu = new MainMenu(program);
    program->setState(menu);
    menu->setState(makeScreen(program, menu));
    countFrames(state, program, settlingSeconds);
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

// The host's lobby with its network slots open. Once, some seconds after
// it opens (techtreeSettleSeconds, counted in whole seconds of the clock),
// the lobby checks that the content's checksums are not stale, a walk of
// the tech tree's and tileset's folders (some 5,100 allocations in one
// pass): the settling waits it out, so that quick passes do not count it
// and slow ones leave it out.
void BM_AllocationsPerFrameHostLobby(benchmark::State &state) {
    countScreenFrames(
        state, [](Program *program, MainMenu *menu) { return new MenuStateCustomGame(program, menu, true); },
        MenuStateCustomGame::techtreeSettleSeconds + 3.0);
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

const int stepsPerSecond = 40;
// Where the sight circles' cache is full and the players' armies have met.
const int warmGameSeconds = 8 * 60;
const int countedSteps = 30 * stepsPerSecond;

// One step as the loop takes it: the match's update, and its once-a-second
// tick after every fortieth.
void stepMatch(Game &game, int step) {
    game.update();
    if ((step + 1) % stepsPerSecond == 0) game.tick();
}

int unitsOf(const World &world) {
    int units = 0;
    for (int f = 0; f < world.getFactionCount(); ++f) units += world.getFaction(f)->getUnitCount();
    return units;
}

// The eight computer players' match as the program runs it, played on by its
// own update to warmGameSeconds; null (the state's error set) when it could
// not start.
Game *startWarmComputerMatch(benchmark::State &state, Program *program) {
    if (program == nullptr) {
        state.SkipWithError("no display");
        return nullptr;
    }
    Shared::Platform::setMainThreadId();
    registerGameServerInterface();
    NetworkManager::getInstance().init(nrServer, false);
    program->setState(new Game(program, ZorvanBench::eightHollowsSettings(true), false), true);
    auto *game = dynamic_cast<Game *>(program->getState());
    if (game == nullptr) {
        state.SkipWithError("the match did not start");
        return nullptr;
    }
    settle(program);
    for (int step = 0; step < warmGameSeconds * stepsPerSecond; ++step) stepMatch(*game, step);
    return game;
}

void endMatch(benchmark::State &state, Program *program, Game *game) {
    if (!game->getErrorMessage().empty()) state.SkipWithError(game->getErrorMessage().c_str());
    program->setState(new MainMenu(program));
    NetworkManager::getInstance().end();
}

void BM_AllocationsPerStepComputerMatch(benchmark::State &state) {
    Program *program = menuProgram().get();
    Game *game = startWarmComputerMatch(state, program);
    if (game == nullptr) return;
    int step = warmGameSeconds * stepsPerSecond;
    const int unitsBefore = unitsOf(*game->getWorld());
    double mainThread = 0.0;
    double allThreads = 0.0;
    int steps = 0;
    for (auto _ : state) {
        for (int counted = 0; counted < countedSteps; ++counted, ++step) {
            ProcessAllocationCount everyThread;
            AllocationCount thisThread;
            stepMatch(*game, step);
            mainThread += static_cast<double>(thisThread.getCount());
            allThreads += static_cast<double>(everyThread.getCount());
            ++steps;
        }
    }
    state.counters["allocs_per_step_main_thread"] = mainThread / steps;
    state.counters["allocs_per_step_all_threads"] = allThreads / steps;
    state.counters["allocs_per_step_bound"] = 0.0;
    state.counters["game_minute"] = static_cast<double>(step) / (60.0 * stepsPerSecond);
    state.counters["units_before"] = static_cast<double>(unitsBefore);
    state.counters["units_after"] = static_cast<double>(unitsOf(*game->getWorld()));
    state.counters["computer_players"] = static_cast<double>(game->getComputerPlayerCount());
    endMatch(state, program, game);
}
BENCHMARK(BM_AllocationsPerStepComputerMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same match taking a player's fast orders: in turns of phaseSeconds of
// wall time, none, then ten a second, each a right click on the 3D view (the
// mouse moved there, then its right button) that sends three units of the
// first faction where it points, through the match's input, interface,
// commander and network road. Each frame is a whole pass of the program's
// loop (its drawing, the updates due, the orders given in it), timed in wall
// time and in the main thread's CPU time; the frames of both kinds of phase
// are reported side by side, their 99th percentiles' ratio beside its goal of
// 1.1, and the allocations of an order's own handling (every order after
// the first) beside its bound of none, with those of both kinds of frame, all
// on the main thread: the GL driver's shader compiler allocates on threads
// of its own.
const double phaseSeconds = 5.0;
const int phasesOfEachKind = 6;
const double orderSeconds = 0.1;
const int orderedUnits = 3;
// Two points of the 3D view (virtual screen, y up) the orders alternate
// between, away from the panel and the minimap.
const int orderPoints[2][2] = {{420, 430}, {560, 380}};

// Selects the first faction's first living units that move, as many as
// orderedUnits, unless the selection holds them still.
void selectOrderedUnits(Game &game) {
    Selection *selection = game.getGui()->getSelection();
    bool alive = selection->getCount() == orderedUnits;
    for (int i = 0; alive && i < selection->getCount(); ++i) alive = selection->getUnit(i)->isAlive();
    if (alive) return;
    selection->clear();
    const Faction *faction = game.getWorld()->getFaction(0);
    for (int i = 0; i < faction->getUnitCount() && selection->getCount() < orderedUnits; ++i) {
        Unit *unit = faction->getUnit(i);
        if (unit->isAlive() && unit->getType()->hasSkillClass(scMove)) selection->select(unit, true);
    }
}

struct PhaseFrames {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    double allocations = 0.0;
};

void BM_OrdersInComputerMatch(benchmark::State &state) {
    Program *program = menuProgram().get();
    Game *game = startWarmComputerMatch(state, program);
    if (game == nullptr) return;
    PhaseFrames plain;
    PhaseFrames ordered;
    int orders = 0;
    double orderAllocations = 0.0;
    double firstOrderAllocations = 0.0;
    for (auto _ : state) {
        for (int phase = 0; phase < 2 * phasesOfEachKind; ++phase) {
            const bool giveOrders = phase % 2 == 1;
            PhaseFrames &frames = giveOrders ? ordered : plain;
            const auto phaseStart = std::chrono::steady_clock::now();
            auto nextOrder = phaseStart;
            for (;;) {
                const auto frameStart = std::chrono::steady_clock::now();
                if (std::chrono::duration<double>(frameStart - phaseStart).count() >= phaseSeconds) break;
                AllocationCount frameCount;
                const double cpuStart = ZorvanBench::threadSeconds();
                if (giveOrders && frameStart >= nextOrder) {
                    nextOrder += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(orderSeconds));
                    selectOrderedUnits(*game);
                    const int *point = orderPoints[orders % 2];
                    const std::size_t before = frameCount.getCount();
                    game->mouseMove(point[0], point[1], nullptr);
                    game->mouseDownRight(point[0], point[1]);
                    (orders == 0 ? firstOrderAllocations : orderAllocations) +=
                        static_cast<double>(frameCount.getCount() - before);
                    ++orders;
                }
                GraphicComponent::update();
                program->loop();
                frames.cpuMs.push_back((ZorvanBench::threadSeconds() - cpuStart) * 1000.0);
                frames.wallMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
                frames.allocations += static_cast<double>(frameCount.getCount());
            }
        }
    }
    const double plainP99 = ZorvanBench::percentile(plain.wallMs, 0.99);
    const double orderedP99 = ZorvanBench::percentile(ordered.wallMs, 0.99);
    const double plainCpuP99 = ZorvanBench::percentile(plain.cpuMs, 0.99);
    const double orderedCpuP99 = ZorvanBench::percentile(ordered.cpuMs, 0.99);
    state.counters["frame_p99_ms_without_orders"] = plainP99;
    state.counters["frame_p99_ms_with_orders"] = orderedP99;
    state.counters["frame_median_ms_without_orders"] = ZorvanBench::percentile(plain.wallMs, 0.5);
    state.counters["frame_median_ms_with_orders"] = ZorvanBench::percentile(ordered.wallMs, 0.5);
    state.counters["frame_p99_ratio"] = plainP99 > 0.0 ? orderedP99 / plainP99 : 0.0;
    state.counters["frame_cpu_p99_ms_without_orders"] = plainCpuP99;
    state.counters["frame_cpu_p99_ms_with_orders"] = orderedCpuP99;
    state.counters["frame_cpu_p99_ratio"] = plainCpuP99 > 0.0 ? orderedCpuP99 / plainCpuP99 : 0.0;
    state.counters["frame_p99_ratio_goal"] = 1.1;
    state.counters["orders"] = static_cast<double>(orders);
    state.counters["allocs_first_order"] = firstOrderAllocations;
    state.counters["allocs_per_order_after_first"] = orders > 1 ? orderAllocations / (orders - 1) : 0.0;
    state.counters["allocs_per_order_bound"] = 0.0;
    state.counters["allocs_per_frame_without_orders"] =
        plain.wallMs.empty() ? 0.0 : plain.allocations / static_cast<double>(plain.wallMs.size());
    state.counters["allocs_per_frame_with_orders"] =
        ordered.wallMs.empty() ? 0.0 : ordered.allocations / static_cast<double>(ordered.wallMs.size());
    state.counters["frames_without_orders"] = static_cast<double>(plain.wallMs.size());
    state.counters["frames_with_orders"] = static_cast<double>(ordered.wallMs.size());
    endMatch(state, program, game);
}
BENCHMARK(BM_OrdersInComputerMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
