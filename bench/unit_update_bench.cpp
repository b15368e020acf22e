// The units' share of a world frame: 8 factions of 200 live units each, of
// the game's own tech tree, on a 128 x 128 cell map. Each frame every unit
// runs its update (skill progress, animation, turning, attack-boost step)
// and its faction checks the costs of the unit's type, as the interface and
// the computer players ask. Reports the thread CPU time per unit per frame.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_game_tree.h"
#include "bench_timing.h"

#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"
#include "world/map.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int factionCount = 8;
const int unitsPerFaction = 200;

// Eight factions of live units of the game's own tech tree.
class BenchMatch {
public:
    BenchMatch() : tree({"highguard", "marshfolk"}) {
        world.getMap()->initGrid(64, 64);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(tree.get());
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
            const FactionType *type = tree->getType(f % tree->getTypeCount());
            Faction *faction = world.addFaction();
            faction->init(type, ctHuman, tree.get(), &world, f, f, f, f == 0, true, nullptr, false);
            std::vector<const UnitType *> mobile;
            for (int t = 0; t < type->getUnitTypeCount(); ++t) {
                if (type->getUnitType(t)->hasSkillClass(scMove) && type->getUnitType(t)->getSize() == 1) {
                    mobile.push_back(type->getUnitType(t));
                }
            }
            for (int i = 0; i < unitsPerFaction; ++i) {
                const Vec2i pos(i % 100 + 14, f * 14 + (i / 100) * 2 + 4);
                Unit *unit = new Unit(id++, new UnitPathBasic(), pos, mobile[i % mobile.size()], faction,
                                      world.getMap(), 0);
                unit->create(false);
                unit->born(nullptr);
                if (i % 2 == 1) {
                    unit->setCurrSkill(scMove);
                    unit->setTargetPos(Vec2i(64, 64));
                }
            }
        }
    }

    ZorvanBench::BenchGameTree tree;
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
