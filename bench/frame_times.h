#pragma once

// The thread CPU milliseconds of a match's frames as benchmark counters.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace ZorvanBench {

// The value below which the share (0 to 1) of the values lie; 1 is the
// largest.
inline double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

inline double mean(const std::vector<double> &values) {
    double sum = 0.0;
    for (double value : values) {
        sum += value;
    }
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// name_mean_ms and name_max_ms; with spread also name_median_ms and
// name_p99_ms.
inline void reportFrameTimes(benchmark::State &state, const std::string &name, const std::vector<double> &milliseconds,
                             bool spread) {
    state.counters[name + "_mean_ms"] = mean(milliseconds);
    state.counters[name + "_max_ms"] = percentile(milliseconds, 1.0);
    if (spread) {
        state.counters[name + "_median_ms"] = percentile(milliseconds, 0.5);
        state.counters[name + "_p99_ms"] = percentile(milliseconds, 0.99);
    }
}

}  // namespace ZorvanBench
