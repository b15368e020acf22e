// The saved-game list of a player with 1,000 saved games: the folder's listing
// the screen makes at its start and after each delete.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "menu/games/menu_state_load_game.h"

namespace {

class SavedGamesFolder {
public:
    explicit SavedGamesFolder(int count) {
        char pattern[] = "/tmp/zorvan_bench_saved_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "talvor-saved_20260101_%06d.xml", i);
            std::ofstream(folder + name) << "<talvor-saved-game/>";
            std::ofstream(folder + name + ".jpg") << "jpg";
        }
    }
    ~SavedGamesFolder() { std::filesystem::remove_all(folder); }
    const std::string &path() const { return folder; }

private:
    std::string folder;
};

void BM_ListThousandSavedGames(benchmark::State &state) {
    const SavedGamesFolder folder(1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Zorvan::Game::MenuStateLoadGame::listSavedGameNames(folder.path()));
    }
}
BENCHMARK(BM_ListThousandSavedGames)->Unit(benchmark::kMillisecond);

}  // namespace
