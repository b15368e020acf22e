// A match's map start: the map file read onto the grid with the shipped tech
// tree and tileset, then the terrain prepared (smoothing with cliffs, normals,
// cell heights, water flags, colours, waves), at 128, 256 and 512 surface
// cells a side. The maps are written at start by the helper below: rolling
// ground from 0 to 20 with lakes below the water level, woods, rocks and ore.
// Reports the time per map and, as "per_cell", the time per surface cell.

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "map/map_file_header.h"
#include "types/tech_tree.h"
#include "util/headless_mode.h"
#include "world/map.h"
#include "world/tileset.h"

namespace {

using Zorvan::Game::Map;
using Zorvan::Game::TechTree;
using Zorvan::Game::Tileset;

// Times reading a map file and preparing its terrain, over content that is made once. The first
// call of content() builds a BenchContent, which sets up the configuration, loads the tech tree
// and tileset and has writeBenchMap write one file per size. BM_MapLoadAndPrepare then finds its
// file by side length and loads it into a new Map in each iteration. The map files are computed
// from formulas with no random source. The folder that holds them is removed when the static
// object is destroyed at exit.
void writeBenchMap(const std::string &path, int side) {
    Shared::Map::MapFileHeader header;
    // The header goes to the file as raw bytes, so clearing it first gives every field not set
    // below, and the rest of the title, a defined zero.
    std::memset(&header, 0, sizeof(header));
    header.version = Shared::Map::mapver_2;
    header.maxFactions = 4;
    header.width = side;
    header.height = side;
    header.heightFactor = 3;
    header.waterLevel = 4;
    std::snprintf(reinterpret_cast<char *>(header.title), Shared::Map::MAP_TITLE_LENGTH, "bench %d", side);
    header.version2.magic = Shared::Map::MAP_V2_MAGIC;
    header.version2.cliffLevel = 4;
    header.version2.cameraHeight = 30;
    std::ofstream out(path, std::ios::binary);
    // The parts follow each other without separators: header, start positions, heights, surfaces,
    // objects. The order of the writes is therefore the file's layout.
    out.write(reinterpret_cast<const char *>(&header), sizeof(header));
    for (int i = 0; i < header.maxFactions; ++i) {
        // Puts the four starts at the quarter points: for side 128 they are (32, 32), (96, 32),
        // (32, 96) and (96, 96).
        const int32_t start[2] = {side / 4 + (i % 2) * side / 2, side / 4 + (i / 2) * side / 2};
        out.write(reinterpret_cast<const char *>(start), sizeof(start));
    }
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    std::vector<float> heights(cells);
    std::vector<int8_t> surfaces(cells);
    std::vector<int8_t> objects(cells);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Cells are stored row by row: with side 128, x 5 and y 2 give index 261.
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x);
            // The waves keep ground between 1 and 19, so some of it can fall below the water level
            // of 4. Above 14 it is raised by 4: 13.9 stays and 14.1 becomes 18.1, so neighbours on
            // either side of 14 differ by more than the cliffLevel of 4.
            const double ground = 10.0 + 6.0 * std::sin(x * 0.11) * std::cos(y * 0.07) + 3.0 * std::sin((x + y) * 0.23);
            // Terraces make the cliffs.
            heights[i] = static_cast<float>(ground > 14.0 ? ground + 4.0 : ground);
            // Surfaces run from 1 to 5 in patches 7 cells wide and 5 high: x 20 and y 12 give 1 +
            // (2 + 2) % 5 = 5.
            surfaces[i] = static_cast<int8_t>(1 + (x / 7 + y / 5) % 5);
            const unsigned hash = static_cast<unsigned>(x * 73856093) ^ static_cast<unsigned>(y * 19349663);
            const unsigned roll = hash % 100;
            // Of the 100 rolls, 0 to 6 give object 1, 7 to 9 give one of 2 to 10, 10 gives 11 and
            // the other 89 leave the cell empty. The middle case picks by hash / 100, digits the
            // roll did not use: hash 1208 has roll 8 and gives 2 + 12 % 9 = 5.
            objects[i] = static_cast<int8_t>(roll < 7 ? 1 : roll < 10 ? 2 + static_cast<int>(hash / 100 % 9)
                                                                        : roll == 10 ? 11 : 0);
        }
    }
    out.write(reinterpret_cast<const char *>(heights.data()), static_cast<std::streamsize>(cells * sizeof(float)));
    out.write(reinterpret_cast<const char *>(surfaces.data()), static_cast<std::streamsize>(cells));
    out.write(reinterpret_cast<const char *>(objects.data()), static_cast<std::streamsize>(cells));
}

// The shipped tech tree and tileset, loaded headless, and the bench maps in a
// temporary folder removed when the process ends.
class BenchContent {
public:
    BenchContent() {
        // mkdtemp writes the folder's name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zorvan_map_bench_XXXXXX";
        const char *made = mkdtemp(pattern);
        if (made == nullptr) return;
        root = std::string(made) + "/";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before Config is given its name.
        std::ofstream(root + "game.ini") << "Windowed=true\n";
        Zorvan::Game::Config::getInstance(
            Zorvan::Game::Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
            Zorvan::Game::Config::FileNamePair(root + "game.ini", root + "gameuser.ini"),
            Zorvan::Game::Config::FlagPair(true, false), "");
        const std::string source = std::string(ZorvanBench::sourceRootDir()) + "/";
        setenv(Zorvan::Game::gameDataEnvironmentVariable, source.c_str(), 1);
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, true);
        // Set before the tech tree and tileset are loaded, so that both loads run in this mode.
        Shared::Util::headlessMode = true;
        techTree.reset(new TechTree(TechTree::SearchPaths{source + "techs/"}));
        // The loaders ask for a checksum and a file list; both are dropped when the constructor
        // ends.
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList loadedFiles;
        techTree->loadByName("emberfield", {"highguard", "marshfolk"}, &checksum, loadedFiles, false);
        tileset.reset(new Tileset());
        tileset->loadTileset({source + "tilesets/"}, "fenland", &checksum, loadedFiles);
        for (int side : {128, 256, 512}) writeBenchMap(mapPath(side), side);
    }
    ~BenchContent() {
        // root stays empty when no folder could be made, and then there is nothing to remove.
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    std::string mapPath(int side) const { return root + "bench" + std::to_string(side) + ".qvm"; }

    std::string root;
    std::unique_ptr<TechTree> techTree;
    std::unique_ptr<Tileset> tileset;
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static keeps the loading and map writing to one time.
BenchContent &content() {
    static BenchContent bench;
    return bench;
}

void BM_MapLoadAndPrepare(benchmark::State &state) {
    const int side = static_cast<int>(state.range(0));
    BenchContent &bench = content();
    const std::string path = bench.mapPath(side);
    for (auto _ : state) {
        // The map lives for one iteration, so its construction and destruction are timed too. load
        // has to come before init, which prepares the terrain that was read.
        Map map;
        map.load(path, bench.techTree.get(), bench.tileset.get());
        map.init(bench.tileset.get());
        benchmark::DoNotOptimize(map.getMaxMapHeight());
    }
    const double cells = static_cast<double>(side) * side;
    // The flags multiply the cells by the iterations, divide by the time and invert the result,
    // which leaves seconds per cell: 16384 cells in 16.384 ms come out as one microsecond.
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Each size here needs a file of the same side from BenchContent's constructor, so a new size must
// be added in both places.
BENCHMARK(BM_MapLoadAndPrepare)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace
