#pragma once

#include <AL/al.h>

#include <cstdint>

namespace Shared { namespace Sound { namespace OpenAL {

// One OpenAL source, made with the object and deleted with it.
class SoundSource {
public:
    // How long a stop waits for OpenAL to report the source stopped.
    static constexpr int64_t maxStopWaitMillis = 1000;

    // Raises std::runtime_error "Couldn't create audio source: [...]".
    SoundSource();
    // Never raises: a failure while tearing down is written to the error stream.
    virtual ~SoundSource();
    SoundSource(const SoundSource &) = delete;
    SoundSource &operator=(const SoundSource &) = delete;

    // Playing or paused.
    bool isPlaying() const;
    // Stops the source, takes every buffer off it and rewinds it; waits (at most
    // maxStopWaitMillis) until OpenAL reports it stopped.
    void stop();
    ALuint getSource() const { return source; }

    // Waits in 1 ms sleeps while the source is playing or paused, up to
    // maxMillis; true when it stopped in that time.
    static bool waitUntilStopped(ALuint source, int64_t maxMillis);

protected:
    void unQueueBuffers();
    // Queued buffers OpenAL has finished playing.
    ALint processedBufferCount() const;
    // Takes the oldest played buffer off the queue.
    ALuint unqueueProcessedBuffer();

    ALuint source = 0;
};

}}}  // namespace Shared::Sound::OpenAL
