// One recomputation of the fog of war on a 1024 x 1024 surface map (2048
// cells a side): 8 factions of 200 units of the game's own tech tree spread
// over the map, on two teams, with a minimap that takes the fog pixmaps'
// updates and does nothing with them. Each run clears every team's sight,
// marks it again from every unit (their circles come from the units' kept
// items) and feeds the local team's sight to the minimap. Reports the thread
// CPU time per recomputation.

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
#include "world/fog_of_war_minimap.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int factionCount = 8;
const int unitsPerFaction = 200;
const int mapSurfaceSide = 1024;

class IdleMinimap : public FogOfWarMinimap {
public:
    void resetFowTex() override {}
    void incFowTextureAlphaSurface(const Vec2i &, float alpha, bool) override { total += alpha; }
    void saveFowAlphaBackup() override {}
    void restoreFowAlphaBackup() override {}
    void saveFowPixmaps() override {}
    void restoreFowPixmaps() override {}
    double total = 0.0;
};

class FogMatch {
public:
    FogMatch() : content("/tmp/zorvan_fog_bench_XXXXXX") {
        if (content.getTree() == nullptr) {
            return;
        }
        Shared::Platform::setMainThreadId();
        world.getMap()->initGrid(mapSurfaceSide, mapSurfaceSide);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(content.getTree());
        world.setThisFactionIndex(0);
        world.setThisTeamIndex(0);
        world.setFogOfWarMinimap(&minimap);
        populate();
    }
    ~FogMatch() { Game::setInstance(nullptr); }

    World world;
    IdleMinimap minimap;

private:
    // Each faction's mobile units of size 1 in turn, in a grid over the
    // whole map, every faction shifted a little from the one before.
    void populate() {
        const TechTree *tree = content.getTree();
        int id = 1;
        for (int f = 0; f < factionCount; ++f) {
            const FactionType *type = tree->getType(f % tree->getTypeCount());
            Faction *faction = world.addFaction();
            faction->init(type, ctHuman, tree, &world, f, f % 2, f, f == 0, true, nullptr, false);
            std::vector<const UnitType *> mobile;
            for (int t = 0; t < type->getUnitTypeCount(); ++t) {
                if (type->getUnitType(t)->hasSkillClass(scMove) && type->getUnitType(t)->getSize() == 1) {
                    mobile.push_back(type->getUnitType(t));
                }
            }
            for (int i = 0; i < unitsPerFaction; ++i) {
                const Vec2i pos(40 + (i % 20) * 100 + f * 11, 40 + (i / 20) * 200 + f * 23);
                Unit *unit = new Unit(id++, new UnitPathBasic(), pos, mobile[i % mobile.size()], faction,
                                      world.getMap(), 0);
                unit->create(false);
                unit->born(nullptr);
            }
        }
    }

    ZorvanBench::GameBenchContent content;
    Game game;
};

void BM_ComputeFow1024(benchmark::State &state) {
    static FogMatch match;
    const double start = ZorvanBench::threadSeconds();
    for (auto _ : state) {
        match.world.computeFow();
    }
    const double seconds = ZorvanBench::threadSeconds() - start;
    state.counters["ms_per_computeFow"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["units"] = factionCount * unitsPerFaction;
    benchmark::DoNotOptimize(match.minimap.total);
}
BENCHMARK(BM_ComputeFow1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
