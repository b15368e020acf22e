#include "ai/ai_platform_random.h"

#include <atomic>

#include "platform/common/chrono.h"

namespace Zorvan { namespace Game {

namespace {

std::atomic<AiPlatformRandom::SeedClock> seedClock{nullptr};

}  // namespace

int AiPlatformRandom::next() { return static_cast<int>(engine() - engine.min()); }

void AiPlatformRandom::seed(uint32_t value) {
    // A C generator seeded with 0 behaves as seeded with 1; so does this one
    // (the engine itself refuses 0).
    engine.seed(value == 0 ? 1u : value);
}

void AiPlatformRandom::seedFromClock(int offset) { seed(readSeedClock() + static_cast<uint32_t>(offset)); }

void AiPlatformRandom::setSeedClock(SeedClock clock) { seedClock.store(clock); }

uint32_t AiPlatformRandom::readSeedClock() {
    const SeedClock clock = seedClock.load();
    return clock != nullptr ? clock() : Shared::PlatformCommon::Chrono::getTickCount();
}

}}  // namespace Zorvan::Game
