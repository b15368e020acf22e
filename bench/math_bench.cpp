// The deterministic math against the C library, in nanoseconds per call.
// BM_StreflopSqrtfVsHardware times blocks of streflopSqrtf and of the SSE
// instruction alternately in one run and reports the time ratio as "ratio".
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_timing.h"
#include "util/streflop_math.h"

using namespace Shared::Util;

namespace {

// The count is a power of two, so the wrap in the loops below can be a bit mask rather than a
// division added to every timed call. One array of this size takes 16 KiB.
const size_t inputCount = 4096;

// Arguments of the size the simulation uses: distances, angles, map positions.
std::vector<float> makeInputs(float low, float high) {
    std::vector<float> inputs(inputCount);
    // A xorshift generator with a fixed seed: the same range gives the same inputs on every call,
    // so the two sides of a comparison work on identical arguments. The seed must not be zero, or
    // the state would stay zero for good.
    uint32_t state = 2463534242u;
    for (float &x : inputs) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The shift keeps the upper 24 bits, which a float holds exactly, and dividing by 2^24
        // gives a fraction from 0 to just under 1. For -100 to 100, a shifted value of 8388608 is
        // 0.5 and yields 0.
        x = low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
    return inputs;
}

template <typename Function>
void runUnary(benchmark::State &state, Function function, float low, float high) {
    const std::vector<float> inputs = makeInputs(low, high);
    size_t i = 0;
    for (auto _ : state) {
        // Without DoNotOptimize the compiler could drop an inlined call whose result nobody reads,
        // and the loop would time nothing. The time per iteration also holds the load and the
        // index step.
        benchmark::DoNotOptimize(function(inputs[i]));
        i = (i + 1) % inputCount;
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Function>
void runBinary(benchmark::State &state, Function function, float low, float high) {
    const std::vector<float> first = makeInputs(low, high);
    // The second argument's range is half the first's, widened by one at both ends: -100 to 100
    // becomes -51 to 51.
    const std::vector<float> second = makeInputs(low * 0.5f - 1.0f, high * 0.5f + 1.0f);
    size_t i = 0;
    for (auto _ : state) {
        // Both arrays come from the same seed, so at equal indices the second would be 0.51 times
        // the first for -100 to 100, and atan2 would see a single slope. Reading the second from
        // its end breaks that tie.
        benchmark::DoNotOptimize(function(first[i], second[inputCount - 1 - i]));
        i = (i + 1) % inputCount;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StreflopSqrtf(benchmark::State &state) { runUnary(state, streflopSqrtf, 0.0f, 10000.0f); }
void BM_LibcSqrtf(benchmark::State &state) { runUnary(state, [](float x) { return std::sqrt(x); }, 0.0f, 10000.0f); }
float hardwareSqrtf(float x) { return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x))); }

template <typename Function>
double secondsOfBlock(Function function, const std::vector<float> &inputs) {
    // The clock is read around the whole block of 4096 calls, since reading it around each call
    // would swamp a single square root.
    return ZorvanBench::threadSecondsOf([&] {
        for (float x : inputs) {
            benchmark::DoNotOptimize(function(x));
        }
    });
}

void BM_StreflopSqrtfVsHardware(benchmark::State &state) {
    const std::vector<float> inputs = makeInputs(0.0f, 10000.0f);
    ZorvanBench::RatioSamples ratios;
    for (auto _ : state) {
        // Both blocks run within one iteration, so a change of the processor's speed during the
        // run touches both sides of a pair, and the median discounts the odd disturbed pair.
        const double ours = secondsOfBlock(streflopSqrtf, inputs);
        ratios.add(ours, secondsOfBlock(hardwareSqrtf, inputs));
    }
    state.counters["ratio"] = ratios.median();
    // Items are counted as 4096 per iteration although 8192 roots are taken, and the iteration's
    // own time spans both blocks: the counter is the result to read here.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}

void BM_StreflopSinf(benchmark::State &state) { runUnary(state, streflopSinf, -100.0f, 100.0f); }
void BM_LibcSinf(benchmark::State &state) { runUnary(state, [](float x) { return std::sin(x); }, -100.0f, 100.0f); }
void BM_StreflopCosf(benchmark::State &state) { runUnary(state, streflopCosf, -100.0f, 100.0f); }
void BM_LibcCosf(benchmark::State &state) { runUnary(state, [](float x) { return std::cos(x); }, -100.0f, 100.0f); }
// The inputs are spread linearly, so the smallest non-zero fraction already gives about 6e22.
// Practically all arguments are therefore huge, which exercises the reduction to one period rather
// than the sine itself.
void BM_StreflopSinfLarge(benchmark::State &state) { runUnary(state, streflopSinf, 1e6f, 1e30f); }
void BM_LibcSinfLarge(benchmark::State &state) { runUnary(state, [](float x) { return std::sin(x); }, 1e6f, 1e30f); }
void BM_StreflopAtan2f(benchmark::State &state) { runBinary(state, streflopAtan2f, -100.0f, 100.0f); }
void BM_LibcAtan2f(benchmark::State &state) {
    runBinary(state, [](float y, float x) { return std::atan2(y, x); }, -100.0f, 100.0f);
}
void BM_StreflopFloorf(benchmark::State &state) { runUnary(state, streflopFloorf, -1000.0f, 1000.0f); }
void BM_LibcFloorf(benchmark::State &state) { runUnary(state, [](float x) { return std::floor(x); }, -1000.0f, 1000.0f); }
void BM_StreflopFmodf(benchmark::State &state) { runBinary(state, streflopFmodf, -1000.0f, 1000.0f); }
void BM_LibcFmodf(benchmark::State &state) {
    runBinary(state, [](float x, float y) { return std::fmod(x, y); }, -1000.0f, 1000.0f);
}

}  // namespace

BENCHMARK(BM_StreflopSqrtf);
BENCHMARK(BM_LibcSqrtf);
BENCHMARK(BM_StreflopSqrtfVsHardware);
BENCHMARK(BM_StreflopSinf);
BENCHMARK(BM_LibcSinf);
BENCHMARK(BM_StreflopCosf);
BENCHMARK(BM_LibcCosf);
BENCHMARK(BM_StreflopSinfLarge);
BENCHMARK(BM_LibcSinfLarge);
BENCHMARK(BM_StreflopAtan2f);
BENCHMARK(BM_LibcAtan2f);
BENCHMARK(BM_StreflopFloorf);
BENCHMARK(BM_LibcFloorf);
BENCHMARK(BM_StreflopFmodf);
BENCHMARK(BM_LibcFmodf);
