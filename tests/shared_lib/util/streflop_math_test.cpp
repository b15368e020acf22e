#include "util/streflop_math.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "streflop_math_o0_part.h"

using namespace Shared::Util;

namespace {

uint32_t bitsOf(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits;
}

float floatOf(uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof(x));
    return x;
}

// Equal bit patterns, or both NaN (whatever their payloads).
bool sameFloat(float a, float b) {
    return bitsOf(a) == bitsOf(b) || (std::isnan(a) && std::isnan(b));
}

// Distance in units in the last place between a float result and an exact
// (double) value.
double ulpError(float result, double exact) {
    const double ulp = std::ldexp(1.0, std::max(std::ilogb(static_cast<float>(exact)), -126) - 23);
    return std::fabs(static_cast<double>(result) - exact) / ulp;
}

#if defined(__SANITIZE_ADDRESS__)
// Instrumented builds check every 13th pattern: still every exponent and sign,
// in a time the sanitizers allow.
const uint64_t patternStride = 13;
#else
const uint64_t patternStride = 1;
#endif

// The processor's square root, which IEEE-754 requires to be correctly rounded,
// without the C library's errno handling for negative arguments.
float hardwareSqrt(float x) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
#else
    return std::sqrt(x);
#endif
}

// The bit-by-bit root equals the correctly rounded root for every one of the
// 2^32 patterns.
TEST(StreflopSqrt, EqualsCorrectlyRoundedRootForEveryFloat) {
    const unsigned threads = std::max(2u, std::min(16u, std::thread::hardware_concurrency()));
    const uint64_t total = uint64_t(1) << 32;
    std::atomic<uint64_t> mismatches{0};
    std::atomic<uint32_t> oneMismatch{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            uint64_t local = 0;
            for (uint64_t i = t * patternStride; i < total; i += threads * patternStride) {
                const float x = floatOf(static_cast<uint32_t>(i));
                if (!sameFloat(streflopSqrtf(x), hardwareSqrt(x)) && local++ == 0) {
                    oneMismatch = static_cast<uint32_t>(i);
                }
            }
            mismatches += local;
        });
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    EXPECT_EQ(0u, mismatches.load()) << "one at pattern 0x" << std::hex << oneMismatch.load();
}

struct UnaryCase {
    const char *name;
    float (*function)(float);
    float argument;
    float expected;
};

TEST(StreflopEdgeCases, UnaryFunctions) {
    const float inf = INFINITY;
    const float nan = NAN;
    const float smallestSubnormal = floatOf(1);
    const UnaryCase cases[] = {
        {"sqrt", streflopSqrtf, -0.0f, -0.0f},
        {"sqrt", streflopSqrtf, -1.0f, nan},
        {"sqrt", streflopSqrtf, inf, inf},
        {"sqrt", streflopSqrtf, -inf, nan},
        {"sqrt", streflopSqrtf, smallestSubnormal, 0x1.6a09e6p-75f},  // 2^-74.5 rounded
        {"sqrt", streflopSqrtf, 4.0f, 2.0f},
        {"sqrt", streflopSqrtf, 2.25f, 1.5f},
        {"atan", streflopAtanf, 0x1p40f, 1.5707964f},
        {"atan", streflopAtanf, -0x1p40f, -1.5707964f},
        {"atan", streflopAtanf, 1e-10f, 1e-10f},
        {"atan", streflopAtanf, nan, nan},
        {"atan", streflopAtanf, -0.0f, -0.0f},
        {"floor", streflopFloorf, -0.5f, -1.0f},
        {"floor", streflopFloorf, -0.0f, -0.0f},
        {"floor", streflopFloorf, 0.5f, 0.0f},
        {"floor", streflopFloorf, -2.5f, -3.0f},
        {"floor", streflopFloorf, 2.0f, 2.0f},
        {"floor", streflopFloorf, 8388608.0f, 8388608.0f},
        {"floor", streflopFloorf, -8388609.0f, -8388609.0f},
        {"floor", streflopFloorf, 3.0e38f, 3.0e38f},
        {"floor", streflopFloorf, inf, inf},
        {"floor", streflopFloorf, nan, nan},
        {"fabs", streflopFabsf, -0.0f, 0.0f},
        {"fabs", streflopFabsf, -inf, inf},
        {"sin", streflopSinf, inf, nan},
        {"sin", streflopSinf, nan, nan},
        {"sin", streflopSinf, -0.0f, -0.0f},
        {"cos", streflopCosf, -inf, nan},
        {"cos", streflopCosf, nan, nan},
        {"cos", streflopCosf, 0.0f, 1.0f},
        // Near multiples of pi/2 and far out, as the reference fdlibm gives them.
        {"sin", streflopSinf, 1.5707964f, floatOf(0x3f800000)},
        {"cos", streflopCosf, 1.5707964f, floatOf(0xb33bbd2e)},
        {"sin", streflopSinf, 3.1415927f, floatOf(0xb3bbbd2e)},
        {"cos", streflopCosf, 3.1415927f, floatOf(0xbf800000)},
        {"sin", streflopSinf, 1e5f, floatOf(0x3d126d55)},
        {"cos", streflopCosf, 1e5f, floatOf(0xbf7fd61c)},
        {"sin", streflopSinf, 1e30f, floatOf(0xbf4a89b0)},
        {"cos", streflopCosf, 1e30f, floatOf(0xbf1c9222)},
        // Large arguments whose reduced fraction lies just past one half: the
        // reduction must step to the next multiple of pi/2 (else sin(2.7e26)
        // comes out a million units in the last place off).
        {"sin", streflopSinf, floatOf(0x4709d62e), floatOf(0xbe40622a)},
        {"sin", streflopSinf, floatOf(0x6b5d9a20), floatOf(0x35718557)},
    };
    for (const UnaryCase &c : cases) {
        const float result = c.function(c.argument);
        EXPECT_TRUE(sameFloat(c.expected, result))
            << c.name << "(" << c.argument << ") = " << result << " (0x" << std::hex << bitsOf(result) << "), expected "
            << c.expected << " (0x" << bitsOf(c.expected) << ")";
    }
}

struct BinaryCase {
    const char *name;
    float x;
    float y;
    float expected;
};

float atan2Case(float y, float x) {
    return streflopAtan2f(y, x);
}

TEST(StreflopEdgeCases, Atan2Fmod) {
    const float inf = INFINITY;
    const float nan = NAN;
    const float pi = 3.1415927f;
    const float piOver2 = 1.5707964f;
    const float piOver4 = 0.78539819f;
    // x and y in the argument order of the function: atan2(y, x), fmod(x, y).
    const BinaryCase cases[] = {
        {"atan2", 0.0f, 1.0f, 0.0f},
        {"atan2", -0.0f, 1.0f, -0.0f},
        {"atan2", 0.0f, -1.0f, pi},
        {"atan2", -0.0f, -1.0f, -pi},
        {"atan2", 1.0f, 0.0f, piOver2},
        {"atan2", -1.0f, 0.0f, -piOver2},
        {"atan2", 1.0f, -0.0f, piOver2},
        {"atan2", inf, inf, piOver4},
        {"atan2", -inf, inf, -piOver4},
        {"atan2", inf, -inf, 3.0f * piOver4},
        {"atan2", -inf, -inf, -3.0f * piOver4},
        {"atan2", 5.0f, inf, 0.0f},
        {"atan2", -5.0f, inf, -0.0f},
        {"atan2", 5.0f, -inf, pi},
        {"atan2", -5.0f, -inf, -pi},
        {"atan2", inf, 5.0f, piOver2},
        {"atan2", -inf, -5.0f, -piOver2},
        {"atan2", nan, 1.0f, nan},
        {"atan2", 1.0f, nan, nan},
        {"atan2", 1.0f, 1.0f, piOver4},
        {"atan2", 0x1p100f, 1e-10f, piOver2},   // y far above x
        {"atan2", 1e-30f, -1e30f, pi},           // y far below a negative x
        {"atan2", -1e-30f, 1e30f, -0.0f},       // the quotient underflows
        {"fmod", 5.5f, 5.5f, 0.0f},
        {"fmod", -5.5f, 5.5f, -0.0f},
        {"fmod", 3.0f, 0.0f, nan},
        {"fmod", inf, 1.0f, nan},
        {"fmod", 1.0f, nan, nan},
        {"fmod", 1.0f, inf, 1.0f},
        {"fmod", 1.0f, 3.0f, 1.0f},
        {"fmod", 7.0f, 2.0f, 1.0f},
        {"fmod", -7.0f, 2.0f, -1.0f},
        {"fmod", 7.0f, -2.0f, 1.0f},
        {"fmod", 6.0f, 2.0f, 0.0f},
        {"fmod", -6.0f, 2.0f, -0.0f},
        {"fmod", 3e38f, floatOf(3), floatOf(1)},  // result in the subnormals
        {"fmod", 5.25f, 1.5f, 0.75f},
    };
    for (const BinaryCase &c : cases) {
        const bool isAtan2 = std::strcmp(c.name, "atan2") == 0;
        const float result = isAtan2 ? atan2Case(c.x, c.y) : streflopFmodf(c.x, c.y);
        EXPECT_TRUE(sameFloat(c.expected, result)) << c.name << "(" << c.x << ", " << c.y << ") = " << result
                                                    << " (0x" << std::hex << bitsOf(result) << "), expected "
                                                    << c.expected << " (0x" << bitsOf(c.expected) << ")";
    }
}

TEST(StreflopEdgeCases, Atan2WithUnitXIsAtan) {
    for (float y = -10.0f; y <= 10.0f; y += 0.37f) {
        EXPECT_EQ(bitsOf(streflopAtanf(y)), bitsOf(streflopAtan2f(y, 1.0f))) << y;
    }
}

TEST(StreflopEdgeCases, Scalbn) {
    const float inf = INFINITY;
    const float smallestSubnormal = floatOf(1);
    const struct {
        float x;
        int n;
        float expected;
    } cases[] = {
        {1.0f, 200, inf},
        {-1.0f, 200, -inf},
        {1.0f, -200, 0.0f},
        {-1.0f, -200, -0.0f},
        {smallestSubnormal, 60000, inf},
        {1.0f, 60000, inf},
        {1.0f, -60000, 0.0f},
        {1.0f, INT32_MAX, inf},
        {smallestSubnormal, INT32_MIN, 0.0f},
        {smallestSubnormal, 149, 1.0f},
        {1.0f, -149, smallestSubnormal},
        {1.5f, -149, floatOf(2)},   // rounded to even
        {1.0f, -150, 0.0f},         // halfway to the smallest subnormal: even is zero
        {1.25f, -150, smallestSubnormal},
        {3.0f, 4, 48.0f},
        {-0.0f, 10, -0.0f},
        {inf, -10, inf},
        {0x1p-130f, 3, 0x1p-127f},
        {0x1.fffffep127f, 1, inf},
    };
    for (const auto &c : cases) {
        const float result = streflopScalbnf(c.x, c.n);
        EXPECT_TRUE(sameFloat(c.expected, result)) << "scalbn(" << c.x << ", " << c.n << ") = " << result;
    }
    EXPECT_TRUE(std::isnan(streflopScalbnf(NAN, 3)));
}

TEST(StreflopEdgeCases, CopysignAndRemPio2) {
    EXPECT_EQ(bitsOf(-2.0f), bitsOf(streflopCopysignf(2.0f, -0.0f)));
    EXPECT_EQ(bitsOf(2.0f), bitsOf(streflopCopysignf(-2.0f, 1.0f)));

    // The head and tail together hold x - n*pi/2 to far more than float
    // precision. Beyond 2^7*pi/2 only n mod 8 is returned, so the check is taken
    // modulo 4pi; far out only the size of the remainder is checked.
    const long double piOver2 = 1.570796326794896619231321691639751442L;
    const float arguments[] = {0.5f, 2.0f, -2.0f, 1.5707964f, 100.0f, -201.0f, 1e5f, -123456.7f, 1e30f, -3e38f};
    for (float x : arguments) {
        float y[2];
        const int32_t n = streflopRemPio2f(x, y);
        if (std::fabs(x) < 1e6f) {
            long double exact = static_cast<long double>(x) - static_cast<long double>(n) * piOver2;
            exact -= std::nearbyint(exact / (8 * piOver2)) * 8 * piOver2;
            EXPECT_NEAR(static_cast<double>(exact), static_cast<double>(y[0]) + y[1], 1e-9) << x;
        }
        EXPECT_LE(std::fabs(y[0]), 0.7854f) << x;
    }
}

// Floor, fmod and scalbn are exact, so the C library's results must be met bit
// for bit over a broad sample of patterns.
TEST(StreflopExactFunctions, MatchCLibraryOverSample) {
    uint64_t mismatches = 0;
    uint32_t state = 12345;
    for (uint64_t i = 0; i < (uint64_t(1) << 32); i += 2039) {
        const float x = floatOf(static_cast<uint32_t>(i));
        state = state * 1664525u + 1013904223u;
        // A divisor of any size, and one of a size near x's.
        const float y = floatOf(state);
        const float yNear = floatOf((static_cast<uint32_t>(i) & 0x807fffffu) ^ (state & 0x0f800000u));
        const int n = static_cast<int>(state % 600) - 300;
        mismatches += !sameFloat(streflopFloorf(x), std::floor(x));
        mismatches += !sameFloat(streflopFmodf(x, y), std::fmod(x, y));
        mismatches += !sameFloat(streflopFmodf(x, yNear), std::fmod(x, yNear));
        mismatches += !sameFloat(streflopScalbnf(x, n), std::scalbn(x, n));
        if (mismatches != 0) {
            ADD_FAILURE() << "pattern 0x" << std::hex << i << " with 0x" << state;
            break;
        }
    }
    EXPECT_EQ(0u, mismatches);
}

// Arguments for the trigonometric checks: patterns spread over the whole float
// range, a fine grid over [-20, 20], and the floats around multiples of pi/2.
std::vector<float> trigonometricArguments() {
    std::vector<float> arguments;
    for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 65521) {
        arguments.push_back(floatOf(static_cast<uint32_t>(bits)));
    }
    for (int k = -20480; k <= 20480; ++k) {
        arguments.push_back(static_cast<float>(k) / 1024.0f);
    }
    for (int n = 1; n <= 20000; ++n) {
        const uint32_t nearest = bitsOf(static_cast<float>(n) * 1.5707964f);
        for (uint32_t d = 0; d < 3; ++d) {
            arguments.push_back(floatOf(nearest - 1 + d));
        }
    }
    return arguments;
}

// Within one and a half units in the last place of the double-precision
// library's value (the single-precision polynomials reach about 1.35): catches a
// wrong coefficient or a broken reduction step.
TEST(StreflopAccuracy, TrigonometryWithinUlpBound) {
    for (float x : trigonometricArguments()) {
        if (!std::isfinite(x)) {
            continue;
        }
        ASSERT_LT(ulpError(streflopSinf(x), std::sin(static_cast<double>(x))), 1.5) << "sin(" << x << ")";
        ASSERT_LT(ulpError(streflopCosf(x), std::cos(static_cast<double>(x))), 1.5) << "cos(" << x << ")";
    }
}

TEST(StreflopAccuracy, ArcTangentWithinOneUlp) {
    uint32_t state = 99;
    for (uint64_t i = 0; i < (uint64_t(1) << 32); i += 65537) {
        const float y = floatOf(static_cast<uint32_t>(i));
        state = state * 1664525u + 1013904223u;
        const float x = floatOf(state);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            continue;
        }
        ASSERT_LT(ulpError(streflopAtanf(y), std::atan(static_cast<double>(y))), 1.0) << "atan(" << y << ")";
        const double exact = std::atan2(static_cast<double>(y), static_cast<double>(x));
        if (exact != 0.0) {
            ASSERT_LT(ulpError(streflopAtan2f(y, x), exact), 2.0) << "atan2(" << y << ", " << x << ")";
        }
    }
}

void appendBits(std::vector<unsigned char> &bytes, float value) {
    const uint32_t bits = bitsOf(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>(bits >> shift));
    }
}

// The CRC-32 of the little-endian sine and cosine bits of every argument, as the
// reference fdlibm single-precision functions give them once their large
// reduction takes the step past one half in every case.
const uLong goldenSinCosCrc = 0xc772b9fe;

// Optimised and unoptimised builds of the same source give the same bits, and
// those bits are the recorded ones.
TEST(StreflopDeterminism, SameBitsAtO0AndO2) {
    const std::vector<float> arguments = trigonometricArguments();
    std::vector<unsigned char> bytes;
    bytes.reserve(arguments.size() * 8);
    uint64_t differences = 0;
    for (float x : arguments) {
        const float sine = streflopSinf(x);
        const float cosine = streflopCosf(x);
        differences += !sameFloat(sine, StreflopAtO0::sinf(x));
        differences += !sameFloat(cosine, StreflopAtO0::cosf(x));
        differences += !sameFloat(streflopSqrtf(x), StreflopAtO0::sqrtf(x));
        differences += !sameFloat(streflopAtan2f(x, 0.75f - x), StreflopAtO0::atan2f(x, 0.75f - x));
        appendBits(bytes, sine);
        appendBits(bytes, cosine);
    }
    EXPECT_EQ(0u, differences);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
    EXPECT_EQ(goldenSinCosCrc, crc) << std::hex << "crc 0x" << crc << " over " << std::dec << arguments.size()
                                    << " arguments";
}

}  // namespace
