// A headless match of eight computer players (seven of the mega level and
// one of the ultra) on the game's eight-player map, run by the match's own
// update (Game::update: the computer players, the world, the key frames with
// their orders, the network duties) for 30 game minutes, in which they build
// and fight (all eight stand to about game minute 13, three or more to the
// end): the process's resident memory and its heap in use at every game
// minute. The hour-long memory benchmark beside it steps the world alone, and
// its last 45 minutes are a settled match of one faction; here the memory is
// read where it could grow, while the factions are busy. The counters give
// both figures at game minutes 5, 10, 20 and 30, the factions standing at the
// end, and the growth per game minute after the 10th beside its bound
// (growth_bound_mb_per_min); the series goes to standard error.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/zorvan_game/world/settings_match.h"
#include "eight_computer_players.h"
#include "game_bench_content.h"
#include "match_memory.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int framesPerMinute = 40 * 60;
const int matchMinutes = 30;
// The caches of sight circles and range cells are full by game minute 8.
const int settledMinute = 10;
const std::vector<int> reportedMinutes = {5, 10, 20, 30};
// As the world's own benchmark: flat once the caches have filled.
const double growthBoundMbPerMinute = 0.02;

void BM_EightComputerPlayersBusyMatchMemory(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_busy_memory_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ZorvanTest::HeadlessFor headless(true);
    ZorvanBench::useHeadlessMatchSettings(content.getFolder());
    for (auto _ : state) {
        std::unique_ptr<Game> game = ZorvanBench::startEightComputerPlayers();
        std::vector<ZorvanBench::MinuteMemory> perMinute;
        for (int minute = 1; minute <= matchMinutes; ++minute) {
            const int until = minute * framesPerMinute;
            while (game->getWorld()->getFrameCount() < until && !game->isQuitRequested()) {
                game->update();
            }
            perMinute.push_back(ZorvanBench::memoryNow());
            std::fprintf(stderr, "game minute %d: %.1f MB resident, %.1f MB heap, %d factions standing\n", minute,
                         perMinute.back().resident, perMinute.back().heap, ZorvanBench::factionsStanding(*game->getWorld()));
        }
        state.counters["factions_standing_at_end"] = ZorvanBench::factionsStanding(*game->getWorld());
        ZorvanBench::reportMemorySeries(state, perMinute, reportedMinutes, settledMinute, growthBoundMbPerMinute);
    }
}

}  // namespace

BENCHMARK(BM_EightComputerPlayersBusyMatchMemory)->Unit(benchmark::kSecond)->Iterations(1);
