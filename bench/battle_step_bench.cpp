// A battle on the eight-player map: the four factions of each team put their
// extra units (Arg per faction: 200 make 800 against 800, 400 make 1,600
// against 1,600) around one point each, the two points 24 cells apart across
// the map's middle, each unit holding its place with a stop order, so that the
// armies meet at once and fight as their units see each other.
// No computer players; the factions' worker threads search the paths.
//
// Reported per World::update, in milliseconds: the main thread's CPU time
// (mean, median, 99th percentile, longest) and the process's CPU time of all
// its threads (mean, longest), with the goal of a step beside them: a peer
// waits for the slowest step, so every one must fit in its 25 ms; the longest
// main-thread step after the first 10 seconds apart. The steps that run the
// world's once-a-second tick are reported apart too (tick_step_*), with the
// longest of them against the median of all steps (tick_max_vs_step_median,
// beside its goal): in lockstep a tick that stands out is everyone's pause
// once a second. Every unit placed at once runs a skill of the same length,
// so most units complete their cycle and take up their orders on the same
// steps (cycle steps, one in four here): the tick always falls on one. Beside
// the goal, each tick step against the cycle steps next to it (two before,
// two after: the same units' work at the same stage of the battle) shows what
// the tick itself adds (tick_vs_cycle_neighbours_*, tick_extra_ms_*), and the
// cycle steps are reported apart (cycle_step_*). Also the units placed and
// the units left at the end, which show that they fought.

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "eight_hollows_match.h"
#include "frame_times.h"
#include "game_bench_content.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "types/command_type.h"
#include "types/skill_type.h"

namespace {

using ZorvanBench::EightHollowsMatch;
using namespace Zorvan::Game;

const int framesPerSecond = 40;
const int measuredSeconds = 30;
const double stepGoalMs = 25.0;
// The mean step may take this part of the mean of the code before the big
// battles' work, run side by side with a build of it (docs/performance.md).
const double stepMeanGoalRatio = 0.5;
// The longest tick step may take this many times the median step.
const double tickMaxGoalVsStepMedian = 2.0;
const int armyRadius = 40;
const int armyGap = 24;

// Every unit that has no order holds its place: it attacks what it sees.
void holdPlaces(World &world) {
    for (int f = 0; f < world.getFactionCount(); ++f) {
        Faction *faction = world.getFaction(f);
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            Unit *unit = faction->getUnit(i);
            const CommandType *stop = unit->getType()->getFirstCommandTypeOfClass(ccStop);
            if (unit->getCurrCommand() == nullptr && stop != nullptr) {
                unit->giveCommand(new Command(stop, unit->getPos()));
            }
        }
    }
}

int unitCount(const World &world) {
    int count = 0;
    for (int f = 0; f < world.getFactionCount(); ++f) {
        count += world.getFaction(f)->getUnitCount();
    }
    return count;
}

// One world step as the benchmark saw it.
struct BattleStep {
    double mainThreadMs = 0.0;
    bool tick = false;
    // Most of the units completed a cycle of their skill in it.
    bool cycle = false;
};

// The mean of the cycle steps that are no tick nearest to step at, up to
// two on each side.
double neighbourCycleMean(const std::vector<BattleStep> &steps, std::size_t at) {
    double sum = 0.0;
    int count = 0;
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(steps.size());
    for (int direction : {-1, 1}) {
        int taken = 0;
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(at) + direction; i >= 0 && i < size && taken < 2;
             i += direction) {
            if (steps[i].cycle && !steps[i].tick) {
                sum += steps[i].mainThreadMs;
                ++count;
                ++taken;
            }
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// What the tick adds to the cycle step it falls on.
void reportTickAgainstCycleSteps(benchmark::State &state, const std::vector<BattleStep> &steps) {
    std::vector<double> ratios;
    std::vector<double> extras;
    std::vector<double> cycleSteps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].cycle && !steps[i].tick) {
            cycleSteps.push_back(steps[i].mainThreadMs);
        }
        if (!steps[i].tick) {
            continue;
        }
        const double neighbours = neighbourCycleMean(steps, i);
        if (neighbours > 0.0) {
            ratios.push_back(steps[i].mainThreadMs / neighbours);
            extras.push_back(steps[i].mainThreadMs - neighbours);
        }
    }
    ZorvanBench::reportFrameTimes(state, "cycle_step", cycleSteps, true);
    state.counters["cycle_steps"] = static_cast<double>(cycleSteps.size());
    state.counters["tick_vs_cycle_neighbours_median"] = ZorvanBench::percentile(ratios, 0.5);
    state.counters["tick_vs_cycle_neighbours_max"] = ZorvanBench::percentile(ratios, 1.0);
    state.counters["tick_extra_ms_median"] = ZorvanBench::percentile(extras, 0.5);
    state.counters["tick_extra_ms_max"] = ZorvanBench::percentile(extras, 1.0);
}

int aliveUnits(const World &world) {
    int alive = 0;
    for (int f = 0; f < world.getFactionCount(); ++f) {
        const Faction *faction = world.getFaction(f);
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            alive += faction->getUnit(i)->isAlive() ? 1 : 0;
        }
    }
    return alive;
}

void BM_BattleStepEightHollows(benchmark::State &state) {
    // The world runs on the program's main thread, as in the game, which
    // keeps some of its sums only there.
    Shared::Platform::setMainThreadId();
    ZorvanBench::GameBenchContent content("/tmp/zorvan_battle_step_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("the game's content did not load");
        return;
    }
    ZorvanBench::configureEightHollowsMatch();
    std::unique_ptr<EightHollowsMatch> match(new EightHollowsMatch());
    World &world = *match->world;
    world.getTimeFlow()->init(world.getTileset());
    const Vec2i middle(world.getMap()->getW() / 2, world.getMap()->getH() / 2);
    const int added = ZorvanTest::SettingsMatch::addMobileUnitsAround(
        world, static_cast<int>(state.range(0)), armyRadius, [&middle](const Faction &faction) {
            return middle + Vec2i(faction.getTeam() == 0 ? -armyGap / 2 : armyGap / 2, 0);
        });
    holdPlaces(world);
    const int frameCount = measuredSeconds * framesPerSecond * 200 / static_cast<int>(state.range(0));
    std::vector<double> mainThread;
    std::vector<double> process;
    std::vector<double> tickSteps;
    std::vector<double> otherSteps;
    std::vector<BattleStep> steps;
    steps.reserve(static_cast<std::size_t>(frameCount));
    mainThread.reserve(static_cast<std::size_t>(frameCount));
    process.reserve(static_cast<std::size_t>(frameCount));
    for (auto _ : state) {
        for (int frame = 0; frame < frameCount; ++frame) {
            const double processStart = ZorvanBench::processSeconds();
            mainThread.push_back(ZorvanBench::threadSecondsOf([&] { world.update(); }) * 1000.0);
            process.push_back((ZorvanBench::processSeconds() - processStart) * 1000.0);
            const bool tick = world.getFrameCount() % framesPerSecond == 0;
            (tick ? tickSteps : otherSteps).push_back(mainThread.back());
            BattleStep step;
            step.mainThreadMs = mainThread.back();
            step.tick = tick;
            step.cycle = 2 * world.getFrameStepCounts().lastCompletedCycles > unitCount(world);
            steps.push_back(step);
        }
    }
    ZorvanBench::reportFrameTimes(state, "step", mainThread, true);
    ZorvanBench::reportFrameTimes(state, "process_step", process, false);
    ZorvanBench::reportFrameTimes(state, "tick_step", tickSteps, true);
    ZorvanBench::reportFrameTimes(state, "other_step", otherSteps, true);
    const double stepMedian = ZorvanBench::percentile(mainThread, 0.5);
    state.counters["tick_max_vs_step_median"] =
        stepMedian > 0 ? ZorvanBench::percentile(tickSteps, 1.0) / stepMedian : 0.0;
    state.counters["tick_max_goal_vs_step_median"] = tickMaxGoalVsStepMedian;
    reportTickAgainstCycleSteps(state, steps);
    state.counters["step_goal_ms"] = stepGoalMs;
    state.counters["step_mean_goal_ratio"] = stepMeanGoalRatio;
    state.counters["steps_over_goal"] = static_cast<double>(
        std::count_if(mainThread.begin(), mainThread.end(), [](double ms) { return ms > stepGoalMs; }));
    // After the opening, where every unit finds its first enemy and path.
    const std::size_t openingSteps = std::min<std::size_t>(mainThread.size(), 10 * framesPerSecond);
    state.counters["after_opening_step_max_ms"] =
        ZorvanBench::percentile(std::vector<double>(mainThread.begin() + openingSteps, mainThread.end()), 1.0);
    state.counters["units"] = static_cast<double>(added);
    state.counters["units_left"] = static_cast<double>(aliveUnits(world));
    state.counters["steps"] = static_cast<double>(mainThread.size());
    match.reset();
}

}  // namespace

BENCHMARK(BM_BattleStepEightHollows)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);
