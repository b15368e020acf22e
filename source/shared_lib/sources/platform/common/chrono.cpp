#include "platform/common/chrono.h"

#include <SDL.h>

#include <atomic>

namespace Shared { namespace PlatformCommon {

namespace {

// SDL starts its counter on first use, so no SDL_Init is needed for it. That
// first use is not thread-safe in SDL: a thread that reads the counter while
// another is starting it sees the start flag set before the start time, and
// gets a tick count from the epoch instead of from the start, so that a timer
// begun then reads years at its next query. The first call therefore runs under
// the thread-safe initialisation of a local static, which the other threads
// wait for.
uint32_t sdlTickCount() {
    static const uint32_t firstTick = SDL_GetTicks();
    static_cast<void>(firstTick);
    return SDL_GetTicks();
}

std::atomic<Chrono::TickSource> tickSource{&sdlTickCount};

}  // namespace

Chrono::Chrono(bool autoStart) {
    if (autoStart) {
        stopped = false;
        startTick = static_cast<int32_t>(getTickCount());
    }
}

void Chrono::start() {
    stopped = false;
    startTick = static_cast<int32_t>(getTickCount());
    cacheValid = false;
}

void Chrono::stop() {
    // Unsigned arithmetic: the counter may have wrapped since the start.
    const uint32_t elapsed = getTickCount() - static_cast<uint32_t>(startTick);
    accumulatedTicks = static_cast<int32_t>(static_cast<uint32_t>(accumulatedTicks) + elapsed);
    stopped = true;
    cacheValid = false;
}

void Chrono::reset() {
    accumulatedTicks = 0;
    startTick = static_cast<int32_t>(getTickCount());
    cacheValid = false;
}

int64_t Chrono::queryCounter(int64_t multiplier) {
    uint32_t now = 0;
    if (!stopped) {
        now = getTickCount();
    }
    if (cacheValid && multiplier == cachedMultiplier && (stopped || now == cachedTickCount)) {
        return cachedResult;
    }

    uint32_t elapsedTicks = static_cast<uint32_t>(accumulatedTicks);
    if (!stopped) {
        elapsedTicks += now - static_cast<uint32_t>(startTick);
    }
    const int64_t result = static_cast<int64_t>(elapsedTicks) * multiplier / resolution;

    cacheValid = true;
    cachedMultiplier = multiplier;
    cachedTickCount = now;
    cachedResult = result;
    return result;
}

uint32_t Chrono::getTickCount() { return tickSource.load(std::memory_order_relaxed)(); }

Chrono::TickSource Chrono::replaceTickSource(TickSource source) {
    return tickSource.exchange(source != nullptr ? source : &sdlTickCount);
}

void sleepMillis(unsigned int milliseconds) { SDL_Delay(milliseconds); }

int64_t currentTime() { return static_cast<int64_t>(std::time(nullptr)); }

struct tm localTime(int64_t t) {
    const time_t seconds = static_cast<time_t>(t);
    struct tm result = {};
    localtime_r(&seconds, &result);
    return result;
}

}}  // namespace Shared::PlatformCommon
