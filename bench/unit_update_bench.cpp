// The units' share of a world frame: 8 factions of 200 live units each, of
// the game's own tech tree, on a 128 x 128 cell map. Each frame every unit
// runs its update (skill progress, animation, turning, attack-boost step)
// and its faction checks the costs of the unit's type, as the interface and
// the computer players ask. Reports the thread CPU time per unit per frame.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "game_bench_content.h"

#include "game/game.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int factionCount = 8;
const int unitsPerFaction = 200;

class BenchMatch {
public:
    BenchMatch() : content("/tmp/zorvan_unit_bench_XXXXXX") {
        if (content.getTree() == nullptr) {
            return;
        }
        world.getMap()->initGrid(64, 64);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(content.getTree());
        world.setThisFactionIndex(0);
        populate();
    }
    ~BenchMatch() { Game::setInstance(nullptr); }

    // One world frame of the units.
    void frame() {
        world.setFrameCount(world.getFrameCount() + 1);
        for (int f = 0; f < world.getFactionCount(); ++f) {
            Faction *faction = world.getFaction(f);
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                Unit *unit = faction->getUnit(i);
                unit->update();
                affordable += faction->checkCosts(unit->getType(), nullptr) ? 1 : 0;
            }
        }
    }

    int unitCount() const { return factionCount * unitsPerFaction; }
    long long affordable = 0;

private:
    // Each faction's mobile unit types in turn, in a block of rows of its
    // own; every other unit walks toward the map's middle.
    void populate() {
        int id = 1;
        for (int f = 0; f < factionCount; ++f) {
            const TechTree *tree = content.getTree();
            const FactionType *type = tree->getType(f % tree->getTypeCount());
            Faction *faction = world.addFaction();
            faction->init(type, ctHuman, tree, &world, f, f, f, f == 0, true, nullptr, false);
            const std::vector<Unit *> units =
                ZorvanBench::placeBenchUnits(faction, world.getMap(), f, unitsPerFaction, id);
            for (size_t i = 0; i < units.size(); ++i) {
                Unit *unit = units[i];
                if (i % 2 == 1) {
                    unit->setCurrSkill(scMove);
                    unit->setTargetPos(Vec2i(64, 64));
                }
            }
        }
    }

    ZorvanBench::GameBenchContent content;
    World world;
    Game game;
};

void BM_UnitFrame(benchmark::State &state) {
    static BenchMatch match;
    // Thread CPU time: on a shared machine the wall clock mostly measures
    // the waits for a processor.
    const double start = ZorvanBench::threadSeconds();
    for (auto _ : state) {
        match.frame();
    }
    const double seconds = ZorvanBench::threadSeconds() - start;
    benchmark::DoNotOptimize(match.affordable);
    state.counters["ns_per_unit_frame"] =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * match.unitCount());
    state.counters["units"] = match.unitCount();
}
BENCHMARK(BM_UnitFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
