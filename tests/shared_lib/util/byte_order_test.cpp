/*
 * Checks PlatformByteOrder, which turns numbers from host order into a little-endian common order
 * and back. Two byte helpers build values from raw memory and lay them open again, so results can
 * be compared byte by byte. The first tests use the real host order; the later ones pass the order
 * as a flag to convert and convertArray, so the swapping branch also runs on a little-endian
 * machine.
 */
#include "util/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using Shared::Util::PlatformByteOrder;

namespace {

// The vector must hold at least sizeof(T) bytes. Copying with memcpy avoids reading the buffer
// through a pointer of another type.
template <typename T>
T fromBytes(std::vector<unsigned char> bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

template <typename T>
std::vector<unsigned char> bytesOf(T value) {
    std::vector<unsigned char> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

TEST(ByteOrder, HostIsLittleEndian) {
    // The targets of this build are little-endian; the host test must agree with
    // what the compiler knows.
    EXPECT_EQ(__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__, PlatformByteOrder::isBigEndianHost<uint32_t>());
    EXPECT_EQ(__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__, PlatformByteOrder::isBigEndianHost<float>());
}

// On a little-endian host the common order is the host order: values come back
// bit for bit, odd float patterns and extreme integers included.
TEST(ByteOrder, LittleEndianHostKeepsEveryBit) {
    if (PlatformByteOrder::isBigEndianHost<int32_t>()) {
        GTEST_SKIP() << "big-endian host";
    }
    // In little-endian memory these bytes are 0x7FC00001, a quiet NaN with a payload bit set. A
    // NaN never equals itself, so only its bytes can be compared.
    const float nan = fromBytes<float>({0x01, 0x00, 0xC0, 0x7F});
    EXPECT_EQ(bytesOf(nan), bytesOf(PlatformByteOrder::fromCommonEndian(nan)));
    EXPECT_EQ(bytesOf(nan), bytesOf(PlatformByteOrder::toCommonEndian(nan)));
    EXPECT_EQ(std::numeric_limits<int64_t>::min(),
              PlatformByteOrder::fromCommonEndian(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(std::numeric_limits<int16_t>::min(),
              PlatformByteOrder::toCommonEndian(std::numeric_limits<int16_t>::min()));
    EXPECT_EQ(0x12345678u, PlatformByteOrder::toCommonEndian(uint32_t(0x12345678u)));
    EXPECT_EQ(-2, PlatformByteOrder::fromCommonEndian(int8_t(-2)));

    std::vector<uint32_t> values = {1, 0xDEADBEEF, 0};
    const std::vector<uint32_t> before = values;
    PlatformByteOrder::fromCommonEndianArray(values.data(), values.size());
    PlatformByteOrder::toCommonEndianArray(values.data(), values.size());
    EXPECT_EQ(before, values);
}

// The stored little-endian bytes of a file decode to the right value.
TEST(ByteOrder, DecodesStoredLittleEndianBytes) {
    EXPECT_EQ(0x04030201u, PlatformByteOrder::fromCommonEndian(fromBytes<uint32_t>({1, 2, 3, 4})));
    EXPECT_EQ(0x0807060504030201ull,
              PlatformByteOrder::fromCommonEndian(fromBytes<uint64_t>({1, 2, 3, 4, 5, 6, 7, 8})));
    // The stored bytes read as 0x3F800000, the bit pattern of 1.0f.
    EXPECT_EQ(1.0f, PlatformByteOrder::fromCommonEndian(fromBytes<float>({0x00, 0x00, 0x80, 0x3F})));
}

// The flag true means a big-endian host. A single byte has nothing to reverse, so int8_t comes
// back unchanged.
TEST(ByteOrder, BigEndianHostReversesBytes) {
    EXPECT_EQ(0x3412, PlatformByteOrder::convert(uint16_t(0x1234), true));
    EXPECT_EQ(0x78563412u, PlatformByteOrder::convert(uint32_t(0x12345678u), true));
    EXPECT_EQ(0x0807060504030201ull, PlatformByteOrder::convert(uint64_t(0x0102030405060708ull), true));
    EXPECT_EQ(int8_t(-7), PlatformByteOrder::convert(int8_t(-7), true));
    // The smallest int32_t is 0x80000000; reversed, its bytes give 0x00000080, or 128.
    EXPECT_EQ(int32_t(0x00000080), PlatformByteOrder::convert(std::numeric_limits<int32_t>::min(), true));

    const float nan = fromBytes<float>({0x01, 0x00, 0xC0, 0x7F});
    EXPECT_EQ((std::vector<unsigned char>{0x7F, 0xC0, 0x00, 0x01}), bytesOf(PlatformByteOrder::convert(nan, true)));
    EXPECT_EQ(bytesOf(nan), bytesOf(PlatformByteOrder::convert(PlatformByteOrder::convert(nan, true), true)));

    // Reversing twice restores the value, so one conversion serves both directions, for negative
    // numbers too.
    const int64_t value = -1234567890123LL;
    EXPECT_EQ(value, PlatformByteOrder::convert(PlatformByteOrder::convert(value, true), true));
}

TEST(ByteOrder, ArrayConversion) {
    std::vector<uint32_t> values = {0x01020304u, 0xA0B0C0D0u};
    PlatformByteOrder::convertArray(values.data(), values.size(), true);
    EXPECT_EQ((std::vector<uint32_t>{0x04030201u, 0xD0C0B0A0u}), values);

    std::vector<uint32_t> untouched = {0x01020304u};
    PlatformByteOrder::convertArray(untouched.data(), untouched.size(), false);
    EXPECT_EQ(0x01020304u, untouched[0]);
    // A count of zero must leave the data alone even when swapping is on, and a null pointer must
    // be accepted with it.
    PlatformByteOrder::convertArray(untouched.data(), 0, true);
    EXPECT_EQ(0x01020304u, untouched[0]);
    PlatformByteOrder::convertArray(static_cast<uint32_t *>(nullptr), 0, true);
}

}  // namespace
