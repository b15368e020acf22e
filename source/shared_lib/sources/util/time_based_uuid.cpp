/*
 * Makes version 1 UUIDs from the system clock, a random clock sequence and a random node. One
 * process-wide clock object, guarded by its mutex, remembers the last tick issued, so concurrent
 * callers each get a higher tick than the one before.
 */
#include "util/time_based_uuid.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace Shared { namespace Util {

namespace {

// 100-ns ticks between 1582-10-15 and 1970-01-01.
const uint64_t gregorianToUnixTicks = 0x01B21DD213814000ULL;
const uint64_t maxPerTick = 1024;

// The mutex guards lastTick and random. The node is set once in the constructor and only read
// afterwards, so create() may copy it without the lock.
struct UuidClock {
    std::mutex mutex;
    uint64_t lastTick = 0;
    std::mt19937 random;
    uint8_t node[6] = {0, 0, 0, 0, 0, 0};

    UuidClock() : random(std::random_device()()) {
        for (uint8_t &byte : node) {
            byte = static_cast<uint8_t>(random() & 0xFF);
        }
        // The multicast bit marks the node as random, so it cannot equal a real network card's
        // address.
        node[0] |= 0x01;
    }
};

UuidClock &uuidClock() {
    static UuidClock clock;
    return clock;
}

uint64_t currentTick() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100) +
           gregorianToUnixTicks;
}

}  // namespace

TimeBasedUuid TimeBasedUuid::create() {
    UuidClock &clock = uuidClock();
    uint64_t tick = 0;
    uint16_t clockSequence = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(clock.mutex);
        const uint64_t now = currentTick();
        // Identifiers made within one tick count on from it, at most 1024 ahead
        // of the clock; every issued value is above the one before.
        tick = now > clock.lastTick ? now : clock.lastTick + 1;
        // With lastTick 500 and now 500 the tick is 501. Once the lead over the clock would reach
        // 1024, the loop gives up the lock and waits for the clock, also after it was set back.
        if (tick - now < maxPerTick) {
            clock.lastTick = tick;
            clockSequence = static_cast<uint16_t>(clock.random() & 0x3FFF);
            break;
        }
        lock.unlock();
        std::this_thread::yield();
    }
    TimeBasedUuid uuid;
    uuid.timeLow = static_cast<uint32_t>(tick & 0xFFFFFFFFu);
    uuid.timeMid = static_cast<uint16_t>((tick >> 32) & 0xFFFFu);
    // The top four bits hold the version, 1: a tick of 0x01B21DD213814000 gives 0x11B2 here,
    // 0x1DD2 in timeMid and 0x13814000 in timeLow.
    uuid.timeHighAndVersion = static_cast<uint16_t>(((tick >> 48) & 0x0FFFu) | 0x1000u);
    uuid.clockSequenceHigh = static_cast<uint8_t>(((clockSequence >> 8) & 0x3F) | 0x80);
    uuid.clockSequenceLow = static_cast<uint8_t>(clockSequence & 0xFF);
    for (int i = 0; i < 6; ++i) {
        uuid.node[i] = clock.node[i];
    }
    return uuid;
}

void createTimeBasedUuid(TimeBasedUuid &uuid) { uuid = TimeBasedUuid::create(); }

// The text has 36 characters plus the NUL. The low tick bits come first, so sorting by text does
// not sort by time.
std::string TimeBasedUuid::toText() const {
    char text[40];
    std::snprintf(text, sizeof(text), "%8.8x-%4.4x-%4.4x-%2.2x%2.2x-%2.2x%2.2x%2.2x%2.2x%2.2x%2.2x", timeLow, timeMid,
                  timeHighAndVersion, clockSequenceHigh, clockSequenceLow, node[0], node[1], node[2], node[3],
                  node[4], node[5]);
    return text;
}

}}  // namespace Shared::Util
