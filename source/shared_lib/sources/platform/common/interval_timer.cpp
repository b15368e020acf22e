#include "platform/common/interval_timer.h"

#include "platform/common/chrono.h"

#include <limits>

namespace Shared { namespace PlatformCommon {

namespace {

// 1000 / rate in single precision, truncated. A rate of zero, a negative or a
// non-number one never fires instead of turning into an undefined conversion.
int32_t intervalForRate(float rate) {
    const float millis = 1000.0f / rate;
    if (!(rate > 0.0f) || !(millis < 2147483648.0f)) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(millis);
}

}  // namespace

void IntervalTimer::init(float rate, int newLimit) {
    count = 0;
    limit = newLimit;
    lastTick = static_cast<int32_t>(Chrono::getTickCount());
    interval = intervalForRate(rate);
}

bool IntervalTimer::isTime() {
    // Unsigned distance, so a counter that wrapped around still measures right.
    const uint32_t elapsed = Chrono::getTickCount() - static_cast<uint32_t>(lastTick);
    if (elapsed >= static_cast<uint32_t>(interval) && count < limit) {
        // Advance by one interval rather than to now, so that a late caller
        // gets the missed ticks on its next calls.
        lastTick = static_cast<int32_t>(static_cast<uint32_t>(lastTick) + static_cast<uint32_t>(interval));
        ++count;
        return true;
    }
    count = 0;
    return false;
}

void IntervalTimer::reset() { lastTick = static_cast<int32_t>(Chrono::getTickCount()); }

}}  // namespace Shared::PlatformCommon
