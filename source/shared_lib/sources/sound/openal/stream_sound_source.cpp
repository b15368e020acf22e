/*
 * Plays a stream through a small queue of buffers that is refilled as OpenAL finishes with them.
 * play() fills the queue and starts the source; update() must then be called regularly to refill,
 * to move on to the next stream and to advance fades. A non-null sound marks the source as busy.
 * streamEnded and pendingSound both stop refilling: the first lets the queue run out and frees the
 * source, the second restarts it in another format.
 */
#include "sound/openal/stream_sound_source.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "sound/openal/openal_check.h"
#include "sound/str_sound.h"
#include "util/system_flags.h"

namespace Shared { namespace Sound { namespace OpenAL {

using Shared::Util::SystemFlags;

namespace {

// Streams in a row that may yield nothing before the stream counts as empty:
// the one just exhausted, then successors that are empty or unreadable.
const int maxEmptyReadsInARow = 8;

}  // namespace

StreamSoundSource::StreamSoundSource() : block(new int8_t[bufferSize]) {
    alGenBuffers(bufferCount, buffers);
    ZORVAN_AL_CHECK();
    buffersMade = true;
}

StreamSoundSource::~StreamSoundSource() {
    try {
        sound = nullptr;
        stop();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error while deleting a sound stream: %s\n", error.what());
    }
    if (buffersMade) {
        alDeleteBuffers(bufferCount, buffers);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            const ALchar *text = alGetString(error);
            std::fprintf(stderr, "Couldn't delete audio buffers: [%s]\n",
                         text == nullptr ? "(none)" : reinterpret_cast<const char *>(text));
        }
    }
}

bool StreamSoundSource::hasSameFormat(const StrSound *stream) const {
    return sampleFormatOf(*stream->getInfo(), stream->getFileName()) == format &&
           stream->getInfo()->getSamplesPerSecond() == samplesPerSecond;
}

void StreamSoundSource::startFormatOf(StrSound *stream) {
    format = sampleFormatOf(*stream->getInfo(), stream->getFileName());
    samplesPerSecond = stream->getInfo()->getSamplesPerSecond();
    // 8-bit samples are unsigned with their middle at 0x80, while 16-bit ones are signed with
    // silence at 0.
    silence = stream->getInfo()->getBitsPerSample() == 8 ? 0x80 : 0;
    // Both flags describe the queue about to be built, so leftovers from the previous one must go.
    pendingSound = nullptr;
    streamEnded = false;
}

void StreamSoundSource::play(StrSound *newSound, int64_t fadeOn) {
    sound = nullptr;
    stop();
    try {
        start(newSound, fadeOn);
    } catch (...) {
        // A stream that could not start must not keep the source busy.
        sound = nullptr;
        throw;
    }
}

void StreamSoundSource::start(StrSound *newSound, int64_t fadeOn) {
    sound = newSound;
    startFormatOf(sound);
    const float volume = sound->getVolume();
    fillQueue();
    if (fadeOn <= 0) {
        fadeState = FadeNone;
        alSourcef(source, AL_GAIN, volume);
    } else {
        // Silent before playback starts, so that no full-volume sound is heard ahead of the fade.
        alSourcef(source, AL_GAIN, 0.0f);
        fadeState = FadeIn;
        fadeMillis = fadeOn;
        fadeChrono = Shared::PlatformCommon::Chrono(true);
    }
    ZORVAN_AL_CHECK();
    alSourcePlay(source);
    ZORVAN_AL_CHECK();
}

void StreamSoundSource::fillQueue() {
    // A short stream may end or change format before every buffer is used; the rest stay out of
    // the queue.
    for (int i = 0; i < bufferCount && !streamEnded && pendingSound == nullptr; ++i) {
        refillBuffer(buffers[i]);
    }
}

void StreamSoundSource::queueBlock(ALuint buffer, uint32_t bytes) {
    alBufferData(buffer, format, block.get(), static_cast<ALsizei>(bytes), static_cast<ALsizei>(samplesPerSecond));
    throwOnAlError("Couldn't refill audio buffer: ");
    alSourceQueueBuffers(source, 1, &buffer);
    throwOnAlError("Couldn't queue audio buffer: ");
}

// Fills one block, running on through successors. For example, with a 100-byte block and a lone
// 30-byte stream, the reads give 30, 30, 30 and 10 bytes with a restart after each of the first
// three, and the next block goes on from byte 10.
void StreamSoundSource::refillBuffer(ALuint buffer) {
    uint32_t filled = 0;
    int emptyReadsInARow = 0;
    while (filled < bufferSize) {
        const uint32_t got = sound->read(block.get() + filled, bufferSize - filled);
        filled += got;
        if (filled >= bufferSize) {
            break;
        }
        // A read that yields something resets the count, so short streams can loop on while eight
        // empty reads in a row end the stream.
        emptyReadsInARow = got == 0 ? emptyReadsInARow + 1 : 0;
        if (emptyReadsInARow >= maxEmptyReadsInARow) {
            // Reading on would never fill the block: play out what there is.
            streamEnded = true;
            break;
        }
        // A short read counts as the end of the stream; without a successor the same stream starts
        // over.
        StrSound *next = sound->getNext() != nullptr ? sound->getNext() : sound;
        next->restart();
        next->setVolume(sound->getVolume());
        if (!hasSameFormat(next)) {
            // One queue holds one format: the next stream gets a queue of its own.
            pendingSound = next;
            break;
        }
        sound = next;
    }
    // With nothing to play, the buffer isn't queued.
    if (filled == 0) {
        return;
    }
    if (filled < bufferSize && pendingSound != nullptr) {
        const uint32_t frameSize = sound->getInfo()->getFrameSize();
        // Only whole sample frames can be queued: 10 bytes with 4-byte frames become 8. Padding
        // with silence would put a gap before the next stream.
        queueBlock(buffer, frameSize > 0 ? filled - filled % frameSize : filled);
        return;
    }
    // Reached with a full block, where this sets no bytes, or at the end of the stream, where the
    // rest becomes silence.
    std::memset(block.get() + filled, silence, bufferSize - filled);
    queueBlock(buffer, bufferSize);
}

void StreamSoundSource::restartInNewFormat() {
    // Kept in a local, since startFormatOf() clears pendingSound.
    StrSound *next = pendingSound;
    // Empties the queue, so that fillQueue() can use the buffers from the first one again.
    SoundSource::stop();
    sound = next;
    try {
        startFormatOf(sound);
        fillQueue();
        // While a fade runs, updateFade() sets the gain instead.
        if (fadeState == FadeNone) {
            alSourcef(source, AL_GAIN, sound->getVolume());
            ZORVAN_AL_CHECK();
        }
        alSourcePlay(source);
        ZORVAN_AL_CHECK();
    } catch (...) {
        sound = nullptr;
        throw;
    }
}

void StreamSoundSource::update() {
    if (sound == nullptr) {
        return;
    }
    if (fadeState == FadeNone) {
        alSourcef(source, AL_GAIN, sound->getVolume());
        ZORVAN_AL_CHECK();
    }
    // Played buffers leave the queue even when they aren't refilled, so an ended stream runs dry
    // and the source stops.
    for (ALint processed = processedBufferCount(); processed > 0; --processed) {
        const ALuint buffer = unqueueProcessedBuffer();
        if (!streamEnded && pendingSound == nullptr) {
            refillBuffer(buffer);
        }
    }
    // The source stops when its queue has played out: because of a format change, the end of the
    // stream, or refills that came too late.
    if (!isPlaying()) {
        if (pendingSound != nullptr) {
            restartInNewFormat();
        } else if (streamEnded) {
            sound = nullptr;
            SoundSource::stop();
            return;
        } else {
            if (SystemFlags::getFlagsForType(SystemFlags::debugSound).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugSound,
                                         "Restarting audio source because of buffer underrun.\n");
            }
            std::fprintf(stderr, "Restarting audio source because of buffer underrun.\n");
            alSourcePlay(source);
            ZORVAN_AL_CHECK();
        }
    }
    updateFade();
}

void StreamSoundSource::updateFade() {
    if (fadeState == FadeNone) {
        return;
    }
    const int64_t elapsed = fadeChrono.getMillis();
    const float volume = sound->getVolume();
    if (fadeState == FadeIn) {
        if (elapsed > fadeMillis) {
            alSourcef(source, AL_GAIN, volume);
            fadeState = FadeNone;
        } else {
            alSourcef(source, AL_GAIN, static_cast<float>(elapsed) * volume / static_cast<float>(fadeMillis));
        }
        ZORVAN_AL_CHECK();
    } else {
        if (elapsed > fadeMillis) {
            sound = nullptr;
            SoundSource::stop();
            return;
        }
        alSourcef(source, AL_GAIN, (1.0f - static_cast<float>(elapsed) / static_cast<float>(fadeMillis)) * volume);
        ZORVAN_AL_CHECK();
    }
}

// With a positive time this only marks the fade; the source stays busy until update() has carried
// it through.
void StreamSoundSource::stopStream(int64_t fadeOff) {
    if (fadeOff <= 0) {
        sound = nullptr;
        stop();
        return;
    }
    fadeState = FadeOut;
    fadeMillis = fadeOff;
    fadeChrono = Shared::PlatformCommon::Chrono(true);
}

}}}  // namespace Shared::Sound::OpenAL
