/*
 * Wraps one OpenAL source and the steps needed to bring it back to an empty, reusable state.
 * stop() halts playback, takes the buffers out of the queue, detaches what is left and then waits
 * a limited time for the source to report it has stopped. The queue helpers also serve streams,
 * which take back played buffers one at a time while playing.
 */
#include "sound/openal/sound_source.h"

#include <cstdio>
#include <exception>

#include "platform/common/chrono.h"
#include "sound/openal/openal_check.h"

namespace Shared { namespace Sound { namespace OpenAL {

namespace {

// A paused source counts as playing, so it isn't handed out as idle.
bool isPlayingState(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

}  // namespace

SoundSource::SoundSource() {
    alGenSources(1, &source);
    throwOnAlError("Couldn't create audio source: ");
}

SoundSource::~SoundSource() {
    try {
        stop();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error while deleting a sound source: %s\n", error.what());
    }
    alDeleteSources(1, &source);
    // Fetching the error clears it; otherwise the next check elsewhere would report it as its own.
    alGetError();
}

bool SoundSource::isPlaying() const {
    return isPlayingState(source);
}

// Polls about once a millisecond and gives false when maxMillis runs out first; the waiting
// message is printed once only.
bool SoundSource::waitUntilStopped(ALuint source, int64_t maxMillis) {
    if (!isPlayingState(source)) {
        return true;
    }
    Shared::PlatformCommon::Chrono waited(true);
    bool reported = false;
    while (isPlayingState(source)) {
        ZORVAN_AL_CHECK();
        if (waited.getMillis() >= maxMillis) {
            return false;
        }
        Shared::PlatformCommon::sleepMillis(1);
        if (!reported) {
            ALint state = AL_STOPPED;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            std::printf("$$$ WAITING FOR OPENAL TO STOP state = %d!\n", state);
            reported = true;
        }
    }
    return true;
}

void SoundSource::stop() {
    // Stopping first marks the queued buffers as processed, and only processed buffers can be
    // unqueued.
    alSourceStop(source);
    ZORVAN_AL_CHECK();
    unQueueBuffers();
    alSourcei(source, AL_BUFFER, 0);
    ZORVAN_AL_CHECK();
    alSourceRewind(source);
    ZORVAN_AL_CHECK();
    // A source that never reports stopped must not hold its caller (and the
    // sound renderer's lock) for ever.
    waitUntilStopped(source, maxStopWaitMillis);
}

void SoundSource::unQueueBuffers() {
    throwOnAlError("Problem unqueuing buffers START OF METHOD: ");
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    ZORVAN_AL_CHECK();
    // A looping source reports no buffer as processed, so looping goes off before they are
    // counted.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    ZORVAN_AL_CHECK();
    for (ALint processed = processedBufferCount(); processed > 0; --processed) {
        unqueueProcessedBuffer();
    }
}

ALint SoundSource::processedBufferCount() const {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    ZORVAN_AL_CHECK();
    return processed;
}

ALuint SoundSource::unqueueProcessedBuffer() {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    ZORVAN_AL_CHECK();
    return buffer;
}

}}}  // namespace Shared::Sound::OpenAL
