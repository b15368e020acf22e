#pragma once

#include "sound/sound_factory.h"

namespace Shared { namespace Sound {

class SoundPlayer;

// The process's current sound factory, which makes the sound player.
class SoundInterface {
public:
    static SoundInterface &getInstance();

    void setFactory(SoundFactory *factory);
    // A new player owned by the caller, not yet initialised; null for the
    // silent factory and when no factory was set.
    SoundPlayer *newSoundPlayer();

private:
    SoundInterface() = default;
    SoundInterface(const SoundInterface &) = delete;
    SoundInterface &operator=(const SoundInterface &) = delete;

    SoundFactory *soundFactory = nullptr;
};

}}  // namespace Shared::Sound
