#include "ai/ai_platform_random.h"

#include <atomic>

#include "platform/common/chrono.h"

namespace Zorvan { namespace Game {

namespace {

std::atomic<AiPlatformRandom::SeedClock> seedClock{nullptr};

const uint64_t modulus = 2147483647u;
const uint64_t multiplier = 48271u;

}  // namespace

int AiPlatformRandom::next() {
    state = static_cast<uint32_t>(state * multiplier % modulus);
    return static_cast<int>(state - firstState);
}

void AiPlatformRandom::seed(uint32_t value) {
    // A C generator seeded with 0 behaves as seeded with 1; so does this one
    // (a state of 0 would stay 0 for ever).
    state = static_cast<uint32_t>(value % modulus);
    if (state == 0) {
        state = 1;
    }
}

void AiPlatformRandom::seedFromClock(int offset) { seed(readSeedClock() + static_cast<uint32_t>(offset)); }

void AiPlatformRandom::setSeedClock(SeedClock clock) { seedClock.store(clock); }

uint32_t AiPlatformRandom::readSeedClock() {
    const SeedClock clock = seedClock.load();
    return clock != nullptr ? clock() : Shared::PlatformCommon::Chrono::getTickCount();
}

}}  // namespace Zorvan::Game
