// The game's sound front end: volumes, 3D effects, the lock and the sound
// thread with a recording player; and what comes out of OpenAL Soft's
// wave-file output when it plays through the OpenAL player.
#include "sound/sound_renderer.h"
#include "build_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "global/config.h"
#include "platform/common/chrono.h"
#include "platform/common/simple_task_thread.h"
#include "sound/openal/sound_player_openal.h"
#include "sound/random_sound_set.h"
#include "sound/sound_factory_openal.h"
#include "sound_test_tools.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::Vec3f;
using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::sleepMillis;
using Shared::Sound::SoundPlayer;
using Shared::Sound::SoundPlayerParams;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using testing::HasSubstr;
using Zorvan::Game::Config;
using Zorvan::Game::RandomSoundSet;
using Zorvan::Game::SoundRenderer;

namespace {

// Function-local statics make the folder and the configuration once, on the first call, and later
// calls return the same object. The folder is declared first because the path of user.ini is taken
// from it while the configuration is being set up.
Config &gameConfig() {
    static ZorvanTest::TempDir userFolder;
    static Config &config = Config::getInstance(
        Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
        Config::FileNamePair(std::string(ZorvanTest::sourceRootDir()) + "/data/zorvan.ini", userFolder.file("user.ini")),
        Config::FlagPair(true, false), "");
    return config;
}

// Every call, in order, as text.
std::vector<std::string> calls;
// The sound thread counts here while the test polls, hence the atomics. The call list has no lock,
// so the player's update pass counts and appends nothing to it.
std::atomic<int> updates{0};
std::atomic<bool> failUpdates{false};
// Not reset between tests, unlike the other recordings, so a test must compare it with the value
// it read beforehand.
int playersDeleted = 0;

// Stands in for a real player: it plays nothing and turns the renderer's calls into text, so a
// test can compare order, fade times and flags in one go.
class RecordingPlayer : public SoundPlayer {
public:
    ~RecordingPlayer() override { ++playersDeleted; }
    bool init(const SoundPlayerParams *params) override {
        calls.push_back("init " + std::to_string(params->staticBufferCount) + " " +
                        std::to_string(params->streamBufferCount));
        initOk = true;
        return true;
    }
    void end() override {}
    // The name sits between two spaces, so a stream never opened leaves both: a fade of 6000 is
    // recorded as "stream  6000".
    void play(StrSound *sound, int64_t fadeOn) override {
        calls.push_back("stream " + sound->getFileName() + " " + std::to_string(fadeOn));
    }
    void play(StaticSound *sound, bool force) override {
        calls.push_back("static " + sound->getFileName() + (force ? " forced" : ""));
    }
    void stop(StrSound *sound, int64_t fadeOff) override {
        calls.push_back("stop " + sound->getFileName() + " " + std::to_string(fadeOff));
    }
    void stopAllSounds(int64_t fadeOff) override { calls.push_back("stopAll " + std::to_string(fadeOff)); }
    // Counts before it may throw, so failed passes are counted too; the sound thread's test relies
    // on that to see the thread go on.
    void updateStreams() override {
        ++updates;
        if (failUpdates) {
            throw Shared::Platform::talvor_runtime_error("Error while processing audio context: [broken]", true);
        }
    }
};

class RecordingFactory : public Shared::Sound::SoundFactory {
public:
    // The caller gets ownership; the renderer deletes the player when another one replaces it,
    // which the deletion count makes visible.
    SoundPlayer *newSoundPlayer() override { return new RecordingPlayer(); }
};

class Renderer : public testing::Test {
protected:
    static void SetUpTestSuite() { gameConfig(); }
    // Clears the list again after initPlayer, because making the player records calls of its own
    // ("init 16 5") that would otherwise stand at the head of each expected list.
    void SetUp() override {
        calls.clear();
        updates = 0;
        failUpdates = false;
        renderer().initPlayer(&factory);
        calls.clear();
    }
    // Renderer and configuration are shared by all the tests, so the player goes before this
    // fixture's factory does, and the settings the tests change are emptied and read again.
    void TearDown() override {
        renderer().cleanup();
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient", "FactorySound"}) {
            gameConfig().setString(key, "", true);
        }
        renderer().loadConfig();
    }
    static SoundRenderer &renderer() { return SoundRenderer::getInstance(); }
    // The settings are percentages as text: "50" becomes a volume of 0.5. Changing them alone is
    // not enough; loadConfig has the renderer take them over.
    static void setVolumes(const char *fx, const char *music, const char *ambient) {
        gameConfig().setString("SoundVolumeFx", fx, true);
        gameConfig().setString("SoundVolumeMusic", music, true);
        gameConfig().setString("SoundVolumeAmbient", ambient, true);
        renderer().loadConfig();
    }

    RecordingFactory factory;
};

}  // namespace

TEST_F(Renderer, VolumesComeFromTheSettingsAndGoOntoEachSound) {
    EXPECT_TRUE(renderer().isRunThreadSafe());
    setVolumes("50", "120", "0");
    EXPECT_FLOAT_EQ(0.5f, renderer().getVolumeFx());
    EXPECT_FLOAT_EQ(1.2f, renderer().getVolumeMusic()) << "passed on unchanged";
    StaticSound effect;
    StrSound music;
    StrSound ambient;
    renderer().playFx(&effect, true);
    renderer().playMusic(&music);
    renderer().playAmbient(&ambient);
    EXPECT_FLOAT_EQ(0.5f, effect.getVolume());
    EXPECT_FLOAT_EQ(1.2f, music.getVolume());
    EXPECT_FLOAT_EQ(0.0f, ambient.getVolume());
    // None of the sounds was opened, so their names are empty. The ambient stream reaches the
    // player although its volume is 0: silence is a matter of volume, not of a skipped call. Music
    // starts without a fade, ambient sound with one of 6000.
    EXPECT_EQ((std::vector<std::string>{"static  forced", "stream  0", "stream  6000"}), calls);

    EXPECT_FALSE(renderer().isVolumeTurnedOff());
    setVolumes("0", "0", "0");
    EXPECT_TRUE(renderer().isVolumeTurnedOff());
    // A volume of zero must still be written to the sound, or it would keep the 0.5 of its earlier
    // play.
    renderer().playFx(&effect, false);
    EXPECT_FLOAT_EQ(0.0f, effect.getVolume());
}

TEST_F(Renderer, EffectsFadeWithDistanceAndAreNotPlayedFromFiftyOn) {
    setVolumes("100", "100", "100");
    EXPECT_FLOAT_EQ(1.0f, SoundRenderer::fxVolumeAt(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(0.0f, SoundRenderer::fxVolumeAt(50.0f, 1.0f));
    // Just inside the limit 0.002 of the volume is left, and the two logarithms lift that to about
    // 0.029: audible in principle, but no jump when the effect drops out at 50.
    const float soft = SoundRenderer::fxVolumeAt(49.9f, 1.0f);
    EXPECT_GT(soft, 0.0f);
    EXPECT_LT(soft, 0.05f);
    // Halfway to the limit half of 0.8 is left, 0.4. The inner logarithm makes log10(4.6), about
    // 0.663, of it, and the outer one log10(6.96), about 0.843.
    EXPECT_FLOAT_EQ(std::log10(1.0f + 9.0f * std::log10(1.0f + 9.0f * 0.8f * 0.5f)),
                    SoundRenderer::fxVolumeAt(25.0f, 0.8f));

    StaticSound effect;
    effect.setVolume(0.25f);
    // Three positions that must not play: exactly 50 away, where the limit itself is already out;
    // about 56.6 away with each axis below 50, so only the true distance rules it out; and a NaN,
    // for which every ordered comparison with the limit is false.
    renderer().playFx(&effect, Vec3f(10, 0, 50), Vec3f(10, 0, 0));
    renderer().playFx(&effect, Vec3f(0, 40, 40), Vec3f(0, 0, 0));
    renderer().playFx(&effect, Vec3f(std::nanf(""), 0, 0), Vec3f(0, 0, 0));
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(0.25f, effect.getVolume()) << "an effect not played keeps its volume";
    renderer().playFx(&effect, Vec3f(3, 4, 0), Vec3f(0, 0, 0));
    EXPECT_FLOAT_EQ(SoundRenderer::fxVolumeAt(5.0f, 1.0f), effect.getVolume());
    EXPECT_EQ((std::vector<std::string>{"static "}), calls);
    // A null effect is ignored in both forms, so the count stays at the one call made before.
    renderer().playFx(nullptr, Vec3f(0, 0, 0), Vec3f(0, 0, 0));
    renderer().playFx(nullptr, true);
    EXPECT_EQ(1u, calls.size());
}

TEST_F(Renderer, MusicStopsWithItsSuccessorAndAmbientFades) {
    StrSound intro;
    StrSound menu;
    // Headless, opening only names the stream.
    Shared::Util::headlessMode = true;
    intro.open("intro.ogg");
    Shared::Util::headlessMode = false;
    // Stopping the intro must also stop the menu stream linked behind it, both without a fade. The
    // menu stream was never opened, so it appears as "stop  0" there and as "stop  6000" when it
    // is stopped as ambient sound.
    intro.setNext(&menu);
    renderer().stopMusic(&intro);
    renderer().stopAmbient(&menu);
    renderer().stopAllSounds(1000);
    EXPECT_EQ((std::vector<std::string>{"stop " + intro.getFileName() + " 0", "stop  0", "stop  6000",
                                        "stopAll 1000"}),
              calls);
}

TEST_F(Renderer, InitMakesThePlayerOfTheSettingsAndDeletesTheOldOne) {
    const int deletedBefore = playersDeleted;
    // SetUp already made a player, so this call replaces one: everything is stopped first, then
    // the new player starts with 16 static and 5 stream buffers.
    renderer().initPlayer(&factory);
    EXPECT_EQ(deletedBefore + 1, playersDeleted);
    EXPECT_EQ((std::vector<std::string>{"stopAll 0", "init 16 5"}), calls);

    gameConfig().setString("FactorySound", "None", true);
    // "None" is a valid choice: there is no player, yet the renderer counts as initialized and
    // still sets volumes on what it is given. An unknown name such as "Beeper" throws instead.
    EXPECT_TRUE(renderer().init(nullptr));
    EXPECT_EQ(nullptr, renderer().getPlayer());
    EXPECT_TRUE(renderer().isInitOk());
    StrSound music;
    renderer().playMusic(&music);
    EXPECT_FLOAT_EQ(renderer().getVolumeMusic(), music.getVolume());
    gameConfig().setString("FactorySound", "Beeper", true);
    EXPECT_THROW(renderer().init(nullptr), Shared::Platform::talvor_runtime_error);
}

TEST_F(Renderer, PlayMusicRestartsTheStreamOnlyUnderTheLock) {
    ZorvanTest::TempDir dir;
    const std::string path = dir.file("music.wav");
    ASSERT_TRUE(ZorvanTest::runSox({"-n", "-r", "8000", "-c", "1", "-b", "8", path, "synth", "0.1", "sine", "300"}));
    StrSound music;
    music.open(path);
    int8_t first[64];
    ASSERT_EQ(64u, music.read(first, sizeof first));
    std::atomic<bool> restarted{false};
    {
        // The sound thread's pass holds the lock while it reads the stream.
        MutexLocker pass(renderer().getMutex(), CODE_AT_LINE);
        // Plays the part of the game's main thread, which has to wait in playMusic while this
        // thread holds the lock.
        std::thread mainThread([&]() {
            renderer().playMusic(&music);
            restarted = true;
        });
        sleepMillis(50);
        // An EXPECT, not an ASSERT: returning here would destroy a thread not yet joined, which
        // ends the whole program.
        EXPECT_FALSE(restarted) << "the stream moved under a running pass";
        // The lock has to go before the join, or the two threads would wait for each other
        // forever.
        pass.releaseLock();
        mainThread.join();
    }
    EXPECT_TRUE(restarted);
    int8_t again[64];
    // Equal bytes prove the restart. At 8000 samples a second, 64 samples hold 2.4 periods of the
    // 300 Hz tone, so a read that simply went on would start at another phase and differ.
    ASSERT_EQ(64u, music.read(again, sizeof again));
    EXPECT_EQ(0, std::memcmp(first, again, sizeof first));
}

TEST_F(Renderer, TheSoundThreadLogsAFailedPassAndRunsOn) {
    failUpdates = true;
    testing::internal::CaptureStderr();
    {
        Shared::PlatformCommon::SimpleTaskThread thread(&renderer(), 0, 1);
        thread.start();
        Chrono waited(true);
        // Three passes, each one throwing, show that the thread outlives a failure; the time limit
        // keeps a dead thread from hanging the test.
        while (updates < 3 && waited.getMillis() < 10000) {
            sleepMillis(1);
        }
        thread.shutdownAndWait();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_GE(updates.load(), 3);
    EXPECT_THAT(errors, HasSubstr("Error while updating the sound: Error while processing audio context: [broken]"));
}

TEST(RandomSoundSetDraws, NeverTheSameVariantTwiceInARow) {
    StaticSound sounds[3];
    for (int count : {2, 3}) {
        RandomSoundSet set;
        set.resize(count);
        for (int i = 0; i < count; ++i) {
            set.setSound(i, &sounds[i]);
        }
        StaticSound *previous = set.getRandomSound();
        for (int draw = 0; draw < 30; ++draw) {
            StaticSound *next = set.getRandomSound();
            EXPECT_NE(previous, next);
            if (count == 2) {
                // With two variants, avoiding the previous one leaves a single choice, so the
                // draws must alternate strictly; with three, only the repeat is ruled out.
                EXPECT_EQ(&sounds[previous == &sounds[0] ? 1 : 0], next);
            }
            previous = next;
        }
    }
}

// ---- Through OpenAL Soft's wave-file output ----

namespace {

class RendererOutput : public Renderer {
protected:
    static void SetUpTestSuite() {
        gameConfig();
        output = new ZorvanTest::WaveOutput();
    }
    static void TearDownTestSuite() {
        delete output;
        output = nullptr;
    }
    // Leaves out Renderer::SetUp on purpose of the fixture's design: no recording player is made,
    // and each test opens the OpenAL player itself once its environment is set. TearDown does run
    // the base version, for the cleanup and the settings.
    void SetUp() override {
        calls.clear();
        unsetenv("TALVOR_SOUND_DEVICE");
    }
    void TearDown() override {
        unsetenv("TALVOR_SOUND_DEVICE");
        Renderer::TearDown();
    }

    // Plays the effects, waits (bounded) until they are done, and closes the
    // device; the left channel of what came out.
    std::vector<float> heard(const std::function<void()> &play) {
        EXPECT_TRUE(renderer().initPlayer(&openal));
        play();
        // The cast holds because initPlayer was just given the OpenAL factory.
        auto *player = static_cast<Shared::Sound::OpenAL::SoundPlayerOpenAL *>(renderer().getPlayer());
        Chrono waited(true);
        while (player->countStaticSoundsPlaying() > 0 && waited.getMillis() < 10000) {
            sleepMillis(5);
        }
        // Lets another 2205 frames, 50 ms at 44100 a second, be written after the last sound
        // ended, so that its tail is in the output before the device closes.
        output->waitForFrames(output->framesWritten(), 2205);
        renderer().cleanup();
        return output->leftChannel();
    }

    static ZorvanTest::WaveOutput *output;
    Shared::Sound::SoundFactoryOpenAL openal;
};

ZorvanTest::WaveOutput *RendererOutput::output = nullptr;

}  // namespace

TEST_F(RendererOutput, ToneComesOutAtItsFrequencyAndTheVolumeTheRendererSets) {
    const std::string path = output->folder().file("tone.wav");
    ASSERT_TRUE(ZorvanTest::runSox(
        {"-n", "-r", "44100", "-c", "1", "-b", "16", path, "synth", "0.3", "sine", "440", "vol", "0.5"}));
    StaticSound tone;
    tone.load(path);
    // Skips 50 ms after the first loud sample and measures the next 200 ms, which is 88 whole
    // periods of 440 Hz and ends before the 0.3 second tone does. A recording too short for that
    // gives -1, which no expected level matches.
    const auto levelOf = [](const std::vector<float> &left, double *frequency) {
        const std::size_t start = ZorvanTest::firstLoudSample(left, 0.005f);
        if (start + 2205 + 8820 > left.size()) {
            return -1.0f;
        }
        if (frequency != nullptr) {
            *frequency = ZorvanTest::toneFrequency(left, start + 2205, 8820, 44100);
        }
        return ZorvanTest::rmsOf(left, start + 2205, 8820);
    };
    setVolumes("100", "100", "100");
    double frequency = 0.0;
    const float full = levelOf(heard([&]() { renderer().playFx(&tone, false); }), &frequency);
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(440.0, frequency, 440 * 0.01);

    setVolumes("40", "100", "100");
    // Levels are compared as a ratio to the full-volume run, so the device's own gain cancels out.
    EXPECT_NEAR(0.4, levelOf(heard([&]() { renderer().playFx(&tone, false); }), nullptr) / full, 0.02);

    // In 3D: softer at 25 units, and nothing at all from 50 on.
    setVolumes("100", "100", "100");
    const float at25 = levelOf(heard([&]() { renderer().playFx(&tone, Vec3f(0, 0, 25), Vec3f(0, 0, 0)); }), nullptr);
    EXPECT_NEAR(SoundRenderer::fxVolumeAt(25.0f, 1.0f), at25 / full, 0.02);
    // A sound of its own, because the near tone's volume has already been set by earlier plays;
    // this one must still be at 0 at the end.
    StaticSound farTone;
    farTone.load(path);
    const std::vector<float> far = heard([&]() {
        renderer().playFx(&farTone, Vec3f(50, 0, 0), Vec3f(0, 0, 0));
        renderer().playFx(&farTone, Vec3f(0, 60, 0), Vec3f(0, 0, 0));
        renderer().playFx(&tone, Vec3f(0, 0, 0), Vec3f(0, 0, 0));  // the one that is heard
    });
    EXPECT_NEAR(1.0, levelOf(far, nullptr) / full, 0.02) << "a far effect was heard with the near one";
    EXPECT_FLOAT_EQ(0.0f, farTone.getVolume());
}

TEST_F(RendererOutput, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
    setenv("TALVOR_SOUND_DEVICE", "no such device", 1);
    StaticSound effect;
    StrSound music;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Failing to open the device is reported by the return value, not thrown, and each call in the
    // loop must then be harmless.
    EXPECT_FALSE(renderer().initPlayer(&openal));
    for (int i = 0; i < 5; ++i) {
        renderer().playFx(&effect, true);
        renderer().playFx(&effect, Vec3f(1, 0, 0), Vec3f(0, 0, 0));
        renderer().playMusic(&music);
        renderer().playAmbient(&music);
        renderer().update();
        renderer().simpleTask(nullptr, nullptr);
        renderer().stopMusic(&music);
        renderer().stopAllSounds(100);
    }
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string message = "Sound System could not be initialized!";
    const std::size_t first = errors.find(message);
    ASSERT_NE(std::string::npos, first) << errors;
    EXPECT_EQ(std::string::npos, errors.find(message, first + 1));
    // The first line break must be the last character: repeated calls add neither this message nor
    // another one.
    EXPECT_EQ(errors.find('\n') + 1, errors.size()) << "one line only: " << errors;
    EXPECT_FALSE(renderer().isInitOk());
}
