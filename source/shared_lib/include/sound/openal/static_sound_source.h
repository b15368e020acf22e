#pragma once

#include <AL/al.h>

#include "sound/openal/sound_source.h"

namespace Shared { namespace Sound {
class StaticSound;
}}  // namespace Shared::Sound

namespace Shared { namespace Sound { namespace OpenAL {

// A source that plays one whole static sound from a buffer of its own.
class StaticSoundSource : public SoundSource {
public:
    StaticSoundSource() = default;
    ~StaticSoundSource() override;

    // Uploads the sound's samples into a new buffer and plays them at the
    // sound's volume; raises std::runtime_error on an OpenAL failure.
    void play(const StaticSound *sound);

private:
    bool hasBuffer = false;
    ALuint buffer = 0;
};

}}}  // namespace Shared::Sound::OpenAL
