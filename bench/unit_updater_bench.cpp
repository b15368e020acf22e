// One world frame of the unit updater in a battle: 8 factions of 200 units
// each, of the game's own tech tree, on a 256 x 256 cell map, four pairs of
// enemy lines facing each other across a gap. Every unit holds an attack
// order on the other line and enough hit points never to die, so that the
// fight stays the same from frame to frame: each frame every unit's skill
// advances and, at the end of a cycle, its order searches its range, aims,
// shoots or walks. Reports the thread CPU time per frame and the share of
// range searches the cell cache answered, with the searches made inline and
// with every faction's worker preparing them (then the frame's wall time
// counts, as the main thread waits for the workers), and the whole world
// frame around the units' phase with the workers on.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "bench_timing.h"

#include "facilities/game_paths.h"
#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/checksum.h"
#include "world/map.h"
#include "world/unit_updater.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int factionCount = 8;
const int unitsPerFaction = 200;
const int mapSurfaceSide = 128;  // 256 cells a side
const int lineLength = 200;
const int lineGap = 6;

class BattleMatch {
public:
    explicit BattleMatch(bool workers) : workers(workers) {
        char pattern[] = "/tmp/zorvan_updater_bench_XXXXXX";
        const char *made = mkdtemp(pattern);
        if (made == nullptr) {
            return;
        }
        settings = std::string(made) + "/";
        std::ofstream(settings + "game.ini") << "Windowed=true\nSoundVolumeFx=0\nSoundVolumeMusic=0\n"
                                                "SoundVolumeAmbient=0\n";
        Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                            Config::FileNamePair(settings + "game.ini", settings + "gameuser.ini"),
                            Config::FlagPair(true, false), "");
        setenv(gameDataEnvironmentVariable, (std::string(ZorvanBench::sourceRootDir()) + "/").c_str(), 1);
        Lang::getInstance().loadLanguage("english", false, true);
        Shared::Platform::setMainThreadId();
        tree.reset(new TechTree(TechTree::SearchPaths{std::string(ZorvanBench::sourceRootDir()) + "/techs/"}));
        Shared::Util::Checksum checksum;
        LoadedFileList loadedFiles;
        tree->loadByName("emberfield", {"highguard", "marshfolk"}, &checksum, loadedFiles, false);

        world.getMap()->initGrid(mapSurfaceSide, mapSurfaceSide);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(tree.get());
        world.setThisFactionIndex(0);
        world.setThisTeamIndex(0);
        // The warnings are counted, not sounded.
        world.setDisableAttackEffects(true);
        populate();
        world.getUnitUpdater()->init(&game);
        giveOrders();
    }
    ~BattleMatch() {
        Game::setInstance(nullptr);
        if (!settings.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(settings, ignored);
        }
    }

    void frame() { completed += world.updateAllFactionUnits(); }
    // The whole world frame: the units' phase and all that comes with it.
    void worldFrame() {
        world.update();
        ++completed;
    }

    const UnitUpdater *updater() { return world.getUnitUpdater(); }
    long long completed = 0;

private:
    static Vec2i linePos(int faction, int i) {
        const int pair = faction / 2;
        const int row = pair * 60 + 20 + (faction % 2) * lineGap;
        return Vec2i(20 + i % lineLength, row + (i / lineLength) * 2);
    }

    // Each faction's size-1 fighters in turn, on a line of its own; the
    // two factions of a pair are of different teams.
    void populate() {
        int id = 1;
        for (int f = 0; f < factionCount; ++f) {
            const FactionType *type = tree->getType(f % tree->getTypeCount());
            Faction *faction = world.addFaction();
            faction->init(type, ctHuman, tree.get(), &world, f, f % 2, f, f == 0, true, nullptr, workers);
            std::vector<const UnitType *> fighters;
            for (int t = 0; t < type->getUnitTypeCount(); ++t) {
                const UnitType *unitType = type->getUnitType(t);
                if (unitType->hasSkillClass(scMove) && unitType->hasSkillClass(scAttack) &&
                    unitType->getSize() == 1 && unitType->getFirstCommandTypeOfClass(ccAttack) != nullptr) {
                    fighters.push_back(unitType);
                }
            }
            for (int i = 0; i < unitsPerFaction; ++i) {
                Unit *unit = new Unit(id++, new UnitPathBasic(), linePos(f, i), fighters[i % fighters.size()],
                                      faction, world.getMap(), 0);
                unit->create(false);
                unit->born(nullptr);
            }
        }
    }

    void giveOrders() {
        for (int f = 0; f < factionCount; ++f) {
            Faction *faction = world.getFaction(f);
            const int enemy = f % 2 == 0 ? f + 1 : f - 1;
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                Unit *unit = faction->getUnit(i);
                unit->setHp(1000000000);
                unit->setEp(1000000000);
                unit->giveCommand(
                    new Command(unit->getType()->getFirstCommandTypeOfClass(ccAttack), linePos(enemy, i)));
                // Out of the stop skill, so that the first cycle ends and the
                // order starts.
                unit->setCurrSkill(scMove);
            }
        }
    }

    bool workers;
    std::string settings;
    std::unique_ptr<TechTree> tree;
    World world;
    Game game;
};

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void runBattleFrames(benchmark::State &state, BattleMatch &match, bool wallTime, bool wholeWorld = false) {
    // Into the fight first: lines closing in, first shots.
    for (int frame = 0; frame < 200; ++frame) {
        match.frame();
    }
    const int64_t hitsBefore = match.updater()->getRangeCacheHits();
    const int64_t missesBefore = match.updater()->getRangeCacheMisses();
    const double start = wallTime ? wallSeconds() : ZorvanBench::threadSeconds();
    for (auto _ : state) {
        if (wholeWorld) {
            match.worldFrame();
        } else {
            match.frame();
        }
    }
    const double seconds = (wallTime ? wallSeconds() : ZorvanBench::threadSeconds()) - start;
    const double hits = static_cast<double>(match.updater()->getRangeCacheHits() - hitsBefore);
    const double misses = static_cast<double>(match.updater()->getRangeCacheMisses() - missesBefore);
    state.counters["ms_per_frame"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["range_cache_hit_rate"] = hits + misses > 0.0 ? hits / (hits + misses) : 0.0;
    state.counters["searches_per_frame"] = (hits + misses) / static_cast<double>(state.iterations());
    state.counters["units"] = factionCount * unitsPerFaction;
    benchmark::DoNotOptimize(match.completed);
}

void BM_UpdaterBattleFrame(benchmark::State &state) {
    BattleMatch match(false);
    runBattleFrames(state, match, false);
}
BENCHMARK(BM_UpdaterBattleFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_UpdaterBattleFrameWorkersOn(benchmark::State &state) {
    BattleMatch match(true);
    runBattleFrames(state, match, true);
}
BENCHMARK(BM_UpdaterBattleFrameWorkersOn)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_WorldUpdateBattleFrameWorkersOn(benchmark::State &state) {
    BattleMatch match(true);
    runBattleFrames(state, match, true, true);
}
BENCHMARK(BM_WorldUpdateBattleFrameWorkersOn)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

}  // namespace
