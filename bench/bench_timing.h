#pragma once

// Timing helpers of the side-by-side benchmarks: a measured call and its anchor
// run in turn in every iteration, and the median of the per-iteration ratios
// is reported, so that a preempted iteration does not move the figure.
//
// The time is the thread's own CPU time (kernel time spent for it included),
// not the wall clock: on a machine shared with other work the wall clock
// mostly measures the waits for a processor.
#include <time.h>

#include <algorithm>
#include <vector>

namespace ZorvanBench {

inline double threadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU time of all the process's threads together.
inline double processSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds of thread CPU time the call takes.
template <typename Call>
double threadSecondsOf(Call call) {
    const double start = threadSeconds();
    call();
    return threadSeconds() - start;
}

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Collects one ratio (measured / anchor) per iteration.
class RatioSamples {
public:
    void add(double measured, double anchor) {
        if (anchor > 0.0) {
            ratios.push_back(measured / anchor);
        }
    }
    double median() const { return ZorvanBench::median(ratios); }

private:
    std::vector<double> ratios;
};

}  // namespace ZorvanBench
