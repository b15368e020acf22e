// A headless match of eight computer players (seven of the mega level and
// one of the ultra) on the game's eight-player map, simulated for 60 game
// minutes: the process's resident memory and its heap in use at every game
// minute. A match that holds on to what it no longer needs grows all match
// long. The caches of sight circles and range cells fill up to their bounds
// while the units spread over the map in the first game minutes (the range
// cells' pool reaches its size near the 14th); after that memory stays flat.
// The counters give both figures at game minutes 5, 15, 30, 45 and 60 and
// their growth per game minute after the 15th beside its bound
// (growth_bound_mb_per_min); the series goes to standard error, with the
// figures beside the bound at the end.

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "../tests/zorvan_game/ai/ai_match.h"
#include "game_bench_content.h"
#include "match_memory.h"

namespace {

using namespace Zorvan::Game;

const int framesPerMinute = 40 * 60;
const int matchMinutes = 60;
const int settledMinute = 15;
const std::vector<int> reportedMinutes = {5, 15, 30, 45, 60};
// Flat: what stays of the growth once the caches are full is the resource
// targets' cache, bounded by the resource cells of the map, and the heap's
// own rounding.
const double growthBoundMbPerMinute = 0.02;

void BM_EightComputerPlayersMemoryOverAnHour(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_ai_memory_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        ZorvanTest::AiMatch::Setup setup;
        setup.sourceDir = std::string(ZorvanBench::sourceRootDir()) + "/";
        setup.map = "eight_hollows";
        setup.players = {ctCpuUltra, ctCpuMega, ctCpuMega, ctCpuMega, ctCpuMega, ctCpuMega, ctCpuMega, ctCpuMega};
        setup.logFolder = content.getFolder();
        ZorvanTest::AiMatch match(setup);
        std::vector<ZorvanBench::MinuteMemory> perMinute;
        for (int minute = 1; minute <= matchMinutes; ++minute) {
            for (int frame = 0; frame < framesPerMinute; ++frame) {
                match.getGame()->stepComputerPlayers();
                ZorvanTest::stepWorldFrame(*match.getWorld());
            }
            perMinute.push_back(ZorvanBench::memoryNow());
            std::fprintf(stderr, "game minute %d: %.1f MB resident, %.1f MB heap, %d factions standing\n", minute,
                         perMinute.back().resident, perMinute.back().heap, match.undefeatedFactionCount());
        }
        ZorvanBench::reportMemorySeries(state, perMinute, reportedMinutes, settledMinute, growthBoundMbPerMinute);
    }
}

}  // namespace

BENCHMARK(BM_EightComputerPlayersMemoryOverAnHour)->Unit(benchmark::kSecond)->Iterations(1);
