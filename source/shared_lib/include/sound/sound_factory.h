#pragma once

namespace Shared { namespace Sound {

class SoundPlayer;

// Creates the sound player of a sound back end; the caller owns it and
// initialises it. This base makes none: a null player means no sound.
class SoundFactory {
public:
    virtual ~SoundFactory() = default;

    virtual SoundPlayer *newSoundPlayer() { return nullptr; }
};

}}  // namespace Shared::Sound
