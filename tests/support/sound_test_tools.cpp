/*
 * Prepares and measures audio for tests. File conversion and decoding are left to the sox and
 * oggenc programs, and their raw bytes are turned into 16-bit samples here. From those samples one
 * channel is taken out as floats, on which level, onset and pitch are measured. WaveOutput points
 * OpenAL Soft at a wave file through a configuration file and environment variables, follows the
 * file's growth by its size while the sound plays, and reads it back through the same sox path.
 */
#include "sound_test_tools.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "../shared_lib/graphics/program_run.h"

namespace ZorvanTest {

bool runSox(const std::vector<std::string> &arguments) {
    // The global options stand before the caller's arguments. -D turns off dithering, which would
    // otherwise add random noise in the lowest bits when sox reduces the sample depth.
    std::vector<std::string> command = {"sox", "-q", "-D"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command).exitStatus == 0;
}

bool runOggenc(const std::string &wavPath, const std::string &oggPath) {
    return runProgram({"oggenc", "--quiet", "-o", oggPath, wavPath}).exitStatus == 0;
}

std::string soxDecodedBytes(const std::string &path, const std::string &bits) {
    // The raw data lands beside the input, so that folder must be writable; decoding the same file
    // again overwrites it.
    const std::string raw = path + ".sox.raw";
    const std::string encoding = bits == "8" ? "unsigned-integer" : "signed-integer";
    if (!runSox({path, "-t", "raw", "-e", encoding, "-b", bits, "-L", raw})) {
        return "sox failed";
    }
    return readFileBytes(raw);
}

std::vector<int16_t> soxSamples16(const std::string &path) {
    const std::string bytes = soxDecodedBytes(path, "16");
    // A trailing odd byte is dropped: 5 bytes give 2 samples.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data() + 2 * i);
        // Bytes are read as unsigned, or a low byte of 0xff would sign-extend and wipe out the
        // high byte. The bytes 00 80 give 0x8000, which the cast turns into -32768.
        samples[i] = static_cast<int16_t>(b[0] | b[1] << 8);
    }
    return samples;
}

namespace {

// Least significant byte first, whatever the host's own byte order: 300 (0x12c) becomes 2c 01 00
// 00.
std::string le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return bytes;
}

}  // namespace

// wavBytes must already hold a RIFF header and id must be four characters long. A 3-byte body adds
// 12 bytes: id, size field, body and one pad byte.
std::string withTrailingChunk(const std::string &wavBytes, const std::string &id, const std::string &body) {
    std::string padded = body;
    if (padded.size() % 2 != 0) {
        padded += '\0';
    }
    // The size field holds the length without the pad byte, as RIFF asks, while the next chunk
    // would start at an even offset.
    std::string result = wavBytes + id + le32(static_cast<uint32_t>(body.size())) + padded;
    // Bytes 4 to 7 hold the RIFF size, which leaves out the first 8 bytes of the file. It is
    // computed last because it covers the new chunk and its padding.
    result.replace(4, 4, le32(static_cast<uint32_t>(result.size() - 8)));
    return result;
}

std::vector<float> channelOf(const std::vector<int16_t> &samples, int channels, int channel) {
    std::vector<float> result;
    result.reserve(samples.size() / channels);
    for (std::size_t i = channel; i < samples.size(); i += channels) {
        // Scales to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
        result.push_back(samples[i] / 32768.0f);
    }
    return result;
}

float rmsOf(const std::vector<float> &samples, std::size_t begin, std::size_t count) {
    double sum = 0.0;
    std::size_t n = 0;
    // n counts the samples really summed, so a range reaching past the end is averaged over the
    // part that exists.
    for (std::size_t i = begin; i < begin + count && i < samples.size(); ++i, ++n) {
        sum += samples[i] * samples[i];
    }
    return n == 0 ? 0.0f : static_cast<float>(std::sqrt(sum / n));
}

std::size_t firstLoudSample(const std::vector<float> &samples, float threshold) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) >= threshold) {
            return i;
        }
    }
    return samples.size();
}

double toneFrequency(const std::vector<float> &samples, std::size_t begin, std::size_t count, double rate) {
    // Crossing instants interpolated between samples, first to last.
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < begin + count && i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            // The straight line between the two samples is cut at zero. With -0.25 at index 10 and
            // 0.75 at index 11 the crossing is at 10.25. The divisor cannot be zero, since the
            // left sample is below zero and the right one is not.
            const double at = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            // The first crossing only starts the measurement, so crossings counts whole periods.
            // Ten periods over 1000 samples at 44100 Hz give 441 Hz; fewer than two rising
            // crossings give 0.
            if (first < 0.0) {
                first = at;
            } else {
                ++crossings;
            }
            last = at;
        }
    }
    return crossings == 0 ? 0.0 : crossings * rate / (last - first);
}

// dir is declared before output, so the folder exists by the time the output path is built from
// it.
WaveOutput::WaveOutput() : output(dir.file("out.wav")) {
    // The frequency, channel count and sample type must agree with rate, channels and the two
    // bytes per sample that framesWritten() and leftChannel() count on. The limiter and dither are
    // off because both would change the samples a test measures.
    const std::string config = dir.write("alsoft.conf",
                                         "[general]\n"
                                         "drivers = wave\n"
                                         "frequency = 44100\n"
                                         "channels = stereo\n"
                                         "sample-type = int16\n"
                                         "output-limiter = false\n"
                                         "dither = false\n"
                                         "hrtf = false\n"
                                         "[wave]\n"
                                         "file = " +
                                             output + "\n");
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    unsetenv("TALVOR_SOUND_DEVICE");
}

std::size_t WaveOutput::framesWritten() const {
    struct stat info;
    if (stat(output.c_str(), &info) != 0 || info.st_size < 0) {
        return 0;
    }
    // A frame is two channels of two bytes, so 4 bytes of file count as one frame.
    return static_cast<std::size_t>(info.st_size) / (channels * 2);
}

// Returns in the same way on success and on timeout, so a caller that needs the frames must check
// for them. tick runs on the calling thread, before each 5 ms pause, and not at all if the frames
// are already there.
void WaveOutput::waitForFrames(std::size_t from, std::size_t frames, void (*tick)(void *), void *tickData) const {
    const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (framesWritten() < from + frames && std::chrono::steady_clock::now() < limit) {
        if (tick != nullptr) {
            tick(tickData);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<float> WaveOutput::leftChannel() const {
    return channelOf(soxSamples16(output), channels, 0);
}

}  // namespace ZorvanTest
