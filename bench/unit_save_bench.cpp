// Units in saved games: 8 factions of 200 live units each (1,600) of the
// game's own tech tree on a 128 x 128 cell map, half of them walking with an
// order and a path. BM_SaveUnits writes every unit's "Unit" node into a
// faction node per faction; BM_LoadUnits reads them all back into a new
// match. Reports the thread CPU milliseconds per pass and the bytes of the
// saved XML text per unit.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "game_bench_content.h"

#include "game/game.h"
#include "global/game_settings.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/world.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

namespace {

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

const int factionCount = 8;
const int unitsPerFaction = 200;

// A world with the factions set up on the map, made the running game's.
struct BenchWorld {
    explicit BenchWorld(const TechTree *tree) {
        world.getMap()->initGrid(64, 64);
        game.setWorld(&world);
        Game::setInstance(&game);
        world.setTechTree(tree);
        world.setThisFactionIndex(0);
        for (int f = 0; f < factionCount; ++f) {
            Faction *faction = world.addFaction();
            faction->init(tree->getType(f % tree->getTypeCount()), ctHuman, tree, &world, f, f, f, f == 0, true,
                          nullptr, false);
        }
    }
    ~BenchWorld() { Game::setInstance(nullptr); }

    World world;
    Game game;
};

const CommandType *moveCommandOf(const UnitType *type) {
    for (int i = 0; i < type->getCommandTypeCount(); ++i) {
        if (type->getCommandType(i)->getClass() == ccMove) {
            return type->getCommandType(i);
        }
    }
    return nullptr;
}

class BenchMatch {
public:
    BenchMatch() : content("/tmp/zorvan_unit_save_bench_XXXXXX") {
        if (content.getTree() == nullptr) {
            return;
        }
        // Paths are planned on the main thread only.
        Shared::Platform::setMainThreadId();
        populate();
        save(saved);
    }
    ~BenchMatch() {
        loaded.reset();
        live.reset();
    }

    // Every unit of the live match into one faction node per faction of root.
    void save(XmlTree &root) const {
        root.init("Game");
        for (int f = 0; f < live->world.getFactionCount(); ++f) {
            XmlNode *factionNode = root.getRootNode()->addChild("Faction");
            const Faction *faction = live->world.getFaction(f);
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                faction->getUnit(i)->saveGame(factionNode);
            }
        }
    }

    // A new match with no units, for readUnits.
    void newMatch() {
        loaded.reset();
        loaded.reset(new BenchWorld(content.getTree()));
    }

    // The saved units read into the new match.
    void readUnits() {
        for (int f = 0; f < factionCount; ++f) {
            Faction *faction = loaded->world.getFaction(f);
            for (const XmlNode *unitNode : saved.getRootNode()->getChild("Faction", f)->getChildList("Unit")) {
                faction->addUnit(Unit::loadGame(unitNode, &settings, faction, &loaded->world));
            }
        }
    }

    double bytesPerUnit() const {
        const std::string path = content.getFolder() + "units.xml";
        saved.save(path);
        return static_cast<double>(std::filesystem::file_size(path)) / unitCount();
    }

    int unitCount() const { return factionCount * unitsPerFaction; }

private:
    void populate() {
        live.reset(new BenchWorld(content.getTree()));
        int id = 1;
        for (int f = 0; f < factionCount; ++f) {
            Faction *faction = live->world.getFaction(f);
            const std::vector<Unit *> units =
                ZorvanBench::placeBenchUnits(faction, live->world.getMap(), f, unitsPerFaction, id);
            for (size_t i = 0; i < units.size(); ++i) {
                Unit *unit = units[i];
                const Vec2i pos = unit->getPos();
                if (i % 2 == 1) {
                    unit->giveCommand(new Command(moveCommandOf(unit->getType()), Vec2i(64, 64)));
                    unit->setCurrSkill(scMove);
                    unit->setTargetPos(Vec2i(64, 64));
                    for (int step = 1; step <= 8; ++step) {
                        unit->getPath()->add(Vec2i(pos.x + step, pos.y));
                    }
                }
                unit->update();
            }
        }
    }

    ZorvanBench::GameBenchContent content;
    std::unique_ptr<BenchWorld> live;
    std::unique_ptr<BenchWorld> loaded;
    GameSettings settings;
    XmlTree saved;
};

BenchMatch &benchMatch() {
    static BenchMatch match;
    return match;
}

void BM_SaveUnits(benchmark::State &state) {
    BenchMatch &match = benchMatch();
    XmlTree tree;
    double seconds = 0.0;
    for (auto _ : state) {
        seconds += ZorvanBench::threadSecondsOf([&] { match.save(tree); });
    }
    state.counters["ms_per_pass"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["bytes_per_unit"] = match.bytesPerUnit();
    state.counters["units"] = match.unitCount();
}
BENCHMARK(BM_SaveUnits)->Unit(benchmark::kMillisecond);

void BM_LoadUnits(benchmark::State &state) {
    BenchMatch &match = benchMatch();
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        match.newMatch();
        state.ResumeTiming();
        seconds += ZorvanBench::threadSecondsOf([&] { match.readUnits(); });
    }
    state.counters["ms_per_pass"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["units"] = match.unitCount();
}
BENCHMARK(BM_LoadUnits)->Unit(benchmark::kMillisecond);

}  // namespace
