// The mod center's catalogue read: 1,000 tech-tree lines against installed
// content, each line summing the ".xml" files of its installed copy (user
// folder first, then the game's own). BM_CatalogueFirstParse reads every
// file anew (file sums forgotten before each pass), as the first visit of
// the mod center does; BM_CatalogueSecondParse reads the catalogue again with
// the file sums of the first pass still known, as after an install.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "network/mod_catalogue.h"
#include "platform/common/crc_cache.h"
#include "util/checksum.h"

using Zorvan::Game::ModCatalogue;
using Zorvan::Game::ModContentFolders;

namespace {

const int kLines = 1000;
const int kInstalledTrees = 300;  // every third line's tree is in the user folder, a few more in the game's
const int kFilesPerTree = 8;

// Folders of installed tech trees and the catalogue reply, made once.
struct InstalledTechs {
    std::string base;
    ModContentFolders folders;
    std::string reply;

    InstalledTechs() {
        char pattern[] = "/tmp/zorvan_mod_catalogue_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        base = std::string(pattern) + "/";
        folders.installed = base + "data/techs";
        folders.user = base + "user/techs";
        std::filesystem::create_directories(base + "cache");
        Shared::PlatformCommon::setCrcCacheFolder(base + "cache/");
        for (int tree = 0; tree < kInstalledTrees; ++tree) {
            const std::string name = "tree_" + std::to_string(tree * 3);
            const std::string folder = (tree % 10 == 0 ? folders.installed : folders.user) + "/" + name;
            for (int file = 0; file < kFilesPerTree; ++file) {
                const std::string path = folder + "/factions/f" + std::to_string(file) + "/unit.xml";
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                std::ofstream(path) << "<?xml version=\"1.0\"?>\n<unit>\n\t<!-- unit " << file << " -->\n"
                                    << "\t<skill name=\"attack\" speed=\"" << tree * file << "\"/>\n</unit>\n";
            }
        }
        for (int line = 0; line < kLines; ++line) {
            reply += "tree_" + std::to_string(line) + "|4|" + std::to_string(1000 + line) +
                     "|A tree of the benchmark|http://127.0.0.1/techs/tree_" + std::to_string(line) + ".7z|\n";
        }
    }
    ~InstalledTechs() { std::filesystem::remove_all(base); }
};

InstalledTechs &installed() {
    static InstalledTechs content;
    return content;
}

void BM_CatalogueFirstParse(benchmark::State &state) {
    InstalledTechs &content = installed();
    ModCatalogue catalogue(ModCatalogue::Kind::techTrees);
    catalogue.setReply(content.reply);
    for (auto _ : state) {
        state.PauseTiming();
        Shared::Util::resetFolderCrcCaches();
        state.ResumeTiming();
        catalogue.reparse(content.folders, {});
        benchmark::DoNotOptimize(catalogue.getTable().size());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CatalogueFirstParse)->Unit(benchmark::kMillisecond);

void BM_CatalogueSecondParse(benchmark::State &state) {
    InstalledTechs &content = installed();
    ModCatalogue catalogue(ModCatalogue::Kind::techTrees);
    catalogue.setReply(content.reply);
    Shared::Util::resetFolderCrcCaches();
    catalogue.reparse(content.folders, {});
    for (auto _ : state) {
        catalogue.reparse(content.folders, {});
        benchmark::DoNotOptimize(catalogue.getTable().size());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CatalogueSecondParse)->Unit(benchmark::kMillisecond);

}  // namespace
