#pragma once

#include <cstdint>
#include <limits>

namespace Shared { namespace Graphics {

// Every value that feeds the particle simulation is cut to six decimals, so
// that peers whose processors differ in the last bits of a product still agree:
// the value times 10^6 in single precision, truncated toward zero to 64 bits,
// divided back in double precision and rounded to single precision.
//
// A value whose scaled form is NaN, infinite or outside the 64-bit range comes
// back unchanged: the conversion would be undefined there, and returning the
// input is a rule every peer follows alike.
inline float truncateDecimal(float value) {
    const float scaled = value * 1000000.0f;
    const float limit = 9223372036854775808.0f;  // 2^63
    if (!(scaled > -limit && scaled < limit)) {
        return value;
    }
    return static_cast<float>(static_cast<double>(static_cast<int64_t>(scaled)) / 1000000.0);
}

// Float to int32 truncated toward zero, saturating at the int32 limits; NaN
// gives 0. Energies and counts computed from content floats go through it so
// that an absurd value has one defined result on every peer.
inline int32_t truncateToInt32(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// a + b saturated to the int32 range (energy arithmetic on content values).
inline int32_t saturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (sum < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(sum);
}

// -value, with the lowest int32 giving the highest (its true negation does not fit).
inline int32_t saturatingNegate(int32_t value) {
    return value == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -value;
}

}}  // namespace Shared::Graphics
