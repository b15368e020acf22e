/*
 * Plays a sound that is wholly in memory by copying its samples into one OpenAL buffer and
 * attaching that to the source. Each play() replaces the buffer of the play before, and hasBuffer
 * tells whether there is one to delete.
 */
#include "sound/openal/static_sound_source.h"

#include <cstdio>
#include <exception>

#include "sound/openal/openal_check.h"
#include "sound/static_sound.h"
#include "util/system_flags.h"

namespace Shared { namespace Sound { namespace OpenAL {

using Shared::Util::SystemFlags;

StaticSoundSource::~StaticSoundSource() {
    if (hasBuffer) {
        try {
            // OpenAL refuses to delete a buffer that is still attached to a source, so stop()
            // detaches it first. The base destructor then deletes the source itself.
            stop();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "Error while deleting a static sound source: %s\n", error.what());
        }
        alDeleteBuffers(1, &buffer);
        alGetError();
    }
}

void StaticSoundSource::play(const StaticSound *sound) {
    if (hasBuffer) {
        stop();
        alDeleteBuffers(1, &buffer);
        ZORVAN_AL_CHECK();
        hasBuffer = false;
    }
    const SoundInfo *info = sound->getInfo();
    // Worked out before the buffer is made, so an exception here leaves no buffer behind.
    const ALenum format = sampleFormatOf(*info, sound->getFileName());
    alGenBuffers(1, &buffer);
    throwOnAlError("Couldn't create audio buffer: ");
    if (SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSound,
                                 "In [%s::%s Line: %d] file [%s] format %d samples %p size %u rate %u\n",
                                 __FILE_NAME__, __func__, __LINE__, sound->getFileName().c_str(), format,
                                 static_cast<const void *>(sound->getSamples()), info->getSize(),
                                 info->getSamplesPerSecond());
    }
    // Set before the upload: if a later step throws, the next play() or the destructor still
    // deletes the buffer.
    hasBuffer = true;
    alBufferData(buffer, format, sound->getSamples(), static_cast<ALsizei>(info->getSize()),
                 static_cast<ALsizei>(info->getSamplesPerSecond()));
    ZORVAN_AL_CHECK();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    ZORVAN_AL_CHECK();
    alSourcef(source, AL_GAIN, sound->getVolume());
    ZORVAN_AL_CHECK();
    alSourcePlay(source);
    ZORVAN_AL_CHECK();
}

}}}  // namespace Shared::Sound::OpenAL
