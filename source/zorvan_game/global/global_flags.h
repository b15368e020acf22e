#pragma once

#include <cstdint>

namespace Zorvan { namespace Game {

// Process-wide switches that the command line sets once at start and the
// screens read later.
enum GlobalFlag : uint32_t {
    // "--headless-server-mode=lan": the game is never announced on the
    // internet game list.
    globalFlagLocalLanMode = 0x01
};

// True when every bit of flags is set.
bool isGlobalFlagSet(uint32_t flags);
void setGlobalFlags(uint32_t flags, bool value);

}}  // namespace Zorvan::Game
