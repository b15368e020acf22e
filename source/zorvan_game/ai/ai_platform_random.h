#pragma once

#include <cstdint>

namespace Zorvan { namespace Game {

// The stand-in of a C rand() for one computer player. Two draws of the AI
// (the roll that answers a switch-team vote and the mirrored scan of the
// resource search near a position) were made for a generator per thread;
// the C library keeps only one for the whole process, so computer players
// stepping side by side would reseed and draw from each other's. Each
// AiInterface owns one of these instead: a new one starts as an unseeded C
// generator does, and the vote seeds it from the millisecond clock plus the
// faction index. Tests fix that clock (setSeedClock) so a match repeats.
// Its state travels with a saved game, so a resumed match draws on as the
// uninterrupted one.
class AiPlatformRandom {
public:
    typedef uint32_t (*SeedClock)();

    // 0 .. maxValue, like rand().
    int next();
    void seed(uint32_t value);
    // seed(the seed clock + offset).
    void seedFromClock(int offset);
    // The generator's whole state: firstState .. lastState.
    uint32_t getState() const { return state; }
    // A state outside firstState .. lastState is folded into it as a seed.
    void setState(uint32_t value) { seed(value); }

    static const int maxValue = 2147483646;
    static const uint32_t firstState = 1;
    static const uint32_t lastState = 2147483646;

    // The clock the seeds are taken from, for every computer player; null
    // restores the millisecond tick counter.
    static void setSeedClock(SeedClock clock);
    static uint32_t readSeedClock();

private:
    // The minimal standard multiplicative generator (multiplier 48271,
    // modulus 2^31 - 1); starts as srand(1) leaves a C generator.
    uint32_t state = 1;
};

}}  // namespace Zorvan::Game
