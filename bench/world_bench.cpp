// The world's placement search in a crowd: a start area of a 256 x 256 cell
// map packed with units, and one more unit looking for the first free spot
// with the two-cell margin of starting units. Each iteration searches from
// the same crowded state (the searching unit is never put down), so the
// figure is the cost of one search through the taken squares. Reports the
// thread CPU time per search.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "game_bench_content.h"

#include "game/game.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int mapSurfaceSide = 128;  // 256 cells a side
const Vec2i crowdCenter(128, 128);

class CrowdedStart {
public:
    explicit CrowdedStart(int crowd) : content("/tmp/zorvan_world_bench_XXXXXX") {
        if (content.getTree() == nullptr) {
            return;
        }
        Shared::Platform::setMainThreadId();
        world.getMap()->initGrid(mapSurfaceSide, mapSurfaceSide);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(content.getTree());
        const FactionType *type = content.getTree()->getType(0);
        faction = world.addFaction();
        faction->init(type, ctHuman, content.getTree(), &world, 0, 0, 0, true, true, nullptr, false);
        for (int t = 0; t < type->getUnitTypeCount() && unitType == nullptr; ++t) {
            if (type->getUnitType(t)->hasSkillClass(scMove) && type->getUnitType(t)->getSize() == 1) {
                unitType = type->getUnitType(t);
            }
        }
        // The crowd packs the area around the centre without margins.
        for (int i = 0; i < crowd; ++i) {
            Unit *unit = newUnit();
            if (!world.placeUnit(crowdCenter, 100, unit, false)) {
                delete unit;
                break;
            }
            unit->create(false);
            unit->born(nullptr);
        }
        seeker.reset(newUnit());
    }
    ~CrowdedStart() {
        seeker.reset();
        world.end();
        Game::setInstance(nullptr);
    }

    bool ready() const { return seeker != nullptr; }
    bool search() { return world.placeUnit(crowdCenter, 100, seeker.get(), true); }

private:
    Unit *newUnit() {
        return new Unit(world.getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0), unitType, faction,
                        world.getMap(), 0);
    }

    ZorvanBench::GameBenchContent content;
    Game game;
    World world;
    Faction *faction = nullptr;
    const UnitType *unitType = nullptr;
    std::unique_ptr<Unit> seeker;
};

void BM_WorldPlaceUnitCrowded(benchmark::State &state) {
    CrowdedStart start(static_cast<int>(state.range(0)));
    if (!start.ready()) {
        state.SkipWithError("the game's content did not load");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        seconds += ZorvanBench::threadSecondsOf([&] { benchmark::DoNotOptimize(start.search()); });
    }
    state.counters["cpu_us_per_search"] = seconds * 1e6 / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_WorldPlaceUnitCrowded)->Arg(100)->Arg(800)->Arg(1600)->Unit(benchmark::kMicrosecond);
