#pragma once

#include <AL/al.h>

#include <cstdint>
#include <memory>

#include "platform/common/chrono.h"
#include "sound/openal/sound_source.h"

namespace Shared { namespace Sound {
class StrSound;
}}  // namespace Shared::Sound

namespace Shared { namespace Sound { namespace OpenAL {

// A source that streams a StrSound through a queue of buffers that are
// refilled as they are played. A stream never ends by itself: it loops, or
// goes on with its successor; only a stream that yields no sample at all is
// played out and stopped.
class StreamSoundSource : public SoundSource {
public:
    static constexpr int bufferCount = 10;
    static constexpr uint32_t bufferSize = 204800;

    enum FadeState { FadeNone = 0, FadeIn = 1, FadeOut = 2 };

    // Raises std::runtime_error when OpenAL cannot make the buffers.
    StreamSoundSource();
    ~StreamSoundSource() override;

    // Starts the stream from its current position, fading in over fadeOn
    // milliseconds when above 0.
    void play(StrSound *sound, int64_t fadeOn);
    // Refills the played buffers and advances the fade; called regularly.
    void update();
    // At once (fadeOff <= 0): the source forgets its stream and stops; else
    // it fades out over fadeOff milliseconds and then stops.
    void stopStream(int64_t fadeOff);

    // The stream being played now (a successor once it took over); null when idle.
    StrSound *getSound() const { return sound; }
    FadeState getFadeState() const { return fadeState; }

private:
    void start(StrSound *newSound, int64_t fadeOn);
    // Fills one block from the stream and its successors and queues it.
    void refillBuffer(ALuint buffer);
    void fillQueue();
    void queueBlock(ALuint buffer, uint32_t bytes);
    // After the queue of the old format has played: the next stream, whose
    // format differs, starts on a fresh queue.
    void restartInNewFormat();
    void startFormatOf(StrSound *stream);
    bool hasSameFormat(const StrSound *stream) const;
    void updateFade();

    StrSound *sound = nullptr;
    ALuint buffers[bufferCount] = {};
    bool buffersMade = false;
    ALenum format = 0;
    uint32_t samplesPerSecond = 0;
    unsigned char silence = 0;
    FadeState fadeState = FadeNone;
    Shared::PlatformCommon::Chrono fadeChrono;
    int64_t fadeMillis = 0;
    // The successor of another format, waiting for the queue to play out.
    StrSound *pendingSound = nullptr;
    // The stream and its successors gave no more samples: nothing is queued
    // any more, and the source is freed once it has played what it holds.
    bool streamEnded = false;
    // One block, reused for every refill.
    std::unique_ptr<int8_t[]> block;
};

}}}  // namespace Shared::Sound::OpenAL
