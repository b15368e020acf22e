#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace ZorvanTest {

// Runs sox with these arguments (no shell); true when it succeeded.
bool runSox(const std::vector<std::string> &arguments);
// Runs oggenc quietly on a WAV file; true when it succeeded.
bool runOggenc(const std::string &wavPath, const std::string &oggPath);

// The sample bytes sox decodes from a file, in the layout given: "8" for
// unsigned 8-bit, "16" for signed 16-bit little-endian. Without dithering, so
// the bytes are the file's own.
std::string soxDecodedBytes(const std::string &path, const std::string &bits);

// The samples of a 16-bit WAV file as sox decodes them, channels interleaved.
std::vector<int16_t> soxSamples16(const std::string &path);

// A WAV file's bytes with a chunk added after all others (and the RIFF size
// mended), as editors add LIST or cue chunks after the data.
std::string withTrailingChunk(const std::string &wavBytes, const std::string &id, const std::string &body);

// One channel of interleaved samples.
std::vector<float> channelOf(const std::vector<int16_t> &samples, int channels, int channel);
// Root mean square of count samples from begin (0 for an empty range).
float rmsOf(const std::vector<float> &samples, std::size_t begin, std::size_t count);
// The first sample whose magnitude reaches threshold; samples.size() when none.
std::size_t firstLoudSample(const std::vector<float> &samples, float threshold);
// The frequency of a steady tone from its rising zero crossings.
double toneFrequency(const std::vector<float> &samples, std::size_t begin, std::size_t count, double rate);

// OpenAL Soft's wave-file output, set up for this process: a configuration in
// a folder of its own names the output file and the driver. Must be made
// before the process's first OpenAL call (OpenAL reads its settings once);
// the test environment's driver choice is overridden for this process only.
class WaveOutput {
public:
    static constexpr int rate = 44100;
    static constexpr int channels = 2;

    WaveOutput();

    // Where OpenAL writes; rewritten by each device that is opened.
    const std::string &outputPath() const { return output; }
    // Sample frames written to the output so far (the file grows as OpenAL
    // mixes); 0 while there is none.
    std::size_t framesWritten() const;
    // Waits until OpenAL has written at least frames more than from (at most
    // 20 s, so a broken output cannot hang a test); calls tick meanwhile.
    void waitForFrames(std::size_t from, std::size_t frames, void (*tick)(void *) = nullptr,
                       void *tickData = nullptr) const;
    // The output's samples, one channel, once the device is closed.
    std::vector<float> leftChannel() const;
    const TempDir &folder() const { return dir; }

private:
    TempDir dir;
    std::string output;
};

}  // namespace ZorvanTest
