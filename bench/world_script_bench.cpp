// What scenario scripts cost the world. A frame of 1,600 units of the game's
// own tech tree walking down a 256 x 256 cell map, 8 factions of 200 in
// parallel lanes (no unit blocks another), with the scenario's cell
// triggers registered through the scripts' engine functions: 96 cells, 24
// areas of a faction and 8 areas of any unit, spread over the lanes. Reports
// the thread CPU time per frame and, apart, the time of the trigger checks
// the moving units raise; and the same frame without triggers. Then a
// script's createUnit on a crowded map: no square within the 99 rings of the
// search has the two free cells around it, so the search runs to its end
// and the call fails.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "game_bench_content.h"

#include "game/game.h"
#include "game/script/script_manager.h"
#include "lua/lua_script.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int factionCount = 8;
const int unitsPerFaction = 200;
const int mapSurfaceSide = 128;  // 256 cells a side
const int laneCount = 120;
const int walkDistance = 180;

// The time the trigger checks take, apart from the rest of the frame.
class TimedScriptManager : public ScriptManager {
public:
    void onCellTriggerEvent(const Unit *unit) override {
        const double start = ZorvanBench::threadSeconds();
        ScriptManager::onCellTriggerEvent(unit);
        seconds += ZorvanBench::threadSeconds() - start;
        ++checks;
    }
    double seconds = 0.0;
    long long checks = 0;
};

class ScriptMatch {
public:
    ScriptMatch() : content("/tmp/zorvan_script_bench_XXXXXX"), tree(content.getTree()) {
        Shared::Platform::setMainThreadId();
        world.getMap()->initGrid(mapSurfaceSide, mapSurfaceSide);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(tree);
        world.setThisFactionIndex(0);
        world.setThisTeamIndex(0);
        world.setDisableAttackEffects(true);
        world.setScriptManager(&script);
        for (int f = 0; f < factionCount; ++f) {
            world.addFaction()->init(tree->getType(f % tree->getTypeCount()), ctHuman, tree, &world, f, f % 2,
                                     f, f == 0, true, nullptr, false);
        }
        world.getUnitUpdater()->init(&game);
        script.init(&world, nullptr);
    }
    ~ScriptMatch() { Game::setInstance(nullptr); }

    // A size-1 unit type of the faction that walks, the first of its tree.
    const UnitType *walker(const Faction *faction) const {
        const FactionType *type = faction->getType();
        for (int t = 0; t < type->getUnitTypeCount(); ++t) {
            const UnitType *unitType = type->getUnitType(t);
            if (unitType->getSize() == 1 && unitType->getFirstCommandTypeOfClass(ccMove) != nullptr) {
                return unitType;
            }
        }
        return nullptr;
    }

    Unit *addUnit(int factionIndex, const Vec2i &pos) {
        Faction *faction = world.getFaction(factionIndex);
        Unit *unit = new Unit(world.getNextUnitId(faction), new UnitPathBasic(), pos, walker(faction), faction,
                              world.getMap(), 0);
        unit->create(false);
        unit->born(nullptr);
        return unit;
    }

    // Lanes two cells apart, every unit walking straight down its own.
    void walkers() {
        for (int k = 0; k < factionCount * unitsPerFaction; ++k) {
            const Vec2i from(8 + (k % laneCount) * 2, 8 + (k / laneCount) * 2);
            Unit *unit = addUnit(k / unitsPerFaction, from);
            unit->setHp(1000000000);
            unit->giveCommand(new Command(unit->getType()->getFirstCommandTypeOfClass(ccMove),
                                          from + Vec2i(0, walkDistance)));
        }
    }

    // The triggers a scenario with checkpoints would register, and the
    // handler that each firing calls.
    void registerTriggers() {
        std::string code = "fired = 0\nfunction cellTriggerEvent() fired = fired + 1 end\n";
        code += "for i = 0, 95 do registerCellTriggerEventForFactionToLocation(i % 8, {8 + (i % 12) * 20, "
                "40 + (i // 12) * 20}) end\n";
        code += "for i = 0, 23 do registerCellAreaTriggerEventForFactionToLocation(i % 8, {8 + (i % 6) * 40, "
                "60 + (i // 6) * 40, 20 + (i % 6) * 40, 64 + (i // 6) * 40}) end\n";
        code += "for i = 0, 7 do registerCellAreaTriggerEvent({8 + i * 30, 120, 24 + i * 30, 126}) end\n";
        script.getLuaScript().loadCode(code, "triggers");
    }

    void frame() { world.updateAllFactionUnits(); }

    ZorvanBench::GameBenchContent content;
    const TechTree *tree;
    // Before the world, which points at it until its units are gone.
    TimedScriptManager script;
    World world;
    Game game;
};

void runWalkingFrames(benchmark::State &state, bool triggers) {
    ScriptMatch match;
    match.walkers();
    if (triggers) {
        match.registerTriggers();
    }
    // Out of the stop skill and onto the move.
    for (int frame = 0; frame < 100; ++frame) {
        match.frame();
    }
    match.script.seconds = 0.0;
    match.script.checks = 0;
    const double start = ZorvanBench::threadSeconds();
    for (auto _ : state) {
        match.frame();
    }
    const double seconds = ZorvanBench::threadSeconds() - start;
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = seconds * 1e3 / frames;
    state.counters["trigger_check_ms_per_frame"] = match.script.seconds * 1e3 / frames;
    state.counters["trigger_checks_per_frame"] = static_cast<double>(match.script.checks) / frames;
    state.counters["units"] = factionCount * unitsPerFaction;
    state.counters["script_errors"] = match.script.getErrorCount();
}

void BM_WalkingUnitsWithCellTriggers(benchmark::State &state) { runWalkingFrames(state, true); }
BENCHMARK(BM_WalkingUnitsWithCellTriggers)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_WalkingUnitsWithoutTriggers(benchmark::State &state) { runWalkingFrames(state, false); }
BENCHMARK(BM_WalkingUnitsWithoutTriggers)->Unit(benchmark::kMillisecond)->Iterations(300);

// A unit every fourth cell both ways: every 5 x 5 square holds one, so no
// spaced spot exists for a new unit anywhere within the search's rings.
void BM_CreateUnitFindsNoRoom(benchmark::State &state) {
    ScriptMatch match;
    for (int x = 0; x < 2 * mapSurfaceSide; x += 4) {
        for (int y = 0; y < 2 * mapSurfaceSide; y += 4) {
            match.addUnit(1, Vec2i(x, y));
        }
    }
    const std::string typeName = match.walker(match.world.getFaction(0))->getName(false);
    const Vec2i center(mapSurfaceSide, mapSurfaceSide);
    long long refused = 0;
    for (auto _ : state) {
        try {
            match.world.createUnit(typeName, 0, center, true);
        } catch (const Shared::Platform::talvor_runtime_error &) {
            ++refused;
        }
    }
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["units_on_map"] = match.world.getFaction(1)->getUnitCount();
    state.counters["units_made"] = match.world.getFaction(0)->getUnitCount();
}
BENCHMARK(BM_CreateUnitFindsNoRoom)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
