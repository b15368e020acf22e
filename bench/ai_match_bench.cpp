// A whole match of four computer players, one of each level, on the game's
// four-player map (128 x 128 cells) with its own tech tree, simulated for 10
// game minutes (24,000 frames) headless: the wall time of the whole match,
// the mean and the worst frame (the frame budget is 25 ms), the CPU time the
// process spent (the aim is under 30 s of one core), and the wall time of the
// computer players' steps alone (ai_step_s), which the rest of the match does
// not blur. Each frame is the computer players' step (on their worker threads
// when worth it, or inline with Arg 0), the world frame and the key frame
// that applies their orders.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "../tests/zorvan_game/ai/ai_match.h"
#include "game_bench_content.h"

namespace {

using namespace Zorvan::Game;

const int matchFrames = 24000;
const double frameBudgetMs = 25.0;

double processSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_AiMatchTenMinutes(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_ai_match_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        ZorvanTest::AiMatch::Setup setup;
        setup.sourceDir = std::string(ZorvanBench::sourceRootDir()) + "/";
        setup.map = "four_meres";
        setup.players = {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega};
        setup.aiThreads = state.range(0) != 0;
        setup.logFolder = content.getFolder();
        ZorvanTest::AiMatch match(setup);
        double worstMs = 0.0;
        int overBudget = 0;
        std::chrono::steady_clock::duration aiStep{};
        const double cpuStart = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < matchFrames; ++frame) {
            const auto frameStart = std::chrono::steady_clock::now();
            match.getGame()->stepComputerPlayers();
            aiStep += std::chrono::steady_clock::now() - frameStart;
            ZorvanTest::stepWorldFrame(*match.getWorld());
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
            worstMs = std::max(worstMs, ms);
            overBudget += ms > frameBudgetMs ? 1 : 0;
        }
        const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpuSeconds = processSeconds() - cpuStart;
        int units = 0;
        for (int f = 0; f < match.getWorld()->getFactionCount(); ++f) {
            units += match.getWorld()->getFaction(f)->getUnitCount();
        }
        state.counters["wall_s"] = wallSeconds;
        state.counters["cpu_s"] = cpuSeconds;
        state.counters["ai_step_s"] = std::chrono::duration<double>(aiStep).count();
        state.counters["mean_frame_ms"] = wallSeconds * 1e3 / matchFrames;
        state.counters["worst_frame_ms"] = worstMs;
        state.counters["frames_over_25ms"] = overBudget;
        state.counters["units_at_end"] = units;
    }
}

}  // namespace

// Twice in turn: the first match of a process pays for what the process does
// once (the content read from disk, the first allocations), so the second pair
// is the one to compare.
BENCHMARK(BM_AiMatchTenMinutes)->Arg(1)->Arg(0)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);
