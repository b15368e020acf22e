// The world's frame in the eight-player match of 1,600 extra units (mostly
// idle, no computer players): the thread CPU time of each World::update,
// reported for all frames (mean, median, 99th percentile, longest) and apart
// for the once-a-second tick frames and the frames between them.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "frame_times.h"
#include "eight_hollows_match.h"
#include "game_bench_content.h"

namespace {

using ZorvanBench::EightHollowsMatch;

const int framesPerSecond = 40;
const int measuredSeconds = 10;

void BM_WorldStepEightHollows8x200(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_world_step_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("the game's content did not load");
        return;
    }
    ZorvanBench::configureEightHollowsMatch();
    std::unique_ptr<EightHollowsMatch> match(new EightHollowsMatch());
    match->world->getTimeFlow()->init(match->world->getTileset());
    const int added = match->addUnits();
    std::vector<double> frames;
    std::vector<double> ticks;
    std::vector<double> others;
    for (auto _ : state) {
        for (int frame = 0; frame < measuredSeconds * framesPerSecond; ++frame) {
            const bool tick = (match->world->getFrameCount() + 1) % framesPerSecond == 0;
            const double ms = ZorvanBench::threadSecondsOf([&] { match->world->update(); }) * 1000.0;
            frames.push_back(ms);
            (tick ? ticks : others).push_back(ms);
        }
    }
    ZorvanBench::reportFrameTimes(state, "frame", frames, true);
    ZorvanBench::reportFrameTimes(state, "tick", ticks, false);
    ZorvanBench::reportFrameTimes(state, "between_ticks", others, false);
    state.counters["units"] = static_cast<double>(added);
    state.counters["tick_frames"] = static_cast<double>(ticks.size());
    match.reset();
}

}  // namespace

BENCHMARK(BM_WorldStepEightHollows8x200)->Unit(benchmark::kMillisecond)->Iterations(1);
