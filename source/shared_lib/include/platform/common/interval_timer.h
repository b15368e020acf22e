#pragma once

#include <cstdint>

namespace Shared { namespace PlatformCommon {

// Fixed-rate tick timer that paces the main loop. A caller that fell behind gets
// the missed ticks on its following calls, at most `limit` of them in a row, so a
// long stall does not turn into an endless burst of catch-up steps.
class IntervalTimer {
public:
    // interval = 1000 / rate milliseconds (single precision, truncated).
    void init(float rate, int limit);
    // True when the next tick is due; advances by one interval when it fires.
    bool isTime();
    // Re-aligns the timer to now, dropping the ticks missed so far.
    void reset();

    int32_t getInterval() const { return interval; }

private:
    int32_t lastTick = 0;
    int32_t interval = 0;
    int32_t count = 0;
    int32_t limit = 0;
};

}}  // namespace Shared::PlatformCommon
