/*
 * Keeps the process-wide switches as bits of one atomic word that starts at zero, so threads can
 * set and test them without a lock.
 */
#include "global/global_flags.h"

#include <atomic>

namespace Zorvan { namespace Game {

namespace {

std::atomic<uint32_t> &flagWord() {
    static std::atomic<uint32_t> word{0};
    return word;
}

}  // namespace

bool isGlobalFlagSet(uint32_t flags) { return (flagWord().load() & flags) == flags; }

void setGlobalFlags(uint32_t flags, bool value) {
    if (value) {
        flagWord().fetch_or(flags);
    } else {
        flagWord().fetch_and(~flags);
    }
}

}}  // namespace Zorvan::Game
