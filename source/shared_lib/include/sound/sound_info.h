#pragma once

#include <cstdint>

namespace Shared { namespace Sound {

// The format of a sound as its file loader reports it. Every figure is 0 until
// a loader fills it.
class SoundInfo {
public:
    SoundInfo() = default;
    virtual ~SoundInfo() = default;

    // Interleaved channels: 1 mono, 2 stereo.
    uint32_t getChannels() const { return channels; }
    uint32_t getSamplesPerSecond() const { return samplesPerSecond; }
    // Bits of one sample of one channel: 8 (unsigned) or 16 (signed).
    uint32_t getBitsPerSample() const { return bitsPerSample; }
    // Length of the sample data in bytes.
    uint32_t getSize() const { return size; }
    // WAV: bytes per second; Ogg Vorbis: the stream's nominal bits per second.
    uint32_t getBitRate() const { return bitRate; }
    // Bytes of one sample of every channel; 0 for an unfilled format.
    uint32_t getFrameSize() const { return channels * (bitsPerSample / 8); }

    void setChannels(uint32_t value) { channels = value; }
    void setSamplesPerSecond(uint32_t value) { samplesPerSecond = value; }
    void setBitsPerSample(uint32_t value) { bitsPerSample = value; }
    void setSize(uint32_t value) { size = value; }
    void setBitRate(uint32_t value) { bitRate = value; }

private:
    uint32_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bitsPerSample = 0;
    uint32_t size = 0;
    uint32_t bitRate = 0;
};

}}  // namespace Shared::Sound
