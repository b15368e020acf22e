#include "util/random_gen.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Util {

using Shared::Platform::talvor_runtime_error;

namespace {

const char *const rangeFunction = "Shared::Util::RandomGen::randRange";
const size_t messageSize = 8096;

// The faults' messages are made apart from the draws: a draw is taken
// thousands of times a frame, and the message buffer in its own frame cost
// each of them a probe of the stack pages.
[[noreturn]] __attribute__((noinline, cold, format(printf, 2, 3))) void throwRangeFault(int line, const char *format,
                                                                                        ...) {
    char message[messageSize];
    const int lead = std::snprintf(message, sizeof(message), "In [%s::%s Line: %d] ", __FILE__, rangeFunction, line);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message + lead, sizeof(message) - static_cast<size_t>(lead), format, arguments);
    va_end(arguments);
    throw talvor_runtime_error(message);
}

// Any int32 brought into 0..modulus-1, the same way on every peer.
int32_t normalise(int32_t value) {
    int32_t state = value % RandomGen::modulus;
    if (state < 0) {
        state += RandomGen::modulus;
    }
    return state;
}

// Truncation toward zero as the x86 conversion does it: a value outside the
// int64 range (or NaN) gives the lowest int64, defined here instead of left to
// the compiler.
int64_t truncateToInt64(float value) {
    const float limit = 9223372036854775808.0f;  // 2^63
    if (!(value > -limit && value < limit)) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

// Every peer keeps six decimals of a scaled draw: the product by 10^6 in single
// precision, truncated, divided back in double precision.
float cutToSixDecimals(float value) {
    const int64_t scaled = truncateToInt64(value * 1000000.0f);
    return static_cast<float>(static_cast<double>(scaled) / 1000000.0);
}

}  // namespace

RandomGen::RandomGen() : lastNumber(0), disableLastCallerTracking(false) {}

void RandomGen::init(int32_t seed) {
    lastNumber = normalise(seed);
}

void RandomGen::setLastNumber(int32_t value) {
    lastNumber = normalise(value);
}

int32_t RandomGen::rand() {
    // The product is taken in 64 bits, so that no state, however it was set,
    // can overflow; for the states in 0..714024 the sequence is unchanged.
    lastNumber = static_cast<int32_t>((static_cast<int64_t>(lastNumber) * multiplier + increment) % modulus);
    return lastNumber;
}

int32_t RandomGen::rand(const std::string &callerTag) {
    recordCaller(callerTag);
    return rand();
}

int32_t RandomGen::randRange(int32_t min, int32_t max) {
    if (max < min) {
        throwRangeFault(__LINE__, "min > max, min = %d, max = %d", min, max);
    }
    const int32_t draw = rand();
    // The span is taken in 64 bits so that the widest ranges do not overflow.
    const float span = static_cast<float>(static_cast<int64_t>(max) - min + 1);
    const float scaled = static_cast<float>(draw) * span / static_cast<float>(modulus);
    const int64_t result = static_cast<int64_t>(min) + truncateToInt64(cutToSixDecimals(scaled));
    if (result < min || result > max) {
        throwRangeFault(__LINE__, "res < min || res > max, min = %d, max = %d, res = %d", min, max,
                        static_cast<int>(result));
    }
    return static_cast<int32_t>(result);
}

int32_t RandomGen::randRange(int32_t min, int32_t max, const std::string &callerTag) {
    // A refused range records no caller.
    if (max >= min) {
        recordCaller(callerTag);
    }
    return randRange(min, max);
}

float RandomGen::randRange(float min, float max) {
    if (min > max) {
        throwRangeFault(__LINE__, "min > max, min = %f, max = %f", min, max);
    }
    const int32_t draw = rand();
    const float fraction = static_cast<float>(draw) / static_cast<float>(modulus - 1);
    const float result = cutToSixDecimals(fraction * (max - min) + min);
    if (result < min || result > max) {
        throwRangeFault(__LINE__, "res < min || res > max, min = %f, max = %f, res = %f", min, max, result);
    }
    return result;
}

float RandomGen::randRange(float min, float max, const std::string &callerTag) {
    if (!(min > max)) {
        recordCaller(callerTag);
    }
    return randRange(min, max);
}

void RandomGen::recordCaller(const std::string &tag) {
    if (!tag.empty()) {
        addLastCaller(tag);
    }
}

void RandomGen::addLastCaller(const std::string &tag) {
    if (!disableLastCallerTracking) {
        lastCaller.push_back(tag);
    }
}

void RandomGen::clearLastCaller() {
    lastCaller.clear();
}

std::string RandomGen::getCallerHistoryText() const {
    std::string text;
    for (const std::string &tag : lastCaller) {
        text += tag;
        text += "|";
    }
    return text;
}

}}  // namespace Shared::Util
