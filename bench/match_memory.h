#pragma once

// The process's memory read once a game minute in the long match benchmarks,
// and the counters made of the series: both figures at the minutes asked
// for and their growth per game minute after the caches have filled, beside
// the bound that counts as flat.

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace ZorvanBench {

struct MinuteMemory {
    double resident = 0.0;
    double heap = 0.0;
};

inline double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The heap's blocks in use, those mapped on their own included.
inline double heapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

inline MinuteMemory memoryNow() { return MinuteMemory{residentMegabytes(), heapMegabytes()}; }

// perMinute holds game minutes 1 to its size; settledMinute is the first of
// the flat part. Answers whether both figures stayed flat.
inline bool reportMemorySeries(benchmark::State &state, const std::vector<MinuteMemory> &perMinute,
                               const std::vector<int> &reportedMinutes, int settledMinute, double boundMbPerMinute) {
    for (int minute : reportedMinutes) {
        const MinuteMemory &memory = perMinute[static_cast<std::size_t>(minute - 1)];
        state.counters["rss_mb_at_" + std::to_string(minute) + "min"] = memory.resident;
        state.counters["heap_mb_at_" + std::to_string(minute) + "min"] = memory.heap;
    }
    const MinuteMemory &settled = perMinute[static_cast<std::size_t>(settledMinute - 1)];
    const double span = static_cast<double>(perMinute.size()) - settledMinute;
    const double residentGrowth = (perMinute.back().resident - settled.resident) / span;
    const double heapGrowth = (perMinute.back().heap - settled.heap) / span;
    const std::string after = std::to_string(settledMinute) + "min";
    state.counters["rss_growth_mb_per_min_after_" + after] = residentGrowth;
    state.counters["heap_growth_mb_per_min_after_" + after] = heapGrowth;
    state.counters["growth_bound_mb_per_min"] = boundMbPerMinute;
    const bool flat = residentGrowth < boundMbPerMinute && heapGrowth < boundMbPerMinute;
    std::fprintf(stderr, "after game minute %d: resident %+.3f MB, heap %+.3f MB a game minute (bound %.3f): %s\n",
                 settledMinute, residentGrowth, heapGrowth, boundMbPerMinute, flat ? "flat" : "GROWING");
    return flat;
}

}  // namespace ZorvanBench
