// A whole running match of eight factions with 200 more units each, on the
// game's eight-player map, saved to a file and set up again from it: the
// time of the save (world node and file), of the load (file, content and
// the world's set-up from the node), and the file's size.

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "eight_hollows_match.h"
#include "game_bench_content.h"

#include "xml/xml_tree.h"

namespace {

using ZorvanBench::EightHollowsMatch;

void BM_WorldSaveAndLoad8x200(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_world_save_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("the game's content did not load");
        return;
    }
    const std::string path = content.getFolder() + "saved.xml";
    ZorvanBench::configureEightHollowsMatch();
    std::unique_ptr<EightHollowsMatch> running(new EightHollowsMatch());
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
            EightHollowsMatch resumed(tree.getRootNode()->getChild("Game")->getChild("World"));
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
