// The sound files and their loaders, checked against what sox decodes from the
// same files.
#include "sound/sound_file_loader_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sound/ogg_sound_file_loader.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"
#include "sound_test_tools.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Sound::SoundFileLoaderFactory;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using testing::HasSubstr;
using testing::StartsWith;
using ZorvanTest::TempDir;
using namespace std::string_literals;

namespace {

// Makes its input with sox and oggenc in a temporary folder and reduces each way of reading a
// sound to a byte string, so that static sounds, streams and sox's own decoding can be compared
// directly.
class SoundFiles : public testing::Test {
protected:
    void TearDown() override { Shared::Util::headlessMode = false; }

    // A short tone made by sox: rate, channels and bits as given.
    std::string makeWav(const std::string &name, const std::string &channels, const std::string &bits,
                        const std::string &seconds = "0.05") {
        const std::string path = dir.file(name);
        // At 8000 Hz the default 0.05 s gives 400 sample frames. In stereo the two channels get
        // different tones, so swapped channels would not go unnoticed.
        EXPECT_TRUE(ZorvanTest::runSox({"-n", "-r", "8000", "-c", channels, "-b", bits, path, "synth", seconds,
                                        "sine", "300", "sine", "500", "vol", "0.7"}));
        return path;
    }

    std::string makeOgg(const std::string &name, const std::string &channels) {
        // Goes through a 16-bit wav file, "tone.ogg.wav" for "tone.ogg"; 0.3 s at 8000 Hz are 2400
        // sample frames.
        const std::string wav = makeWav(name + ".wav", channels, "16", "0.3");
        const std::string path = dir.file(name);
        EXPECT_TRUE(ZorvanTest::runOggenc(wav, path));
        return path;
    }

    static std::string samplesOf(const StaticSound &sound) {
        // Building a string from a null pointer is undefined, so a sound without samples becomes
        // an empty string.
        return sound.getSamples() == nullptr
                   ? std::string()
                   : std::string(reinterpret_cast<const char *>(sound.getSamples()), sound.getInfo()->getSize());
    }

    // Everything a stream yields, read in odd-sized pieces.
    static std::string streamOf(StrSound &stream) {
        std::string bytes;
        // 777 is no multiple of the 2 or 4 bytes of larger sample frames, so reads end inside a
        // frame and the next must go on at exactly that byte. A read of 0 bytes ends the stream.
        int8_t piece[777];
        uint32_t got;
        while ((got = stream.read(piece, sizeof piece)) > 0) {
            bytes.append(reinterpret_cast<const char *>(piece), got);
        }
        return bytes;
    }

    // The text of the error that loading the file throws, or "loaded" if none comes. It also
    // checks that a failed load leaves no samples behind.
    static std::string errorOf(const std::string &path) {
        StaticSound sound;
        try {
            sound.load(path);
        } catch (const talvor_runtime_error &error) {
            EXPECT_EQ(nullptr, sound.getSamples());
            return error.what();
        }
        return "loaded";
    }

    TempDir dir;
};

}  // namespace

TEST_F(SoundFiles, WavSamplesAreWhatSoxDecodesAndTrailingChunksAreNoSound) {
    const struct {
        const char *channels;
        const char *bits;
    } layouts[] = {{"1", "8"}, {"2", "8"}, {"1", "16"}, {"2", "16"}};
    for (const auto &layout : layouts) {
        SCOPED_TRACE(std::string(layout.channels) + " channels, " + layout.bits + " bits");
        const std::string plain = makeWav("plain.wav", layout.channels, layout.bits);
        // A LIST chunk after the data, as editors write it: loud bytes that
        // must never be heard.
        const std::string path = dir.write(
            "tagged.wav", ZorvanTest::withTrailingChunk(ZorvanTest::readFileBytes(plain), "LIST",
                                                        "INFOISFT\x0e\0\0\0"s + std::string(14, '\x7f')));
        const std::string expected = ZorvanTest::soxDecodedBytes(path, layout.bits);
        // Guards against an empty or cut reference: 16-bit stereo must give 400 * 2 * 16 / 8 =
        // 1600 bytes, without the 26 bytes of the trailing chunk.
        ASSERT_EQ(400u * std::stoi(layout.channels) * std::stoi(layout.bits) / 8, expected.size());

        StaticSound sound;
        sound.load(path);
        EXPECT_EQ(expected, samplesOf(sound));
        EXPECT_EQ(static_cast<uint32_t>(std::stoi(layout.channels)), sound.getInfo()->getChannels());
        EXPECT_EQ(8000u, sound.getInfo()->getSamplesPerSecond());
        // Despite its name, the value is in bytes per second: 8000 * 2 * 16 / 8 = 32000 for 16-bit
        // stereo.
        EXPECT_EQ(8000u * std::stoi(layout.channels) * std::stoi(layout.bits) / 8, sound.getInfo()->getBitRate());

        StrSound stream;
        stream.open(path);
        EXPECT_EQ(expected, streamOf(stream));
        stream.restart();
        EXPECT_EQ(expected, streamOf(stream)) << "a restarted stream starts again";
    }
}

TEST_F(SoundFiles, OggSamplesAreWhatSoxDecodes) {
    for (const char *channels : {"1", "2"}) {
        SCOPED_TRACE(std::string(channels) + " channels");
        const std::string path = makeOgg("tone.ogg", channels);
        const std::string expected = ZorvanTest::soxDecodedBytes(path, "16");
        // Decoded samples are 16-bit, so stereo gives 2400 * 2 * 2 = 9600 bytes.
        ASSERT_EQ(2400u * std::stoi(channels) * 2, expected.size());

        StaticSound sound;
        sound.load(path);
        EXPECT_EQ(expected, samplesOf(sound));
        EXPECT_EQ(16u, sound.getInfo()->getBitsPerSample());
        // The rate of a compressed file depends on the encoder, so only its presence is checked.
        EXPECT_GT(sound.getInfo()->getBitRate(), 0u);

        StrSound stream;
        stream.open(path);
        EXPECT_EQ(expected, streamOf(stream));
        stream.restart();
        EXPECT_EQ(expected.substr(0, 1000), streamOf(stream).substr(0, 1000));
    }
}

TEST_F(SoundFiles, MalformedFilesAreRefusedWithTheirTexts) {
    const std::string wav16 = ZorvanTest::readFileBytes(makeWav("base.wav", "1", "16"));
    // The format chunk with an extension size field: "data" falls off the
    // 4-byte steps of the header search.
    std::string fmt18 = wav16;
    // Offset 16 holds the low byte of the format chunk's size, raised here from 16 to 18. The two
    // bytes inserted at 36, the old end of that chunk, make up the difference and move "data" from
    // 36 to 38.
    fmt18.replace(16, 1, "\x12");
    fmt18.insert(36, std::string(2, '\0'));
    std::string noChannels = wav16;
    // The channel count is the two-byte field at offset 22.
    noChannels.replace(22, 2, std::string(2, '\0'));
    // The cuts follow the 44-byte header: 36 bytes end before the "data" name, 42 end inside the
    // size field at 40 to 43, and 44 keep the whole header but no sample, which is an error and
    // not an empty sound. Literals with zero bytes need the s suffix, or the string would stop at
    // the first zero.
    const struct {
        const char *name;
        std::string bytes;
        const char *text;
    } cases[] = {
        {"fmt18.wav", fmt18, "Error reading samples: "},
        {"short.wav", "RIF", "Not a valid wav file (first four bytes are not RIFF):"},
        {"empty.wav", "", "Not a valid wav file (first four bytes are not RIFF):"},
        {"wave.wav", "RIFF\x04\0\0\0WAVX"s, "Not a valid wav file (wave data don't start by WAVE): "},
        {"nofmt.wav", "RIFF\x04\0\0\0WAVEdata\0\0\0\0"s, "Not a valid wav file (first sub-chunk Id is not fmt): "},
        {"nochannels.wav", noChannels, "Not a valid wav file (no channels): "},
        {"nodata.wav", wav16.substr(0, 36) + std::string(40, 'x'), "Error reading samples: "},
        {"cutdata.wav", wav16.substr(0, 42), "Error reading samples: "},
        {"dataonly.wav", wav16.substr(0, 44), "Error reading samples: "},
        {"text.ogg", "This is no sound at all, only text.\n", "Can't read ogg header info for file: "},
    };
    for (const auto &item : cases) {
        const std::string path = dir.write(item.name, item.bytes);
        EXPECT_EQ(item.text + path, errorOf(path)) << item.name;
    }
    // A well-formed file of a depth the loader does not take, refused by a text that names the
    // limit.
    const std::string deep = makeWav("deep.wav", "1", "24");
    EXPECT_EQ("Bits per sample must be 8 or 16: " + deep, errorOf(deep));
    EXPECT_EQ("Error opening wav file: " + dir.file("missing.wav"), errorOf(dir.file("missing.wav")));
    EXPECT_EQ("Can't open ogg file: " + dir.file("missing.ogg"), errorOf(dir.file("missing.ogg")));
    // The extension names the loader exactly, letter case included.
    const std::string upper = dir.write("LOUD.WAV", wav16);
    EXPECT_THAT(errorOf(upper), StartsWith("Unknown class identifier: WAV"));
    EXPECT_THAT(errorOf(dir.file("noextension")), StartsWith("Unknown class identifier: " + dir.file("noextension")));
    // The identifier is whatever follows the last dot, even across a slash; without a dot it is
    // the whole path, as in the check above.
    EXPECT_EQ("d/file", SoundFileLoaderFactory::identifierOf("a.d/file"));
}

TEST_F(SoundFiles, DeclaredSizesAreCheckedAgainstTheFile) {
    const std::string wav = ZorvanTest::readFileBytes(makeWav("base.wav", "1", "16"));
    // 400 mono frames of 16 bits: 800 bytes after the 44-byte header.
    const std::string samples = wav.substr(44);
    // A data chunk that declares 4 GiB but holds 800 bytes, and one cut in the
    // middle of a sample frame.
    std::string huge = wav;
    // The data size is the little-endian field at offset 40; all bits set declare 4294967295
    // bytes.
    huge.replace(40, 4, "\xff\xff\xff\xff");
    // A frame here is 2 bytes, so 301 bytes are 150 whole frames and one byte more. The header
    // still declares 800.
    const std::string oddCut = wav.substr(0, 44 + 301);
    for (const auto &item : {std::make_pair(huge, samples), std::make_pair(oddCut, samples.substr(0, 300))}) {
        const std::string path = dir.write("declared.wav", item.first);
        StaticSound sound;
        sound.load(path);
        EXPECT_EQ(item.second, samplesOf(sound));
        StrSound stream;
        stream.open(path);
        // Unlike the static sound, which keeps 300 bytes of the odd cut, the stream hands out all
        // 301 that the file holds.
        EXPECT_EQ(item.first.substr(44), streamOf(stream));
    }
}

namespace {

// Counts this process's open descriptors through Linux's /proc. The one opened to list the folder
// is included each time, so only differences between two counts mean anything.
std::size_t openFileCount() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

}  // namespace

TEST_F(SoundFiles, OggLengthsThatCannotBeHeldAreRefusedAndFailedFilesAreClosed) {
    // vorbisfile checks a last page's length against its packets, so a damaged
    // file cannot bring these lengths; the limits are checked on their own.
    const struct {
        // Sizes are samples * channels * 2 bytes and must fit 32 bits: 1073741823 * 2 * 2 =
        // 4294967292 just fits, while one sample more gives 4294967296. With 2^62 samples the
        // product is 2^64, which wraps to 0 even in 64 bits, so a check made only after
        // multiplying would accept it.
        int64_t samples;
        int channels;
        bool held;
        uint32_t bytes;
    } lengths[] = {
        {0, 1, true, 0},           {1000, 2, true, 4000},   {1073741823, 2, true, 4294967292u},
        {1073741824, 2, false, 0}, {-1, 1, false, 0},       {100, 0, false, 0},
        {int64_t(1) << 62, 2, false, 0},
    };
    for (const auto &item : lengths) {
        uint32_t bytes = 0;
        EXPECT_EQ(item.held, Shared::Sound::oggPcmByteCount(item.samples, item.channels, bytes)) << item.samples;
        // The byte count is compared only for accepted lengths; what a refusal leaves in it is not
        // checked.
        if (item.held) {
            EXPECT_EQ(item.bytes, bytes);
        }
    }

    // A failed open leaves no file open behind.
    const std::string ogg = ZorvanTest::readFileBytes(makeOgg("tone.ogg", "2"));
    const std::string text = dir.write("text.ogg", "no sound");
    // 30 bytes end inside the first Ogg page, so the file starts like a real one but its header
    // cannot be completed.
    const std::string cut = dir.write("cut.ogg", ogg.substr(0, 30));
    // Counted after the input files are written, so only the failed loads below can change the
    // number. One descriptor lost per failure would add 10 over the five rounds.
    const std::size_t before = openFileCount();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ("Can't read ogg header info for file: " + text, errorOf(text));
        EXPECT_EQ("Can't read ogg header info for file: " + cut, errorOf(cut));
    }
    EXPECT_EQ(before, openFileCount());
}

TEST_F(SoundFiles, DecoderErrorsEndAReadInsteadOfLoopingForEver) {
    int8_t buffer[64];
    int calls = 0;
    EXPECT_EQ(0u, Shared::Sound::readDecodedBytes(buffer, sizeof buffer, [&calls](char *, int) {
                  ++calls;
                  return -3L;  // a decoder that only ever fails
              }));
    // The read gives up after exactly this many failures without a success, and reports 0 bytes.
    EXPECT_EQ(Shared::Sound::maxOggDecodeErrorsInARow, calls);

    // A hole now and then is skipped: the bytes around it count.
    int step = 0;
    // Odd steps deliver 10 bytes filled with the step number and even steps fail: steps 1, 3 and 5
    // fill the 30 bytes, with two single errors between them.
    EXPECT_EQ(30u, Shared::Sound::readDecodedBytes(buffer, 30, [&step](char *target, int length) {
                  ++step;
                  if (step % 2 == 0) return -3L;
                  // Never writes more than the length asked for, as the buffer may have less room
                  // left than 10 bytes.
                  const int n = length < 10 ? length : 10;
                  for (int i = 0; i < n; ++i) target[i] = static_cast<char>(step);
                  return static_cast<long>(n);
              }));
    // The last ten bytes come from step 5, which shows that the pieces were joined in order with
    // no gap for the errors.
    EXPECT_EQ(5, buffer[29]);
}

TEST_F(SoundFiles, HeadlessSoundsTouchNoFile) {
    Shared::Util::headlessMode = true;
    StaticSound sound;
    // The file does not exist, so any attempt to open it would throw; the sound still remembers
    // its name.
    sound.load(dir.file("missing.wav"));
    EXPECT_EQ(nullptr, sound.getSamples());
    EXPECT_EQ(0u, sound.getInfo()->getSize());
    EXPECT_EQ(dir.file("missing.wav"), sound.getFileName());
    StrSound stream;
    stream.open(dir.file("missing.ogg"));
    int8_t piece[16];
    EXPECT_EQ(0u, stream.read(piece, sizeof piece));
    stream.restart();
}

TEST_F(SoundFiles, LoadingAgainReplacesTheSamplesAndAFailedStreamIsSilent) {
    StaticSound sound;
    sound.load(makeWav("long.wav", "2", "16"));
    sound.load(makeWav("short.wav", "1", "8", "0.01"));
    // 0.01 s at 8000 Hz in 8-bit mono are 80 bytes, against 1600 for the first file, so nothing of
    // the old samples is counted.
    EXPECT_EQ(80u, sound.getInfo()->getSize());
    EXPECT_THROW(sound.load(dir.file("missing.wav")), talvor_runtime_error);
    // A failed load does not fall back to the sound that was loaded before.
    EXPECT_EQ(nullptr, sound.getSamples());

    StrSound stream;
    // The four bytes pass the first check and the file ends right after, so opening fails while
    // the header is being read.
    EXPECT_THROW(stream.open(dir.write("bad.wav", "RIFF")), talvor_runtime_error);
    int8_t piece[16];
    EXPECT_EQ(0u, stream.read(piece, sizeof piece));
    stream.restart();
    // No loader is registered for this extension, so the open fails for another reason; the stream
    // must again read as empty.
    EXPECT_THROW(stream.open(dir.file("x.mp3")), talvor_runtime_error);
    EXPECT_EQ(0u, stream.read(piece, sizeof piece));
}
