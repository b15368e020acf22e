#pragma once

#include <cstdint>
#include <string>

namespace Shared { namespace Util {

// An RFC 4122 version-1 identifier, 16 bytes in field order: the count of
// 100-ns ticks since 1582-10-15 (the clock's reading, or one above the last
// identifier's when the clock has not moved past it), a fresh random clock
// sequence with the variant bits 10, and random node bytes drawn once per
// process with the multicast bit set (no network address is read). Games,
// players and widgets are told apart by it.
struct TimeBasedUuid {
    uint32_t timeLow = 0;
    uint16_t timeMid = 0;
    uint16_t timeHighAndVersion = 0;
    uint8_t clockSequenceHigh = 0;
    uint8_t clockSequenceLow = 0;
    uint8_t node[6] = {0, 0, 0, 0, 0, 0};

    // Thread-safe; no two calls in a process give the same identifier.
    static TimeBasedUuid create();
    // "%8.8x-%4.4x-%4.4x-%2.2x%2.2x-" and the six node bytes: 36 lower-case
    // characters.
    std::string toText() const;
};

static_assert(sizeof(TimeBasedUuid) == 16, "the identifier is a 16-byte record");

// Fills the record with a new identifier (TimeBasedUuid::create).
void createTimeBasedUuid(TimeBasedUuid &uuid);

}}  // namespace Shared::Util
