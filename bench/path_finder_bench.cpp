// The path search on a 256 x 256 cell maze: rows of walls, each with a few
// gaps at shifting places, that a unit in one corner has to wind through to
// the far corner. Every iteration is one search of the main thread with the
// default limit (the pool of 900 nodes cuts it short), as a unit makes it
// when its path runs out. Reports the nodes handed out per millisecond of
// thread CPU time.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "game_bench_content.h"

#include "ai/path_finder.h"
#include "game/game.h"
#include "platform/sdl/thread.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int surfaceSide = 128;  // 256 cells a side

class BenchMaze {
public:
    BenchMaze() : content("/tmp/zorvan_path_bench_XXXXXX") {
        const TechTree *tree = content.getTree();
        if (tree == nullptr) {
            return;
        }
        Shared::Platform::setMainThreadId();

        world.getMap()->initGrid(surfaceSide, surfaceSide);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(tree);
        world.setThisFactionIndex(0);
        Faction *faction = world.addFaction();
        faction->init(tree->getType(0), ctHuman, tree, &world, 0, 0, 0, true, true, nullptr, false);
        buildWalls();
        const UnitType *walker = nullptr;
        for (int t = 0; t < faction->getType()->getUnitTypeCount() && walker == nullptr; ++t) {
            const UnitType *type = faction->getType()->getUnitType(t);
            if (type->hasSkillClass(scMove) && type->getSize() == 1 && Map::getDefaultField(type) == fLand) {
                walker = type;
            }
        }
        unit = new Unit(1, new UnitPathBasic(), Vec2i(2, 2), walker, faction, world.getMap(), 0);
        unit->create(false);
        unit->born(nullptr);
        pathFinder.init(world.getMap());
    }
    ~BenchMaze() { Game::setInstance(nullptr); }

    // One search; the nodes it used.
    int search() {
        // Each search as a unit's first: the limit is not lowered.
        unit->setPathfindFailedConsecutiveFrameCount(0);
        pathFinder.aStar(unit, goal, false, -1);
        return pathFinder.getFactionState(0).nodePoolCount;
    }

private:
    // A wall across every eighth surface row with three gaps that move from
    // row to row; the team has explored and sees the whole map.
    void buildWalls() {
        Map *map = world.getMap();
        for (int sy = 0; sy < surfaceSide; ++sy) {
            for (int sx = 0; sx < surfaceSide; ++sx) {
                const bool wallRow = sy % 8 == 4;
                const int shift = (sy / 8) * 37;
                const bool gap = (sx + shift) % 43 < 2;
                if (wallRow && !gap) {
                    const Vec2i cellPos = Map::toUnitCoords(Vec2i(sx, sy));
                    map->getSurfaceCell(sx, sy)->setObject(std::unique_ptr<Object>(
                        new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos)));
                }
                map->getSurfaceCell(sx, sy)->setExplored(0, true);
                map->getSurfaceCell(sx, sy)->setVisible(0, true);
            }
        }
    }

    ZorvanBench::GameBenchContent content;
    World world;
    Game game;
    PathFinder pathFinder;
    Unit *unit = nullptr;
    const Vec2i goal = Vec2i(2 * surfaceSide - 3, 2 * surfaceSide - 3);
};

void BM_AStarMaze256(benchmark::State &state) {
    static BenchMaze maze;
    long long nodes = 0;
    const double start = ZorvanBench::threadSeconds();
    for (auto _ : state) {
        nodes += maze.search();
    }
    const double seconds = ZorvanBench::threadSeconds() - start;
    state.counters["nodes_per_ms"] = static_cast<double>(nodes) / (seconds * 1000.0);
    state.counters["nodes_per_search"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AStarMaze256)->Unit(benchmark::kMicrosecond);

}  // namespace
