// A group order across the eight-player map: 100 units of the first faction
// (among 100 more units of every faction, idle) ordered at once to move to the
// start location across the map, as a player box-selects them and clicks;
// each round in a new match, a few frames after its start. Every unit's path search lands in one of the
// frames after the order; the searches are not spread over frames.
//
// Reported per round, median over the rounds, in milliseconds of CPU time of
// all the process's threads (the factions' workers search, the main thread
// waits for them): the longest of the frames after the order, a frame
// without an order (the median of the frames before it), and the difference,
// with its goal of 5 ms beside it. Also the main thread's part of the
// order's frame.

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "eight_hollows_match.h"
#include "frame_times.h"
#include "game_bench_content.h"
#include "type_instances/command.h"
#include "types/command_type.h"

namespace {

using ZorvanBench::EightHollowsMatch;
using namespace Zorvan::Game;

const int orderedUnits = 100;
const int rounds = 5;
const int framesWithoutOrder = 20;
const int framesAfterOrder = 8;
const double orderGoalMs = 5.0;

struct FrameTimes {
    double process = 0.0;
    double mainThread = 0.0;
};

FrameTimes stepOnce(World &world) {
    FrameTimes times;
    const double processStart = ZorvanBench::processSeconds();
    times.mainThread = ZorvanBench::threadSecondsOf([&] { world.update(); }) * 1000.0;
    times.process = (ZorvanBench::processSeconds() - processStart) * 1000.0;
    return times;
}

// The last orderedUnits units of the faction (the added ones) move to target.
void orderGroup(Faction &faction, const Vec2i &target) {
    for (int i = std::max(0, faction.getUnitCount() - orderedUnits); i < faction.getUnitCount(); ++i) {
        Unit *unit = faction.getUnit(i);
        const CommandType *move = unit->getType()->getFirstCommandTypeOfClass(ccMove);
        if (move != nullptr) {
            unit->giveCommand(new Command(move, target));
        }
    }
}

struct RoundTimes {
    double orderFrame = 0.0;
    double orderMainThread = 0.0;
    double plainFrame = 0.0;
};

// One order in a new match, where every unit stands at rest and updates in
// the same frames as the others, as after a match's start.
RoundTimes orderInNewMatch() {
    std::unique_ptr<EightHollowsMatch> match(new EightHollowsMatch());
    World &world = *match->world;
    world.getTimeFlow()->init(world.getTileset());
    match->addMobileUnits(orderedUnits);
    Faction &faction = *world.getFaction(0);
    const Vec2i home = world.getMap()->getStartLocation(faction.getStartLocationIndex());
    // The start location farthest from the faction's own.
    const auto squaredDistance = [&home](const Vec2i &location) {
        const int dx = location.x - home.x;
        const int dy = location.y - home.y;
        return dx * dx + dy * dy;
    };
    Vec2i across = home;
    for (int i = 0; i < world.getMap()->getMaxPlayers(); ++i) {
        const Vec2i location = world.getMap()->getStartLocation(i);
        if (squaredDistance(location) > squaredDistance(across)) {
            across = location;
        }
    }
    std::vector<double> plain;
    for (int frame = 0; frame < framesWithoutOrder; ++frame) {
        plain.push_back(stepOnce(world).process);
    }
    orderGroup(faction, across);
    FrameTimes longest;
    for (int frame = 0; frame < framesAfterOrder; ++frame) {
        const FrameTimes times = stepOnce(world);
        if (times.process > longest.process) {
            longest = times;
        }
    }
    RoundTimes round;
    round.orderFrame = longest.process;
    round.orderMainThread = longest.mainThread;
    round.plainFrame = ZorvanBench::median(plain);
    return round;
}

void BM_GroupOrderEightHollows(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_group_order_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("the game's content did not load");
        return;
    }
    ZorvanBench::configureEightHollowsMatch();
    std::vector<double> orderFrames;
    std::vector<double> plainFrames;
    std::vector<double> extras;
    std::vector<double> orderMainThread;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const RoundTimes times = orderInNewMatch();
            orderFrames.push_back(times.orderFrame);
            orderMainThread.push_back(times.orderMainThread);
            plainFrames.push_back(times.plainFrame);
            extras.push_back(times.orderFrame - times.plainFrame);
        }
    }
    state.counters["order_frame_ms"] = ZorvanBench::median(orderFrames);
    state.counters["order_frame_main_thread_ms"] = ZorvanBench::median(orderMainThread);
    state.counters["plain_frame_ms"] = ZorvanBench::median(plainFrames);
    state.counters["order_extra_ms"] = ZorvanBench::median(extras);
    state.counters["order_extra_goal_ms"] = orderGoalMs;
    state.counters["rounds"] = static_cast<double>(orderFrames.size());
}

}  // namespace

BENCHMARK(BM_GroupOrderEightHollows)->Unit(benchmark::kMillisecond)->Iterations(1);
