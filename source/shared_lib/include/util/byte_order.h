#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Shared { namespace Util {

// Files and network messages of fixed layout store multi-byte values
// little-endian (the common order). Callers convert each field right after
// reading it or right before writing it. On little-endian hosts every
// conversion is a test of an already-known flag.
class PlatformByteOrder {
public:
    template <typename T>
    static T toCommonEndian(T value) {
        return convert(value, isBigEndianHost<T>());
    }

    template <typename T>
    static T fromCommonEndian(T value) {
        return convert(value, isBigEndianHost<T>());
    }

    template <typename T>
    static void toCommonEndianArray(T *values, size_t count) {
        convertArray(values, count, isBigEndianHost<T>());
    }

    template <typename T>
    static void fromCommonEndianArray(T *values, size_t count) {
        convertArray(values, count, isBigEndianHost<T>());
    }

    // The conversion a host of the given byte order applies; both directions are
    // the same transformation. Public so that the big-endian path can be checked
    // on any host.
    template <typename T>
    static T convert(T value, bool bigEndianHost) {
        return bigEndianHost ? reverseBytes(value) : value;
    }

    template <typename T>
    static void convertArray(T *values, size_t count, bool bigEndianHost) {
        if (!bigEndianHost) {
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            values[i] = reverseBytes(values[i]);
        }
    }

    // The value with its bytes in reverse order. Works on the bytes themselves,
    // so a float's bit pattern (NaN payloads included) is kept exactly.
    template <typename T>
    static T reverseBytes(T value) {
        static_assert(std::is_trivially_copyable<T>::value, "byte order applies to plain values");
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (size_t first = 0, last = sizeof(T) - 1; first < last; ++first, --last) {
            const unsigned char swapped = bytes[first];
            bytes[first] = bytes[last];
            bytes[last] = swapped;
        }
        T result;
        std::memcpy(&result, bytes, sizeof(T));
        return result;
    }

    // Decided once per value type, on first use, by looking at the first byte of
    // the 16-bit value 1.
    template <typename T>
    static bool isBigEndianHost() {
        static const bool bigEndian = probeBigEndian();
        return bigEndian;
    }

private:
    static bool probeBigEndian() {
        const uint16_t one = 1;
        unsigned char firstByte = 0;
        std::memcpy(&firstByte, &one, 1);
        return firstByte == 0;
    }
};

}}  // namespace Shared::Util
