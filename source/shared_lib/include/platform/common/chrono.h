#pragma once

#include <cstdint>
#include <ctime>

namespace Shared { namespace PlatformCommon {

// Millisecond stopwatch over the process-wide tick counter. A plain value type:
// copies are independent stopwatches. Queries are made in tight loops, so the
// last answer is memoised until the stopwatch or the millisecond changes.
class Chrono {
public:
    // The tick source: an unsigned 32-bit millisecond count that may wrap.
    using TickSource = uint32_t (*)();

    explicit Chrono(bool autoStart = false);

    void start();
    // Banks the time since the last start; calling it again banks it again.
    void stop();
    // Zeroes the banked time and counts from now; keeps running or stopped.
    void reset();
    bool isStarted() const { return !stopped; }

    int64_t getMillis() { return queryCounter(1000); }
    int64_t getSeconds() { return queryCounter(1); }
    // Elapsed time in units of 1/multiplier second, truncated toward zero.
    int64_t queryCounter(int64_t multiplier);

    // The current tick count (SDL's millisecond counter unless replaced).
    static uint32_t getTickCount();
    // Installs another tick source (tests drive time by hand); null restores the
    // default. Returns the source that was in use.
    static TickSource replaceTickSource(TickSource source);

private:
    int32_t startTick = 0;
    int32_t accumulatedTicks = 0;
    int32_t resolution = 1000;
    bool stopped = true;

    // One-entry memo of the last query. Every start, stop and reset drops it, so
    // a stale answer can never outlive a change of the banked time.
    bool cacheValid = false;
    int64_t cachedMultiplier = 0;
    uint32_t cachedTickCount = 0;
    int64_t cachedResult = 0;
};

// Suspends the calling thread; 0 gives up the rest of the time slice.
void sleepMillis(unsigned int milliseconds);

// Seconds since 1970-01-01 00:00 UTC.
int64_t currentTime();

// The broken-down local time of t (thread-safe).
struct tm localTime(int64_t t);

}}  // namespace Shared::PlatformCommon
