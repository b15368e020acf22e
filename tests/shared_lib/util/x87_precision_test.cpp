#include "util/x87_precision.h"

#include <gtest/gtest.h>

using namespace Shared::Util;

namespace {

// Restores the thread's control word, whatever a test left behind.
class X87Precision : public ::testing::Test {
protected:
    void SetUp() override { saved = streflopGetX87ControlWord(); }
    void TearDown() override { streflopSetX87ControlWord(saved); }

    uint16_t saved = 0;
};

#if defined(__x86_64__) || defined(__i386__)

TEST_F(X87Precision, ModesSetOnlyThePrecisionField) {
    // Start from a word with every precision bit and some other bits set, so a
    // switch that touched more than bits 8-9 would show.
    const uint16_t start = 0x0F7F;
    streflopSetX87ControlWord(start);
    ASSERT_EQ(start, streflopGetX87ControlWord());

    setSinglePrecisionMode();
    EXPECT_EQ(x87PrecisionSingle, streflopGetX87ControlWord() & x87PrecisionMask);
    EXPECT_EQ(start & ~x87PrecisionMask, streflopGetX87ControlWord() & ~x87PrecisionMask);

    setDoublePrecisionMode();
    EXPECT_EQ(x87PrecisionDouble, streflopGetX87ControlWord() & x87PrecisionMask);
    EXPECT_EQ(start & ~x87PrecisionMask, streflopGetX87ControlWord() & ~x87PrecisionMask);

    setSinglePrecisionMode();
    EXPECT_EQ(x87PrecisionSingle, streflopGetX87ControlWord() & x87PrecisionMask);
}

TEST_F(X87Precision, SinglePrecisionRoundsX87Arithmetic) {
    // 1 + 2^-30 needs more than 24 bits, 1 + 2^-60 more than 53.
    volatile long double one = 1.0L;
    volatile long double need30Bits = 0x1p-30L;
    volatile long double need60Bits = 0x1p-60L;
    streflopSetX87ControlWord(0x037F);  // the processor's default: 64-bit
    EXPECT_NE(1.0L, one + need60Bits);
    setSinglePrecisionMode();
    EXPECT_EQ(1.0L, one + need30Bits);
    setDoublePrecisionMode();
    EXPECT_NE(1.0L, one + need30Bits);
    EXPECT_EQ(1.0L, one + need60Bits);
}

#else

TEST_F(X87Precision, NoOpWithoutX87Unit) {
    setSinglePrecisionMode();
    setDoublePrecisionMode();
    EXPECT_EQ(0, streflopGetX87ControlWord());
}

#endif

}  // namespace
