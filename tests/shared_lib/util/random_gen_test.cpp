/*
 * Pins down a linear congruential generator, next = (last * 1366 + 150889) % 714025, through its
 * draws, its state and its error texts. The tests first fix the raw sequence and the way seeds
 * become states, then the integer and float ranges built on a draw, and last the recorded caller
 * tags. Each test makes its own generators, so none depends on another's state. Many seed a chosen
 * state, draw once and read the state back, which shows both the value returned and whether the
 * draw advanced the sequence.
 */
#include "util/random_gen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::RandomGen;

namespace {

// The state whose next draw is 714024, the largest value of the recurrence.
const int32_t stateBeforeLargest = 555010;

// The int32_t parameters select the integer overload of randRange. Only talvor_runtime_error is
// turned into text; another exception type would pass through to the test.
std::string errorText(RandomGen &random, int32_t min, int32_t max) {
    try {
        random.randRange(min, max);
    } catch (const talvor_runtime_error &error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(RandomGenSequence, FromZeroStateFollowsRecurrence) {
    RandomGen random;
    const int32_t expected[] = {150889, 626063, 665022, 331141, 511670};
    for (int32_t value : expected) {
        EXPECT_EQ(value, random.rand());
    }
    // A raw draw is itself the new state, so the stored number equals the last value returned.
    EXPECT_EQ(511670, random.getLastNumber());
}

// As many draws as there are states, without a repeat, must visit each state once. The start state
// 0 is not marked beforehand, so it has to turn up as a draw, and it can only be the last one:
// after an earlier 0 the sequence would start over with 150889.
TEST(RandomGenSequence, FullPeriodVisitsEveryState) {
    RandomGen random;
    std::vector<bool> seen(RandomGen::modulus, false);
    for (int32_t i = 0; i < RandomGen::modulus; ++i) {
        const int32_t value = random.rand();
        // The range checks stop the test before a bad value is used as an index into seen.
        ASSERT_GE(value, 0);
        ASSERT_LT(value, RandomGen::modulus);
        ASSERT_FALSE(seen[value]) << "repeated after " << i << " draws";
        seen[value] = true;
    }
    EXPECT_EQ(0, random.getLastNumber());
}

TEST(RandomGenSequence, ValidStatesAreExactlyTheRecurrenceRange) {
    struct Case {
        int64_t value;
        bool valid;
    } const cases[] = {{-1, false}, {0, true}, {714024, true}, {714025, false}, {INT64_MIN, false}, {INT64_MAX, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.valid, RandomGen::isValidState(c.value)) << c.value;
    }
    // The largest state steps on without overflow to the value the recurrence
    // gives in exact arithmetic.
    RandomGen random;
    random.setLastNumber(714024);
    // The exact product and sum are 975507673, which still fits in 32 bits, and the remainder is
    // 149523.
    EXPECT_EQ(static_cast<int32_t>((714024LL * 1366 + 150889) % 714025), random.rand());
}

TEST(RandomGenSeed, SeedsAreBroughtIntoStateRange) {
    // C++ remainders take the sign of the dividend, so a negative one needs the modulus added:
    // INT32_MIN % 714025 is -410473, giving state 303552. A seed equal to the modulus wraps to 0.
    struct Case {
        int32_t seed;
        int32_t state;
    } cases[] = {
        {0, 0},
        {1000000, 285975},
        {714025, 0},
        // Negative seeds wrap into range instead of leaving a negative state
        // from which the integer range fails.
        {-700000, 14025},
        {-1, 714024},
        {INT32_MIN, INT32_MIN % 714025 + 714025},
        {INT32_MAX, INT32_MAX % 714025},
    };
    for (const Case &c : cases) {
        RandomGen random;
        random.init(c.seed);
        EXPECT_EQ(c.state, random.getLastNumber()) << "seed " << c.seed;
        random.setLastNumber(c.seed);
        EXPECT_EQ(c.state, random.getLastNumber()) << "stored " << c.seed;
    }
}

TEST(RandomGenSeed, NegativeSeedDrawsStayInRange) {
    RandomGen random;
    random.init(-700000);
    for (int i = 0; i < 1000; ++i) {
        const int32_t value = random.randRange(0, 9);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 9);
    }
}

// Expected values computed independently with float32 rounding after every step.
TEST(RandomGenIntRange, MatchesReferenceSequences) {
    // For seed 12345 the first draw moves the state to 591584, about 0.8285 of the modulus, which
    // lands on 82 in 0 to 99.
    struct Case {
        int32_t seed, min, max;
        std::vector<int32_t> values;
    } cases[] = {
        {12345, 0, 99, {82, 96, 76, 67, 33, 53, 19, 40}},
        {1, -5, 5, {-3, 0, 2, 4, -5, 2, -3, -2}},
        {714024, 10, 20, {12, 12, 11, 11, 14, 15, 10, 18}},
    };
    for (const Case &c : cases) {
        RandomGen random;
        random.init(c.seed);
        for (int32_t value : c.values) {
            EXPECT_EQ(value, random.randRange(c.min, c.max)) << "seed " << c.seed;
        }
    }
}

TEST(RandomGenIntRange, EdgesOfTheRange) {
    RandomGen random;
    EXPECT_EQ(2, random.randRange(0, 9));
    EXPECT_EQ(150889, random.getLastNumber());

    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(5, random.randRange(5, 5));
    }

    // 555010 * 1366 + 150889 is 758294549, which leaves 714024 after 1061 whole moduli. This top
    // state must give the upper bound itself, not one past it.
    random.init(stateBeforeLargest);
    EXPECT_EQ(9, random.randRange(0, 9));
    EXPECT_EQ(714024, random.getLastNumber());

    // The widest range does not overflow the span.
    random.init(stateBeforeLargest);
    EXPECT_LE(random.randRange(INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST(RandomGenIntRange, EveryStateLandsInsideRange) {
    const int32_t ranges[][2] = {{0, 1}, {0, 9}, {-5, 5}, {10, 20}, {-100000, 100000}, {0, 714024}};
    for (const auto &range : ranges) {
        RandomGen random;
        // The state is set afresh before each draw, since drawing advances it. Steps of 7 test
        // 102004 states per range, from 0 to 714021.
        for (int32_t state = 0; state < RandomGen::modulus; state += 7) {
            random.setLastNumber(state);
            const int32_t value = random.randRange(range[0], range[1]);
            ASSERT_GE(value, range[0]);
            ASSERT_LE(value, range[1]);
        }
    }
}

TEST(RandomGenIntRange, MinAboveMaxThrowsAndKeepsState) {
    RandomGen random;
    random.init(42);
    const std::string text = errorText(random, 3, 2);
    EXPECT_NE(std::string::npos, text.find("Shared::Util::RandomGen::randRange Line: ")) << text;
    EXPECT_NE(std::string::npos, text.find("] min > max, min = 3, max = 2")) << text;
    // Position 0 means the message begins with this prefix, not merely contains it.
    EXPECT_EQ(0u, text.find("In [")) << text;
    // A refused range uses up no draw, so the sequence carries on as if the call had not been
    // made.
    EXPECT_EQ(42, random.getLastNumber());
}

TEST(RandomGenFloatRange, MatchesReferenceSequences) {
    // Hexadecimal literals state each float exactly, and EXPECT_EQ compares without tolerance, so
    // a rounding difference in one step shows up. The first draw for seed 12345 is again about
    // 0.8285 of the way, here 0.657 between -1 and 1.
    struct Case {
        int32_t seed;
        float min, max;
        std::vector<float> values;
    } cases[] = {
        {12345, -1.0f, 1.0f, {0x1.5067dp-1f, 0x1.e0ed8p-1f, 0x1.0a77a2p-1f, 0x1.638434p-2f, -0x1.4ddb12p-2f, 0x1.01c2e4p-4f}},
        {77, 0.5f, 1.0f, {0x1.5bcf2cp-1f, 0x1.19adeap-1f, 0x1.3cab1ep-1f, 0x1.ef3084p-1f, 0x1.830ab2p-1f, 0x1.7168b6p-1f}},
        {3, 0.0f, 360.0f, {0x1.38917cp+6f, 0x1.0201c8p+8f, 0x1.2458b2p+6f, 0x1.8083f8p+7f, 0x1.03c7bap+8f, 0x1.4f4c8ap+8f}},
    };
    for (const Case &c : cases) {
        RandomGen random;
        random.init(c.seed);
        for (float value : c.values) {
            EXPECT_EQ(value, random.randRange(c.min, c.max)) << "seed " << c.seed;
        }
    }
}

TEST(RandomGenFloatRange, EdgesOfTheRange) {
    RandomGen random;
    // The first state over the modulus, 150889 / 714025, is 0.211322 to six decimals.
    EXPECT_FLOAT_EQ(0.211322f, random.randRange(0.0f, 1.0f));

    random.init(stateBeforeLargest);
    EXPECT_EQ(1.0f, random.randRange(0.0f, 1.0f));

    random.init(stateBeforeLargest - 1);
    EXPECT_EQ(0.0f, random.randRange(0.0f, 0.0f));
}

TEST(RandomGenFloatRange, MinAboveMaxThrowsAndKeepsState) {
    RandomGen random;
    random.init(42);
    try {
        random.randRange(1.5f, 0.5f);
        // FAIL records the failure and returns from the test, so by default the catch below does
        // not see it.
        FAIL() << "no error";
    } catch (const talvor_runtime_error &error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("] min > max, min = 1.500000, max = 0.500000"));
    }
    EXPECT_EQ(42, random.getLastNumber());
}

TEST(RandomGenFloatRange, HugeBoundsFailInsteadOfOverflowing) {
    // The six-decimal cut leaves the 64-bit range; the result falls outside the
    // bounds and is reported, the same on every machine.
    RandomGen random;
    random.init(stateBeforeLargest);
    EXPECT_THROW(random.randRange(1.0e20f, 1.0e30f), talvor_runtime_error);
    // Here the state has moved on, unlike with min above max: the bounds are in order, so the draw
    // takes place before its result is rejected.
    EXPECT_EQ(714024, random.getLastNumber());
}

TEST(RandomGenCallers, TagsAreRecordedInOrderUnlessDisabled) {
    RandomGen random;
    random.rand("a");
    random.randRange(0, 9, "b");
    random.rand("");
    // Each recorded tag is followed by a bar, the last one included.
    EXPECT_EQ("a|b|", random.getCallerHistoryText());
    EXPECT_THROW(random.randRange(9, 0, "refused"), talvor_runtime_error);
    EXPECT_THROW(random.randRange(1.0f, 0.0f, "refused"), talvor_runtime_error);
    EXPECT_EQ("a|b|", random.getCallerHistoryText()) << "a refused range records no caller";

    random.clearLastCaller();
    EXPECT_EQ("", random.getCallerHistoryText());

    // With tracking off, tagged draws record nothing, so a generator that is
    // never cleared does not grow.
    random.setDisableLastCallerTracking(true);
    random.rand("c");
    random.randRange(0.0f, 1.0f, "d");
    // The switch also covers a direct call, not just the tags passed along with draws.
    random.addLastCaller("e");
    EXPECT_EQ("", random.getCallerHistoryText());
}

TEST(RandomGenCallers, ATagChangesNoDraw) {
    // Both generators run in lockstep from one seed. If a tag cost an extra draw, the states would
    // part and later comparisons would fail too, whichever kind of draw caused it.
    RandomGen tagged;
    RandomGen untagged;
    tagged.init(12345);
    untagged.init(12345);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(untagged.rand(), tagged.rand("r"));
        ASSERT_EQ(untagged.randRange(-60, 60), tagged.randRange(-60, 60, "i"));
        ASSERT_EQ(untagged.randRange(-0.6f, 0.6f), tagged.randRange(-0.6f, 0.6f, "f"));
    }
}
