// A whole running match of eight factions with 200 more units each, on the
// game's eight-player map, saved to a file and set up again from it: the
// time of the save (world node and file), of the load (file, content and
// the world's set-up from the node), and the file's size.

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "../tests/zorvan_game/world/settings_match.h"
#include "bench_timing.h"
#include "game_bench_content.h"

#include "global/config.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "world/world.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

namespace {

using namespace Zorvan::Game;

const int factionCount = 8;
const int extraUnitsPerFaction = 200;
const char *const mapPath = ZORVAN_SOURCE_DIR "/maps/eight_hollows.qvm";

// A match of the game's own tech tree set up from its settings, the way the
// match loads one: content first, then the world's set-up (from a saved
// node when one is given).
class BenchMatch : public ZorvanTest::SettingsMatch {
public:
    explicit BenchMatch(const Shared::Xml::XmlNode *savedWorld = nullptr) {
        Setup setup;
        setup.techFolders = {std::string(ZORVAN_SOURCE_DIR) + "/techs/"};
        setup.tech = "emberfield";
        setup.factionTypes = {"highguard", "marshfolk"};
        setup.mapPath = mapPath;
        setup.slots = slotsInTurn(factionCount, "highguard", "marshfolk", 2);
        setup.savedWorld = savedWorld;
        startFromSettings(setup);
    }
    ~BenchMatch() {
        world->end();
        endMatch();
    }

    // Each faction's mobile unit types of size 1 in turn, placed around its
    // start location.
    int addUnits() {
        int added = 0;
        for (int f = 0; f < world->getFactionCount(); ++f) {
            Faction *faction = world->getFaction(f);
            const FactionType *type = faction->getType();
            std::vector<const UnitType *> mobile;
            for (int t = 0; t < type->getUnitTypeCount(); ++t) {
                if (type->getUnitType(t)->hasSkillClass(scMove) && type->getUnitType(t)->getSize() == 1) {
                    mobile.push_back(type->getUnitType(t));
                }
            }
            const Vec2i start = world->getMap()->getStartLocation(faction->getStartLocationIndex());
            for (int i = 0; i < extraUnitsPerFaction && !mobile.empty(); ++i) {
                Unit *unit = new Unit(world->getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0),
                                      mobile[i % mobile.size()], faction, world->getMap(), 0);
                if (!world->placeUnit(start, 60, unit, false)) {
                    delete unit;
                    break;
                }
                unit->create(false);
                unit->born(nullptr);
                ++added;
            }
        }
        return added;
    }
};

void BM_WorldSaveAndLoad8x200(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_world_save_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("the game's content did not load");
        return;
    }
    const std::string path = content.getFolder() + "saved.xml";
    // The day clock reads the day's length and may sound: the sound
    // renderer reads its volumes.
    Config::getInstance().setString("DayTime", "1000", true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        Config::getInstance().setString(key, "80", true);
    }
    std::unique_ptr<BenchMatch> running(new BenchMatch());
    // A running day clock, as a loaded tileset starts it.
    running->world->getTimeFlow()->init(running->world->getTileset());
    const int added = running->addUnits();
    for (int frame = 0; frame < 5; ++frame) {
        running->world->update();
    }
    double saveSeconds = 0.0;
    double loadSeconds = 0.0;
    for (auto _ : state) {
        saveSeconds += ZorvanBench::threadSecondsOf([&] {
            Shared::Xml::XmlTree tree;
            tree.init("talvor-saved-game");
            running->world->saveGame(tree.getRootNode()->addChild("Game"));
            tree.save(path);
        });
        loadSeconds += ZorvanBench::threadSecondsOf([&] {
            Shared::Xml::XmlTree tree;
            tree.load(path);
            BenchMatch resumed(tree.getRootNode()->getChild("Game")->getChild("World"));
            benchmark::DoNotOptimize(resumed.world->getFrameCount());
        });
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["save_ms"] = saveSeconds * 1000.0 / iterations;
    state.counters["load_ms"] = loadSeconds * 1000.0 / iterations;
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["units"] = static_cast<double>(added);
    running.reset();
}

}  // namespace

BENCHMARK(BM_WorldSaveAndLoad8x200)->Unit(benchmark::kMillisecond)->Iterations(3);
