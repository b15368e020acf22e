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
#include "eight_hollows_match.h"
#include "game_bench_content.h"

namespace {

using ZorvanBench::EightHollowsMatch;

const int framesPerSecond = 40;
const int measuredSeconds = 10;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

double mean(const std::vector<double> &values) {
    double sum = 0.0;
    for (double value : values) {
        sum += value;
    }
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

void report(benchmark::State &state, const char *name, const std::vector<double> &milliseconds) {
    const std::string prefix(name);
    state.counters[prefix + "_mean_ms"] = mean(milliseconds);
    state.counters[prefix + "_max_ms"] = percentile(milliseconds, 1.0);
    if (prefix == "frame") {
        state.counters[prefix + "_median_ms"] = percentile(milliseconds, 0.5);
        state.counters[prefix + "_p99_ms"] = percentile(milliseconds, 0.99);
    }
}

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
    report(state, "frame", frames);
    report(state, "tick", ticks);
    report(state, "between_ticks", others);
    state.counters["units"] = static_cast<double>(added);
    state.counters["tick_frames"] = static_cast<double>(ticks.size());
    match.reset();
}

}  // namespace

BENCHMARK(BM_WorldStepEightHollows8x200)->Unit(benchmark::kMillisecond)->Iterations(1);
