// The OpenAL player's pools, refusals and failures, on OpenAL's silent output.
#include "sound/openal/sound_player_openal.h"

#include <AL/al.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/common/chrono.h"
#include "sound/openal/static_sound_source.h"
#include "sound/openal/stream_sound_source.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"
#include "sound_test_tools.h"
#include "temp_dir.h"
#include "util/headless_mode.h"

using Shared::PlatformCommon::Chrono;
using Shared::Sound::SoundPlayerParams;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using Shared::Sound::OpenAL::SoundPlayerOpenAL;
using Shared::Sound::OpenAL::SoundSource;
using Shared::Sound::OpenAL::StaticSoundSource;
using Shared::Sound::OpenAL::StreamSoundSource;
using testing::HasSubstr;
using ZorvanTest::TempDir;

namespace {

// Gives each test one player, not yet started, and two sounds over the same five-second file. The
// length matters: the tests count sounds as playing right after starting them, so a short file
// could end before the count.
class NullPlayer : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("TALVOR_SOUND_DEVICE");
        const std::string path = dir.file("long.wav");
        ASSERT_TRUE(ZorvanTest::runSox({"-n", "-r", "8000", "-c", "1", "-b", "8", path, "synth", "5", "sine", "200"}));
        longSound.load(path);
        longSound.setVolume(1.0f);
        stream.open(path);
    }
    // Runs even when an ASSERT leaves a test early, so neither the device name nor the
    // process-wide headless flag leaks into the next test.
    void TearDown() override {
        unsetenv("TALVOR_SOUND_DEVICE");
        Shared::Util::headlessMode = false;
    }

    // Can be called again on the same player, with other limits or after a failed start. The
    // player gets a pointer to the fixture's params, which live as long as the player does.
    bool start(uint32_t staticCount, uint32_t streamCount) {
        params.staticBufferCount = staticCount;
        params.streamBufferCount = streamCount;
        return player.init(&params);
    }

    TempDir dir;
    StaticSound longSound;
    StrSound stream;
    SoundPlayerParams params;
    // Declared last and so destroyed first, while the sounds its sources may still refer to and
    // the folder with their file exist.
    SoundPlayerOpenAL player;
};

}  // namespace

TEST_F(NullPlayer, StaticPoolDropsOrCutsOffTheOldestWhenFull) {
    ASSERT_TRUE(start(2, 1));
    // With a limit of 2, the third play finds no free source and, with false as its second
    // argument, is dropped.
    for (int i = 0; i < 3; ++i) {
        player.play(&longSound, false);
    }
    EXPECT_EQ(2u, player.countStaticSoundsPlaying());
    EXPECT_EQ(2u, player.getStaticSourceCount());
    // With true the new sound takes over a busy source, so both counts stay at 2 instead of
    // reaching 3.
    player.play(&longSound, true);
    EXPECT_EQ(2u, player.countStaticSoundsPlaying());
    EXPECT_EQ(2u, player.getStaticSourceCount());
    player.stopAllSounds(0);
    EXPECT_EQ(0u, player.countStaticSoundsPlaying());

    // A new start begins with empty pools.
    ASSERT_TRUE(start(0, 1));
    EXPECT_EQ(0u, player.getStaticSourceCount());
    // A limit of 0 leaves no older sound to cut off, so even true must neither play nor create a
    // source.
    player.play(&longSound, true);
    EXPECT_EQ(0u, player.getStaticSourceCount());
}

TEST_F(NullPlayer, AStreamBeyondThePoolIsRefusedAndTheOthersPlayOn) {
    ASSERT_TRUE(start(1, 2));
    player.play(&stream, 0);
    player.play(&stream, 0);
    testing::internal::CaptureStderr();
    player.play(&stream, 0);
    EXPECT_EQ("Couldn't play streaming sound: Too many stream sounds played at once\n",
              testing::internal::GetCapturedStderr());
    // The refused third play must not have disturbed the two sources already playing this same
    // sound.
    player.updateStreams();
    EXPECT_EQ(2u, player.countStreamsPlaying(&stream));
    // One stop ends every source that plays the sound, taking the count from 2 to 0.
    player.stop(&stream, 0);
    EXPECT_EQ(0u, player.countStreamsPlaying(&stream));
}

TEST_F(NullPlayer, AMissingDeviceFailsInitAndEveryCallThenDoesNothing) {
    setenv("TALVOR_SOUND_DEVICE", "no such device", 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(start(4, 4));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("OpenAL Vendor: "));
    EXPECT_FALSE(player.isInitOk());
    // Each of these calls must return without throwing or creating a source, since there is no
    // device behind the player.
    player.play(&longSound, true);
    player.play(&stream, 100);
    player.updateStreams();
    player.stop(&stream, 0);
    player.stopAllSounds(100);
    EXPECT_EQ(0u, player.getStaticSourceCount());
    unsetenv("TALVOR_SOUND_DEVICE");
    EXPECT_TRUE(start(4, 4)) << "the next init may find a device";
}

TEST_F(NullPlayer, AStreamThatYieldsNothingIsStoppedInsteadOfSpinning) {
    ASSERT_TRUE(start(1, 4));
    const std::string emptyPath = dir.file("empty.wav");
    // Trimming to a length of zero leaves a valid header with no samples, so opening succeeds and
    // only reading yields nothing.
    ASSERT_TRUE(ZorvanTest::runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", emptyPath, "trim", "0", "0"}));
    StrSound empty;
    empty.open(emptyPath);
    StrSound unopened;
    // Empty, never opened, and an intro whose successor is empty: each play
    // returns, and the stream is let go once it has played what it had.
    StrSound intro;
    intro.open(dir.file("long.wav"));
    intro.setNext(&empty);
    for (StrSound *sound : {&empty, &unopened}) {
        player.play(sound, 0);
        player.updateStreams();
        EXPECT_EQ(0u, player.countStreamsPlaying(sound));
    }
    // The limit is 4, so a source lost by the first failed play would show as a second one here.
    EXPECT_EQ(1u, player.getStreamSources().size()) << "the failed plays left their source free";
    // The stream was opened with real data before; the flag alone must make it yield nothing.
    Shared::Util::headlessMode = true;
    player.play(&stream, 0);
    player.updateStreams();
    EXPECT_EQ(0u, player.countStreamsPlaying(&stream));
    Shared::Util::headlessMode = false;
    player.play(&intro, 0);
    player.updateStreams();
    // The source may already have moved on to the successor, so it is counted under either sound.
    // The sum of 1 says that the intro's own samples still play.
    EXPECT_EQ(1u, player.countStreamsPlaying(&intro) + player.countStreamsPlaying(&empty));
}

TEST_F(NullPlayer, AStopWaitsForOpenALOnlySoLong) {
    ASSERT_TRUE(start(1, 1));
    // A source outside the player's pools, which still needs the OpenAL context that start made
    // current.
    StaticSoundSource source;
    source.play(&longSound);
    // The source plays for seconds: waiting for it gives up at the limit.
    EXPECT_FALSE(SoundSource::waitUntilStopped(source.getSource(), 20));
    EXPECT_TRUE(source.isPlaying());
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(1000, SoundSource::maxStopWaitMillis);
}

TEST_F(NullPlayer, DestructorsCatchTheErrorsOfTheirTearDown) {
    std::unique_ptr<SoundPlayerOpenAL> doomed(new SoundPlayerOpenAL());
    // Uses the default params directly, since start would open the fixture's own player, which is
    // needed only after this one is gone.
    ASSERT_TRUE(doomed->init(&params));
    doomed->play(&longSound, false);
    doomed->play(&stream, 0);
    // An OpenAL error left pending makes the first check of the tear-down fail.
    alSourcef(0xdeadbeef, AL_GAIN, 1.0f);
    // OpenAL keeps an error until it is asked for, so the invalid source name above is reported by
    // a later check, inside the destructor. An exception leaving a destructor would end the
    // program; the text must go to standard error instead.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    doomed.reset();
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Error while closing the sound player: "));
    // The device was closed all the same: a new player opens one.
    EXPECT_TRUE(start(1, 1));
}
