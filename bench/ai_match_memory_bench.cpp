// A headless match of eight computer players (seven of the mega level and
// one of the ultra) on the game's eight-player map, simulated for 60 game
// minutes: the process's resident memory at every game minute. A match that
// holds on to what it no longer needs grows all match long; the caches of
// sight circles and range cells fill up to their bounds while the units
// spread over the map in the first game minutes. The counters give the
// memory once they are full (rss_mb_at_15min), at the end (rss_mb_at_end)
// and the growth in between per game minute (growth_mb_per_min_after_15min,
// which should stay near 0), and the series goes to standard error.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "../tests/zorvan_game/ai/ai_match.h"
#include "game_bench_content.h"

namespace {

using namespace Zorvan::Game;

const int framesPerMinute = 40 * 60;
const int matchMinutes = 60;
const int settledMinute = 15;

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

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
        std::vector<double> perMinute;
        for (int minute = 1; minute <= matchMinutes; ++minute) {
            for (int frame = 0; frame < framesPerMinute; ++frame) {
                match.getGame()->stepComputerPlayers();
                ZorvanTest::stepWorldFrame(*match.getWorld());
            }
            perMinute.push_back(residentMegabytes());
            std::fprintf(stderr, "game minute %d: %.1f MB resident, %d factions standing\n", minute,
                         perMinute.back(), match.undefeatedFactionCount());
        }
        const double settled = perMinute[settledMinute - 1];
        state.counters["rss_mb_at_15min"] = settled;
        state.counters["rss_mb_at_end"] = perMinute.back();
        state.counters["growth_mb_per_min_after_15min"] =
            (perMinute.back() - settled) / static_cast<double>(matchMinutes - settledMinute);
    }
}

}  // namespace

BENCHMARK(BM_EightComputerPlayersMemoryOverAnHour)->Unit(benchmark::kSecond)->Iterations(1);
