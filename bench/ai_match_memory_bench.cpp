// A headless match of eight computer players (seven of the mega level and
// one of the ultra, each on a team of its own) on the game's eight-player
// map, stepped by the match's own world step (Game::stepWorld) for 60 game
// minutes, as a player's machine meets it: every step timed on the wall
// clock and in the main thread's CPU time, the heap in use read every game
// second, the process's resident memory and heap at every game minute, and
// the heap in use once the match is gone.
//
// What it holds the match to, each figure beside its bound:
// - the heap's peak (heap_peak_bound_mb): memory the match takes and does
//   not need shows as a higher level, however flat it stays afterwards;
// - the heap in use after the match ended (heap_after_bound_mb): what a
//   match leaves behind stays in the menus and under the next match;
// - the growth per game minute after the 15th (growth_bound_mb_per_min):
//   the caches of sight circles and range cells fill to their bounds while
//   the units spread over the map in the first game minutes, after that
//   memory stays flat.
// A figure over its bound fails the run (the benchmark reports an error).
// The longest step, the steps over the 25-ms step and the mean step are
// printed beside them, with a digest of every frame's world checksum, so
// that two builds run side by side show the same match. The series goes to
// standard error.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/zorvan_game/world/settings_match.h"
#include "eight_computer_players.h"
#include "game_bench_content.h"
#include "match_memory.h"
#include "world/world.h"

namespace {

using namespace Zorvan::Game;

const int framesPerSecond = 40;
const int framesPerMinute = framesPerSecond * 60;
const int matchMinutes = 60;
const int settledMinute = 15;
const std::vector<int> reportedMinutes = {5, 15, 30, 45, 60};
// Flat: what stays of the growth once the caches are full is the resource
// targets' cache, bounded by the resource cells of the map, and the heap's
// own rounding.
const double growthBoundMbPerMinute = 0.02;
// The match needs some 77 MB of heap at its peak (the sight circles' cache,
// the range cells, the factions' resource target grids, the units and the
// map); the bound leaves a few MB over that, where a cache that keeps what it
// should forget, or lists kept at every power of two they grew through, pass
// it by tens of MB.
const double heapPeakBoundMb = 80.0;
// Without the match the process holds its content and settings, some 4.5 MB.
const double heapAfterBoundMb = 10.0;
const double stepBudgetMs = 25.0;

double threadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double processCpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's peak resident memory (VmHWM), in MB.
double peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// The longest step by either clock and where it fell, and the frames of the
// longest steps in main-thread CPU time: a step that only one build makes
// long falls on a frame of its own, where the load's noise falls anywhere.
struct StepTimes {
    static constexpr std::size_t keptLongest = 8;
    double longestWallMs = 0.0;
    int longestWallFrame = 0;
    // Longest first.
    std::vector<std::pair<double, int>> longestCpu;
    int overBudget = 0;
    double totalWallMs = 0.0;
    int steps = 0;

    void add(int frame, double wallMs, double cpuMs) {
        if (wallMs > longestWallMs) {
            longestWallMs = wallMs;
            longestWallFrame = frame;
        }
        if (longestCpu.size() < keptLongest || cpuMs > longestCpu.back().first) {
            const auto place = std::find_if(longestCpu.begin(), longestCpu.end(),
                                            [cpuMs](const std::pair<double, int> &kept) { return cpuMs > kept.first; });
            longestCpu.insert(place, std::make_pair(cpuMs, frame));
            if (longestCpu.size() > keptLongest) {
                longestCpu.pop_back();
            }
        }
        overBudget += wallMs > stepBudgetMs ? 1 : 0;
        totalWallMs += wallMs;
        ++steps;
    }
};

// FNV-1a over the frames' checksums in turn.
void digestFrame(uint64_t &digest, uint32_t frameChecksum) {
    for (int shift = 0; shift < 32; shift += 8) {
        digest = (digest ^ ((frameChecksum >> shift) & 0xffu)) * 1099511628211ull;
    }
}

void BM_EightComputerPlayersMemoryOverAnHour(benchmark::State &state) {
    ZorvanBench::GameBenchContent content("/tmp/zorvan_ai_memory_bench_XXXXXX");
    if (content.getTree() == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ZorvanTest::HeadlessFor headless(true);
    ZorvanBench::useHeadlessMatchSettings(content.getFolder());
    for (auto _ : state) {
        std::unique_ptr<Game> game = ZorvanBench::startEightComputerPlayers();
        std::vector<ZorvanBench::MinuteMemory> perMinute;
        StepTimes steps;
        double heapPeak = ZorvanBench::heapMegabytes();
        int heapPeakFrame = 0;
        uint64_t checksums = 14695981039346656037ull;
        const double cpuStart = processCpuSeconds();
        for (int minute = 1; minute <= matchMinutes; ++minute) {
            for (int i = 0; i < framesPerMinute; ++i) {
                const double cpuBefore = threadCpuMs();
                const auto wallBefore = std::chrono::steady_clock::now();
                game->stepWorld();
                const double wallMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
                const int frame = game->getWorld()->getFrameCount();
                steps.add(frame, wallMs, threadCpuMs() - cpuBefore);
                digestFrame(checksums, game->getWorld()->getFrameCRC());
                if (frame % framesPerSecond == 0) {
                    const double heap = ZorvanBench::heapMegabytes();
                    if (heap > heapPeak) {
                        heapPeak = heap;
                        heapPeakFrame = frame;
                    }
                }
            }
            perMinute.push_back(ZorvanBench::memoryNow());
            std::fprintf(stderr, "game minute %d: %.1f MB resident, %.1f MB heap, %d factions standing\n", minute,
                         perMinute.back().resident, perMinute.back().heap,
                         ZorvanBench::factionsStanding(*game->getWorld()));
        }
        const double cpuSeconds = processCpuSeconds() - cpuStart;
        const int standing = ZorvanBench::factionsStanding(*game->getWorld());
        game.reset();
        const double heapAfter = ZorvanBench::heapMegabytes();
        const double residentPeak = peakResidentMegabytes();

        state.counters["longest_step_ms"] = steps.longestWallMs;
        state.counters["longest_step_main_cpu_ms"] = steps.longestCpu.front().first;
        state.counters["steps_over_25ms"] = steps.overBudget;
        state.counters["mean_step_ms"] = steps.totalWallMs / steps.steps;
        state.counters["process_cpu_s"] = cpuSeconds;
        state.counters["heap_peak_mb"] = heapPeak;
        state.counters["heap_peak_bound_mb"] = heapPeakBoundMb;
        state.counters["resident_peak_mb"] = residentPeak;
        state.counters["heap_after_match_mb"] = heapAfter;
        state.counters["heap_after_bound_mb"] = heapAfterBoundMb;
        state.counters["factions_standing_at_end"] = standing;
        const bool flat = ZorvanBench::reportMemorySeries(state, perMinute, reportedMinutes, settledMinute,
                                                          growthBoundMbPerMinute);
        std::fprintf(stderr,
                     "steps: longest %.2f ms at frame %d (main thread CPU: longest %.2f ms at frame %d), %d over "
                     "%.0f ms, mean %.3f ms; process CPU %.1f s\n"
                     "frame checksums of %d frames: digest %016llx\n"
                     "heap: peak %.1f MB at frame %d (bound %.1f), %.1f MB after the match (bound %.1f); peak "
                     "resident %.1f MB\n",
                     steps.longestWallMs, steps.longestWallFrame, steps.longestCpu.front().first,
                     steps.longestCpu.front().second,
                     steps.overBudget, stepBudgetMs, steps.totalWallMs / steps.steps, cpuSeconds, steps.steps,
                     static_cast<unsigned long long>(checksums), heapPeak, heapPeakFrame, heapPeakBoundMb, heapAfter,
                     heapAfterBoundMb, residentPeak);
        std::string longest;
        for (const auto &step : steps.longestCpu) {
            longest += " " + std::to_string(step.second) + ":" + std::to_string(step.first).substr(0, 5);
        }
        std::fprintf(stderr, "longest steps in main-thread CPU (frame:ms):%s\n", longest.c_str());
        std::string over;
        if (heapPeak > heapPeakBoundMb) over += " heap peak over its bound;";
        if (heapAfter > heapAfterBoundMb) over += " heap after the match over its bound;";
        if (!flat) over += " memory growing after game minute 15;";
        if (!over.empty()) {
            std::fprintf(stderr, "FAILED:%s\n", over.c_str());
            state.SkipWithError(("the match's memory:" + over).c_str());
        }
    }
}

}  // namespace

BENCHMARK(BM_EightComputerPlayersMemoryOverAnHour)->Unit(benchmark::kSecond)->Iterations(1);
