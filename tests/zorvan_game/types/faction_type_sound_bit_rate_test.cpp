/*
 * Reads the declared rate from WAV and Ogg Vorbis fixtures, then from damaged copies made in a
 * temporary folder, and checks the known flag, the value and the unit. The damaged copies start
 * from fixtures that the first test reads successfully, so the one change made to each is what
 * removes the rate.
 */
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"
#include "types/sound_bit_rate.h"

using Zorvan::Game::SoundBitRate;

namespace {

std::string fixture(const std::string &name) { return ZorvanTest::testSourceDir() + "/fixtures/types/faction/" + name; }

// The files come from scripts/make-faction-sound-fixtures (python's wave
// module and oggenc), so the expected figures are those the tools wrote.
TEST(SoundBitRateTest, ReadsTheRateTheFileDeclaresInTheMeasureOfItsFormat) {
    const struct {
        const char *file;
        unsigned int rate;
        const char *unit;
    } cases[] = {
        {"rate_176400.wav", 176400, "bytes per second"},
        {"rate_200000.wav", 200000, "bytes per second"},
        {"rate_200001.wav", 200001, "bytes per second"},
        {"nominal_128k.ogg", 128000, "bits per second"},
        {"nominal_256k.ogg", 256000, "bits per second"},
    };
    for (const auto &entry : cases) {
        const SoundBitRate rate = SoundBitRate::read(fixture(entry.file));
        EXPECT_TRUE(rate.known) << entry.file;
        EXPECT_EQ(entry.rate, rate.value) << entry.file;
        EXPECT_EQ(entry.unit, rate.unit) << entry.file;
    }
}

TEST(SoundBitRateTest, BrokenOrForeignFilesGiveNoRate) {
    ZorvanTest::TempDir dir;
    const std::string wav = ZorvanTest::readFileBytes(fixture("rate_176400.wav"));
    const std::string ogg = ZorvanTest::readFileBytes(fixture("nominal_128k.ogg"));
    std::string oggWithoutNominal = ogg;
    // Finds the Vorbis identification header: packet type 1 followed by the word vorbis.
    const std::size_t packet = oggWithoutNominal.find("\x01vorbis");
    ASSERT_NE(std::string::npos, packet);
    // From the packet start come 7 bytes of type and name, 4 of version, 1 of channels, 4 of
    // sample rate and 4 of maximum rate, so the nominal rate begins at byte 20.
    oggWithoutNominal.replace(packet + 20, 4, std::string(4, '\0'));
    // A cut at 30 bytes falls inside the WAV byte rate field, which covers bytes 28 to 31.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"missing.wav", std::string()},
        {"cut_header.wav", wav.substr(0, 30)},
        {"cut_page.ogg", ogg.substr(0, 40)},
        {"not_riff.wav", "RIFX" + wav.substr(4)},
        {"no_nominal.ogg", oggWithoutNominal},
        {"other_kind.mp3", wav},
    };
    for (const auto &entry : cases) {
        // Empty bytes mark the missing file: its path is formed but nothing is written there.
        const std::string path =
            entry.bytes.empty() ? dir.file(entry.name) : dir.write(entry.name, entry.bytes);
        EXPECT_FALSE(SoundBitRate::read(path).known) << entry.name;
    }
}

TEST(SoundBitRateTest, ExtensionIsMatchedInAnyCase) {
    ZorvanTest::TempDir dir;
    const std::string path = dir.write("LOUD.WAV", ZorvanTest::readFileBytes(fixture("rate_200001.wav")));
    EXPECT_EQ(200001u, SoundBitRate::read(path).value);
}

}  // namespace
