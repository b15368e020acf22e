// Headless load of a large tech tree: 4 factions of 40 unit types, each with
// 8 skills and 8 commands, written once by scripts/make-bench-techtree into a
// temporary folder. Reports the load time and, as counters, the heap the
// loaded tree keeps and the growth of the process's peak resident size.

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "types/tech_tree.h"

extern char **environ;

namespace {

using Zorvan::Game::TechTree;

// A temporary installation: settings files, the game's English texts and the
// generated tree below techs/. Removed when the process ends.
class BenchInstallation {
public:
    BenchInstallation() {
        char pattern[] = "/tmp/zorvan_tech_bench_XXXXXX";
        const char *made = mkdtemp(pattern);
        if (made == nullptr) {
            return;
        }
        root = std::string(made) + "/";
        std::filesystem::create_directories(root + "data/lang");
        std::filesystem::copy_file(std::string(ZorvanBench::sourceRootDir()) + "/data/lang/english.lng",
                                   root + "data/lang/english.lng");
        std::ofstream(root + "game.ini") << "Windowed=true\n";
        // The settings files are named in full, before the data path is set.
        Zorvan::Game::Config::getInstance(
            Zorvan::Game::Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
            Zorvan::Game::Config::FileNamePair(root + "game.ini", root + "gameuser.ini"),
            Zorvan::Game::Config::FlagPair(true, false), "");
        setenv(Zorvan::Game::gameDataEnvironmentVariable, root.c_str(), 1);
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, true);
        generated = generateTree();
    }
    ~BenchInstallation() {
        if (!root.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }

    bool ready() const { return generated; }
    std::string techs() const { return root + "techs/"; }

private:
    // Runs the generator with fixed arguments, no shell.
    bool generateTree() const {
        std::vector<std::string> args = {"python3", std::string(ZorvanBench::sourceRootDir()) + "/scripts/make-bench-techtree",
                                         techs()};
        std::vector<char *> argv;
        for (std::string &arg : args) {
            argv.push_back(&arg[0]);
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int status = -1;
        const bool started = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string root;
    bool generated = false;
};

BenchInstallation &installation() {
    static BenchInstallation instance;
    return instance;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_TechTreeLoadHeadless(benchmark::State &state) {
    BenchInstallation &install = installation();
    if (!install.ready()) {
        state.SkipWithError("the benchmark tree could not be generated (python3 scripts/make-bench-techtree)");
        return;
    }
    const std::set<std::string> factions = {"faction0", "faction1", "faction2", "faction3"};
    const long peakBefore = peakResidentKilobytes();
    double keptHeapBytes = 0;
    for (auto _ : state) {
        // mallinfo2 walks the whole heap: it is no part of the load.
        state.PauseTiming();
        const size_t heapBefore = mallinfo2().uordblks;
        state.ResumeTiming();
        auto tree = std::make_unique<TechTree>(TechTree::SearchPaths{install.techs()});
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList loadedFiles;
        try {
            tree->loadByName("bench_tree", factions, &checksum, loadedFiles);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        benchmark::DoNotOptimize(tree.get());
        state.PauseTiming();
        keptHeapBytes = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore);
        if (tree->getTypeCount() != 4) {
            state.SkipWithError("the benchmark tree did not load its four factions");
        }
        tree.reset();
        state.ResumeTiming();
    }
    state.counters["kept_heap_bytes"] = keptHeapBytes;
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peakResidentKilobytes() - peakBefore);
    state.counters["unit_types"] = 4 * 40;
}
BENCHMARK(BM_TechTreeLoadHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
