#pragma once

#include <cstdint>

namespace Shared { namespace Sound {

// The sizes of a sound player's source pools.
class SoundPlayerParams {
public:
    // Carried along for players with stream buffers of their own size; the
    // OpenAL player always streams in blocks of its own size.
    uint32_t streamBufferSize = 352400;
    // The most streams playing at once.
    uint32_t streamBufferCount = 4;
    // The most static sounds playing at once.
    uint32_t staticBufferCount = 8;
};

}}  // namespace Shared::Sound
