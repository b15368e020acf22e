// The OpenAL player heard through OpenAL Soft's wave-file output: what it plays
// is measured in the written file, never by the clock.
#include "sound/openal/sound_player_openal.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/common/chrono.h"
#include "sound/openal/stream_sound_source.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"
#include "sound_test_tools.h"

using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::sleepMillis;
using Shared::Sound::SoundPlayerParams;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using Shared::Sound::OpenAL::SoundPlayerOpenAL;
using ZorvanTest::WaveOutput;

namespace {

class WavePlayer : public testing::Test {
protected:
    static void SetUpTestSuite() { output = new WaveOutput(); }
    static void TearDownTestSuite() {
        delete output;
        output = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(player.init(&params)); }

    std::string makeTone(const std::string &name, const std::string &seconds, const std::string &frequency,
                         const std::string &channels = "1", const std::string &bits = "16",
                         const std::string &rate = "44100") {
        const std::string path = output->folder().file(name);
        EXPECT_TRUE(ZorvanTest::runSox(
            {"-n", "-r", rate, "-c", channels, "-b", bits, path, "synth", seconds, "sine", frequency, "vol", "0.5"}));
        return path;
    }

    // Waits (bounded) until the static sounds have played, then closes the
    // device so that the output file is complete.
    std::vector<float> playedStatic() {
        Chrono waited(true);
        while (player.countStaticSoundsPlaying() > 0 && waited.getMillis() < 10000) {
            sleepMillis(5);
        }
        output->waitForFrames(output->framesWritten(), 2205);
        player.end();
        return output->leftChannel();
    }

    static void updateStreams(void *player) { static_cast<SoundPlayerOpenAL *>(player)->updateStreams(); }

    // Runs the stream updates until OpenAL has written that much more output
    // than when the streams started, then closes the device. On a busy machine
    // the first buffers can reach the mixer late, so callers ask for about
    // twice the output they examine.
    std::vector<float> playedStreams(std::size_t fromFrames, int millis) {
        output->waitForFrames(fromFrames, static_cast<std::size_t>(millis) * 441 / 10, updateStreams, &player);
        player.end();
        return output->leftChannel();
    }

    static WaveOutput *output;
    SoundPlayerParams params;
    SoundPlayerOpenAL player;
};

WaveOutput *WavePlayer::output = nullptr;

}  // namespace

TEST_F(WavePlayer, StaticToneComesOutAtItsFrequencyAndVolume) {
    StaticSound tone;
    tone.load(makeTone("tone.wav", "0.3", "440"));
    float rmsAt[2] = {0, 0};
    const float volumes[2] = {1.0f, 0.5f};
    for (int i = 0; i < 2; ++i) {
        if (i > 0) {
            ASSERT_TRUE(player.init(&params));
        }
        tone.setVolume(volumes[i]);
        player.play(&tone);
        const std::vector<float> left = playedStatic();
        const std::size_t start = ZorvanTest::firstLoudSample(left, 0.01f);
        ASSERT_LE(start + 2205 + 8820, left.size());
        // The middle of the tone, clear of OpenAL's gain ramps at both ends.
        EXPECT_NEAR(440.0, ZorvanTest::toneFrequency(left, start + 2205, 8820, 44100), 440 * 0.01);
        rmsAt[i] = ZorvanTest::rmsOf(left, start + 2205, 8820);
    }
    EXPECT_NEAR(0.5, rmsAt[1] / rmsAt[0], 0.02);
}

TEST_F(WavePlayer, StreamLoopsAndCrossesBufferBoundariesWithoutGaps) {
    // 96000 Hz stereo fills a stream buffer in 0.53 s; the 0.3 s file holds
    // whole periods, so its loops join without a step.
    StrSound stream;
    stream.open(makeTone("loop.wav", "28800s", "480", "2", "16", "96000"));
    stream.setVolume(1.0f);
    const std::size_t before = output->framesWritten();
    player.play(&stream, 0);
    const std::vector<float> left = playedStreams(before, 2000);
    const std::size_t start = ZorvanTest::firstLoudSample(left, 0.01f);
    const std::size_t end = start + 44100 * 8 / 10;  // past the first buffer and two loops
    ASSERT_LT(end, left.size());
    const float level = ZorvanTest::rmsOf(left, start + 4410, 4410);
    ASSERT_GT(level, 0.1f);
    // Every 5 ms (more than two periods) carries the full tone.
    for (std::size_t at = start + 441; at + 220 < end; at += 220) {
        ASSERT_NEAR(level, ZorvanTest::rmsOf(left, at, 220), level * 0.1f) << "at sample " << at - start;
    }
    EXPECT_NEAR(480.0, ZorvanTest::toneFrequency(left, start + 441, end - start - 441, 44100), 480 * 0.005);
}

TEST_F(WavePlayer, StreamGoesOnIntoASuccessorOfAnotherFormat) {
    StrSound intro;
    intro.open(makeTone("intro.wav", "0.2", "440"));
    StrSound menu;
    menu.open(makeTone("menu.wav", "0.2", "880", "2", "8", "22050"));
    intro.setNext(&menu);
    menu.setNext(&menu);
    intro.setVolume(1.0f);
    const std::size_t before = output->framesWritten();
    player.play(&intro, 0);
    const std::vector<float> left = playedStreams(before, 1600);
    const std::size_t start = ZorvanTest::firstLoudSample(left, 0.01f);
    ASSERT_LT(start + 44100 * 6 / 10, left.size());
    EXPECT_NEAR(440.0, ZorvanTest::toneFrequency(left, start + 441, 6615, 44100), 440 * 0.01);
    // After the intro: the menu music at its own rate and pitch, at the intro's volume.
    const std::size_t menuStart = ZorvanTest::firstLoudSample(
        std::vector<float>(left.begin() + start + 8820, left.end()), 0.01f) + start + 8820;
    EXPECT_NEAR(880.0, ZorvanTest::toneFrequency(left, menuStart + 2205, 6615, 44100), 880 * 0.01);
    EXPECT_GT(ZorvanTest::rmsOf(left, menuStart + 2205, 6615), 0.1f);
}

namespace {

// Time the fades see, moved by the test.
uint32_t fadeTicks = 0;
uint32_t fadeClock() {
    return fadeTicks;
}

// The levels a signal passes through, from its RMS over 10 ms windows: 0
// silent, 1 half, 2 full, -1 between (a gain ramp); repeats and ramps dropped.
std::vector<int> levelSequence(const std::vector<float> &left, float full) {
    std::vector<int> levels;
    for (std::size_t at = 0; at + 441 <= left.size(); at += 441) {
        const float ratio = ZorvanTest::rmsOf(left, at, 441) / full;
        const int level = ratio < 0.05f ? 0 : std::fabs(ratio - 0.5f) < 0.05f ? 1 : std::fabs(ratio - 1.0f) < 0.05f ? 2 : -1;
        if (level >= 0 && (levels.empty() || levels.back() != level)) {
            levels.push_back(level);
        }
    }
    return levels;
}

}  // namespace

TEST_F(WavePlayer, FadesReachTheirVolumesAtTheirTimes) {
    StrSound stream;
    stream.open(makeTone("ambient.wav", "0.3", "441"));
    stream.setVolume(1.0f);
    Chrono::TickSource realClock = Chrono::replaceTickSource(fadeClock);
    const Shared::Sound::OpenAL::StreamSoundSource *source = nullptr;
    // The fade's clock stands still for a while at each point of interest,
    // long enough to be heard in the output.
    const auto holdAt = [&](uint32_t ticks) {
        fadeTicks = ticks;
        player.updateStreams();
        output->waitForFrames(output->framesWritten(), 4410, updateStreams, &player);
    };
    const auto gain = [&]() {
        ALfloat value = -1.0f;
        alGetSourcef(source->getSource(), AL_GAIN, &value);
        return value;
    };
    fadeTicks = 1000;
    player.play(&stream, 600);
    ASSERT_EQ(1u, player.getStreamSources().size());
    source = player.getStreamSources().front();
    holdAt(1000);
    EXPECT_EQ(0.0f, gain());
    holdAt(1300);
    EXPECT_NEAR(0.5f, gain(), 1e-6);
    holdAt(1600);  // not past the fade's length yet
    EXPECT_EQ(source->FadeIn, source->getFadeState());
    holdAt(1601);
    EXPECT_EQ(1.0f, gain());
    EXPECT_EQ(source->FadeNone, source->getFadeState());

    player.stop(&stream, 400);
    holdAt(1801);
    EXPECT_NEAR(0.5f, gain(), 1e-6);
    EXPECT_EQ(1u, player.countStreamsPlaying(&stream));
    holdAt(2001);  // not past the fade's length yet
    EXPECT_EQ(1u, player.countStreamsPlaying(&stream));
    holdAt(2002);
    EXPECT_EQ(0u, player.countStreamsPlaying(&stream)) << "the source is free after the fade";
    Chrono::replaceTickSource(realClock);
    player.end();

    // In the output: silence, the half-way gain, the full volume, half again
    // on the way out, and silence.
    const std::vector<float> left = output->leftChannel();
    const std::vector<int> expected = {0, 1, 2, 1, 0};
    const std::size_t start = ZorvanTest::firstLoudSample(left, 0.01f);
    ASSERT_LT(start, left.size());
    // The full level is what the output holds while the gain is 1.
    float fullLevel = 0.0f;
    for (std::size_t at = start; at + 441 <= left.size(); at += 441) {
        fullLevel = std::max(fullLevel, ZorvanTest::rmsOf(left, at, 441));
    }
    EXPECT_EQ(expected, levelSequence(left, fullLevel));
}
