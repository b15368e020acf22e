// The joining player's content check against the host's CRCs (the map, the
// tileset and a large tech tree with its factions, all matching), as a new
// set of host settings with other content names starts it. Cold: the CRC
// cache is empty, in memory and on disk, so every file is read and summed.
// Warm: the sums come from the cache, as at every later change of the
// host's settings. Recorded, never a pass mark.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "menu/lobby/lobby_content_check.h"
#include "platform/common/crc_cache.h"
#include "platform/common/folder_checksum.h"
#include "util/checksum.h"

namespace {

using namespace Zorvan::Game;

const int kFactions = 30;
const int kUnitsPerFaction = 40;

// A unit's XML as content files are written: a few kilobytes each.
std::string unitXml(int faction, int unit) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<unit>\n";
    for (int skill = 0; skill < 40; ++skill) {
        text += "\t<skill name=\"skill_" + std::to_string(faction) + "_" + std::to_string(unit) + "_" +
                std::to_string(skill) + "\" speed=\"" + std::to_string(skill * 7 % 300) + "\"/>\n";
    }
    return text + "</unit>\n";
}

// The shipped settings and content over a user folder that holds the large
// tech tree "bigtree", and the host's settings naming it with its own CRCs.
class BenchContent {
public:
    BenchContent() {
        char folder[] = "/tmp/zorvan_content_check_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        user = std::string(folder) + "/";
        setenv("HOME", folder, 1);
        const std::string root = std::string(ZorvanBench::sourceRootDir()) + "/";
        Config &config = Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                                             Config::FileNamePair(root + "data/zorvan.ini", user + "user.ini"),
                                             Config::FlagPair(true, false), "");
        config.setBool("FirstTime", false, true);
        config.setString("UserData_Root", user, true);
        setenv(gameDataEnvironmentVariable, root.c_str(), 1);
        for (int faction = 0; faction < kFactions; ++faction) {
            const std::string name = "faction" + std::to_string(faction);
            factions.push_back(name);
            const std::string dir = user + "techs/bigtree/factions/" + name + "/units/";
            for (int unit = 0; unit < kUnitsPerFaction; ++unit) {
                std::filesystem::create_directories(dir + std::to_string(unit));
                std::ofstream(dir + std::to_string(unit) + "/unit.xml") << unitXml(faction, unit);
            }
        }
        // As the program's start names them: cache files without them are
        // never trusted.
        Shared::PlatformCommon::setCrcCacheVersionText("bench");
        Shared::PlatformCommon::setCrcCacheBuildText("bench");
        useEmptyCache();
        settings.setMap("twin_fords");
        settings.setTileset("fenland");
        settings.setTech("bigtree");
        LobbyContentCheck local;
        local.refresh(settings, factions);
        settings.setMapCRC(local.getMapCRC());
        settings.setTilesetCRC(local.getTilesetCRC());
        settings.setTechCRC(local.getTechCRC());
        settings.setFactionCRCList(local.getFactionCRCList());
    }
    ~BenchContent() {
        std::error_code ignored;
        std::filesystem::remove_all(user, ignored);
    }

    // A cache folder never used before, and nothing summed in memory.
    void useEmptyCache() {
        const std::string cache = user + "cache" + std::to_string(cacheCount++) + "/";
        std::filesystem::create_directories(cache);
        Shared::PlatformCommon::setCrcCacheFolder(cache);
        Shared::Util::resetFolderCrcCaches();
    }

    std::string user;
    int cacheCount = 0;
    std::vector<std::string> factions;
    GameSettings settings;
};

BenchContent &content() {
    static BenchContent instance;
    return instance;
}

void BM_LobbyContentCheckColdCache(benchmark::State &state) {
    BenchContent &bench = content();
    for (auto _ : state) {
        state.PauseTiming();
        bench.useEmptyCache();
        LobbyContentCheck check;
        state.ResumeTiming();
        check.refresh(bench.settings, bench.factions);
        benchmark::DoNotOptimize(check.anyDiffers(bench.settings));
    }
    state.counters["factions"] = kFactions;
    state.counters["files"] = kFactions * kUnitsPerFaction;
}
BENCHMARK(BM_LobbyContentCheckColdCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LobbyContentCheckWarmCache(benchmark::State &state) {
    BenchContent &bench = content();
    LobbyContentCheck check;
    check.refresh(bench.settings, bench.factions);
    for (auto _ : state) {
        check.forget();
        check.refresh(bench.settings, bench.factions);
        benchmark::DoNotOptimize(check.anyDiffers(bench.settings));
    }
    state.counters["factions"] = kFactions;
}
BENCHMARK(BM_LobbyContentCheckWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
