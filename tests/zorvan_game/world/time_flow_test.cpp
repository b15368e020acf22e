// The day clock without a tileset (no sound is touched, the light is black):
// its step from the setting, the hours at which day and night begin, the
// particles' night flag, the sun and moon light blend, and its saved node;
// then with the tileset of tests/support/make_tileset.py (its day sound plays
// always, its night sounds are off) and a sound player that records.

#include "world/time_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../global/lang_fixture.h"
#include "../global/test_game_config.h"
#include "graphics/renderer.h"
#include "graphics/unit_particle_system.h"
#include "runtime_error_text.h"
#include "sound/sound_factory.h"
#include "sound/sound_player.h"
#include "sound/sound_renderer.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"
#include "tileset_test_support.h"
#include "util/headless_mode.h"
#include "world/tileset.h"
#include "xml/xml_node.h"

using Shared::Graphics::UnitParticleSystem;
using Shared::Graphics::Vec3f;
using Shared::Xml::XmlNode;
using Zorvan::Game::Tileset;
using Zorvan::Game::TimeFlow;
using ZorvanTest::errorOf;

namespace {

class TimeFlowTest : public testing::Test {
protected:
    void SetUp() override {
        setDayTime("1200");
        // Night and white light are set on purpose before each test, so that a test can tell which
        // update changes them: the first update turns the light black but leaves the flag alone.
        UnitParticleSystem::isNight = true;
        UnitParticleSystem::lightColor = Vec3f(1.0f, 1.0f, 1.0f);
    }
    void TearDown() override { UnitParticleSystem::isNight = false; }

    // Call this before a clock's init, which turns the setting into the step; a clock already set
    // up keeps the step it has.
    static void setDayTime(const std::string &seconds) {
        ZorvanTest::testGameConfig().setString("DayTime", seconds, true);
    }

    // Updates until the clock passes hour (from below it to it or above);
    // the number of updates taken.
    static int updatesUntil(TimeFlow &clock, float hour) {
        int count = 0;
        float last = clock.getTime();
        // The loop ends on the update that goes from below the hour to it or above. The jump at
        // midnight does not count for 6 h, as the time before it, near 24, is not below 6. The cap
        // ends the loop if the hour is never passed, and the count of 100000 then fails the
        // caller's comparison.
        while (!(last < hour && clock.getTime() >= hour) && count < 100000) {
            last = clock.getTime();
            clock.update();
            ++count;
        }
        return count;
    }

    // A clock restored from a node with these attribute values.
    static std::string loadError(const std::string &time, const std::string &timeInc) {
        // loadGame is given the parent and looks for the TimeFlow child itself. The clock is not
        // set up with init, so the node alone decides the outcome; an empty result means it was
        // accepted.
        XmlNode root("World");
        XmlNode *node = root.addChild("TimeFlow");
        node->addAttribute("firstTime", "0");
        node->addAttribute("time", time);
        node->addAttribute("lastTime", "7.500000");
        node->addAttribute("timeInc", timeInc);
        TimeFlow clock;
        return errorOf([&] { clock.loadGame(&root); });
    }
};

TEST_F(TimeFlowTest, ADayOf1200SecondsStepsInSinglePrecisionAndNightsRunTwiceAsFast) {
    TimeFlow clock;
    clock.init(nullptr);
    // The step is in hours: 24 / (1200 * 40) = 0.0005, or 40 updates for each second of the
    // setting. The expected literal is the single-precision result, just below 0.0005.
    EXPECT_EQ(0.00049999997f, clock.getTimeInc());
    EXPECT_EQ(7.5f, clock.getTime());
    EXPECT_TRUE(clock.isFirstTime());

    // This update is one of the 21011 that lead from 7.5 h to 18 h, which is why 1 is taken off in
    // the count below. Exact arithmetic would give 10.5 / 0.0005 = 21000.
    clock.update();
    EXPECT_FLOAT_EQ(7.5005f, clock.getTime());
    EXPECT_FALSE(clock.isFirstTime());
    EXPECT_TRUE(UnitParticleSystem::isNight) << "the flag changes only when 6 h is passed";
    EXPECT_EQ(0.0f, UnitParticleSystem::lightColor.x) << "no tileset: black";

    // The rounding of every step adds up: not the 21000 of exact arithmetic.
    EXPECT_EQ(21011 - 1, updatesUntil(clock, 18.0f));
    EXPECT_TRUE(clock.isNight());
    EXPECT_TRUE(UnitParticleSystem::isNight);

    UnitParticleSystem::isNight = false;
    // The twelve hours of night run at twice the step, 0.001, so exact arithmetic would give 12000
    // updates; rounding adds four.
    EXPECT_EQ(12004, updatesUntil(clock, 6.0f)) << "across midnight";
    EXPECT_FALSE(UnitParticleSystem::isNight);
}

TEST_F(TimeFlowTest, SixAndEighteenHoursTakeTheDoubleNightStep) {
    // Both limits belong to the night, so a step of 0.25 moves the clock by 0.5, from 6 to 6.5 and
    // from 18 to 18.5. Binary floats hold these values exactly, which allows the exact comparison.
    for (const char *hour : {"6.000000", "18.000000"}) {
        XmlNode root("World");
        XmlNode *node = root.addChild("TimeFlow");
        node->addAttribute("firstTime", "0");
        node->addAttribute("time", hour);
        node->addAttribute("lastTime", hour);
        node->addAttribute("timeInc", "0.250000");
        TimeFlow clock;
        clock.loadGame(&root);
        EXPECT_TRUE(clock.isNight()) << hour;
        const float before = clock.getTime();
        clock.update();
        EXPECT_EQ(before + 0.5f, clock.getTime()) << hour;
    }
}

TEST_F(TimeFlowTest, TheClockWrapsAfterMidnightAndNeverShowsZero) {
    XmlNode root("World");
    XmlNode *node = root.addChild("TimeFlow");
    node->addAttribute("firstTime", "0");
    node->addAttribute("time", "23.500000");
    node->addAttribute("lastTime", "23.500000");
    node->addAttribute("timeInc", "0.250000");
    TimeFlow clock;
    clock.loadGame(&root);
    // It is night, so the step of 0.25 counts double: 23.5 goes to 24.0, and the next update
    // reaches 24.5 and wraps to 0.5. Only a time above 24 is wrapped, so the result stays above
    // zero.
    clock.update();
    EXPECT_EQ(24.0f, clock.getTime()) << "24 is not above 24";
    clock.update();
    EXPECT_EQ(0.5f, clock.getTime());
}

TEST_F(TimeFlowTest, SunByDayMoonByNightBlendedOverDuskAndDawn) {
    const Vec3f sun(1.0f, 0.9f, 0.8f);
    const Vec3f moon(0.2f, 0.3f, 0.5f);
    // The mean of sun and moon in each channel, for example (0.8 + 0.5) / 2 = 0.65 for blue.
    const Vec3f middle(0.6f, 0.6f, 0.65f);
    // Dusk blends from 16 h to 18 h and dawn from 4 h to 6 h, so 17 h and 5 h lie halfway. Both
    // ends of each span already give the pure colour, as do all the hours between the spans.
    const struct {
        float hour;
        Vec3f expected;
    } cases[] = {
        {12.0f, sun},  {6.0f, sun},     {16.0f, sun},   {6.5f, sun},  {17.0f, middle}, {5.0f, middle},
        {18.0f, moon}, {4.0f, moon},    {22.0f, moon},  {0.5f, moon}, {24.0f, moon},   {3.9f, moon},
    };
    for (const auto &c : cases) {
        const Vec3f light = TimeFlow::lightColorAt(c.hour, sun, moon);
        EXPECT_FLOAT_EQ(c.expected.x, light.x) << c.hour;
        EXPECT_FLOAT_EQ(c.expected.y, light.y) << c.hour;
        EXPECT_FLOAT_EQ(c.expected.z, light.z) << c.hour;
    }
    // 16.5 h is 0.5 / 2 = 0.25 into dusk, so red falls by a quarter of 1.0 - 0.2, from 1.0 to 0.8.
    const Vec3f quarter = TimeFlow::lightColorAt(16.5f, sun, moon);
    EXPECT_FLOAT_EQ(0.8f, quarter.x) << "a quarter of the way from sun to moon";
}

TEST_F(TimeFlowTest, ADayTimeOfZeroOrBelowIsRefusedWhenTheMatchStarts) {
    // The day's hours are divided by this setting: zero would give no finite step, and a negative
    // length would run the clock backwards.
    for (const char *seconds : {"0", "-600", "-0.5"}) {
        setDayTime(seconds);
        TimeFlow clock;
        const std::string error = errorOf([&] { clock.init(nullptr); });
        EXPECT_NE(std::string::npos, error.find("DayTime must be above 0")) << seconds << ": " << error;
        EXPECT_EQ(0.0f, clock.getTimeInc()) << "a refused clock keeps no step";
        EXPECT_FALSE(clock.isFirstTime());
    }
}

// A resumed clock must reach dawn and dusk on the same updates as the one
// that was saved, whatever the day's length.
TEST_F(TimeFlowTest, AResumedClockKeepsEveryBitOfItsTimeAndStep) {
    // A length of 3 seconds gives a step of 24 / (3 * 40) = 0.2 h, so a day takes about 90 updates
    // and the loops below pass dawn, dusk and midnight many times. With the long days the clock
    // moves only a few hours.
    for (const char *dayLength : {"1000", "777", "1200", "3"}) {
        SCOPED_TRACE(dayLength);
        setDayTime(dayLength);
        TimeFlow clock;
        clock.init(nullptr);
        for (int i = 0; i < 1234; ++i) clock.update();
        XmlNode root("World");
        clock.saveGame(&root);
        TimeFlow restored;
        restored.init(nullptr);
        restored.loadGame(&root);
        for (int i = 0; i < 5000; ++i) {
            // The comparison is exact and comes before the update, so the first round checks the
            // restored values themselves. A single lost bit could move a crossing to another
            // update.
            ASSERT_EQ(clock.getTime(), restored.getTime()) << "after " << i << " more updates";
            ASSERT_EQ(clock.getTimeInc(), restored.getTimeInc());
            clock.update();
            restored.update();
        }
    }
}

TEST_F(TimeFlowTest, TheSavedNodeRestoresTheClockAndADamagedOneIsRefused) {
    TimeFlow clock;
    clock.init(nullptr);
    for (int i = 0; i < 3; ++i) clock.update();
    XmlNode root("World");
    clock.saveGame(&root);
    const XmlNode *node = root.getChild("TimeFlow");
    EXPECT_EQ("0", node->getAttribute("firstTime")->getValue());
    // Three single-precision steps from 7.5 h, in texts that keep every bit.
    EXPECT_EQ("7.5015006", node->getAttribute("time")->getValue());
    EXPECT_EQ("7.5015006", node->getAttribute("lastTime")->getValue());
    EXPECT_EQ("0.00049999997", node->getAttribute("timeInc")->getValue());

    // A day of 60 seconds would give a step of 24 / (60 * 40) = 0.01, far from the saved one, so
    // equal steps below can only come from the node.
    setDayTime("60");
    TimeFlow restored;
    restored.init(nullptr);
    restored.loadGame(&root);
    EXPECT_FALSE(restored.isFirstTime());
    EXPECT_EQ(clock.getTime(), restored.getTime());
    EXPECT_EQ(clock.getTimeInc(), restored.getTimeInc()) << "the saved step replaces the setting's";

    // The sound node is tried first, so each refusal that follows is due to the one value that was
    // changed.
    EXPECT_EQ("", loadError("12.000000", "0.000500"));
    EXPECT_NE("", loadError("25.000000", "0.000500"));
    EXPECT_NE("", loadError("-1.000000", "0.000500"));
    // A step of zero would stop the clock, a negative one would turn it back, and 30 is longer
    // than a whole day.
    for (const char *step : {"0.000000", "-0.000500", "30"}) {
        EXPECT_NE(std::string::npos, loadError("12.000000", step).find("damaged timeInc")) << step;
    }
    // Every ordered comparison with nan is false, so a check that only asks whether a value is too
    // small or too large would let it through.
    EXPECT_NE("", loadError("12.000000", "nan"));
    EXPECT_NE("", loadError("nan", "0.000500"));
}

}  // namespace

namespace {

// Kept outside the player because the factory makes the player for the sound renderer and the
// tests hold no pointer to it.
std::vector<std::string> soundCalls;

// Keeps the file names (without their folders) of what the clock plays.
class RecordingPlayer : public Shared::Sound::SoundPlayer {
public:
    bool init(const Shared::Sound::SoundPlayerParams *) override { return initOk = true; }
    void end() override {}
    void play(Shared::Sound::StrSound *sound, int64_t) override { record("ambient ", sound->getFileName()); }
    void play(Shared::Sound::StaticSound *sound, bool) override { record("fx ", sound->getFileName()); }
    void stop(Shared::Sound::StrSound *sound, int64_t) override { record("stop ", sound->getFileName()); }
    void stopAllSounds(int64_t) override {}
    void updateStreams() override {}

private:
    static void record(const std::string &what, const std::string &path) {
        // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole name
        // is kept. A sound with no file name leaves just the word, which is how "stop " comes to
        // stand alone in the dawn list.
        soundCalls.push_back(what + path.substr(path.find_last_of('/') + 1));
    }
};

class RecordingFactory : public Shared::Sound::SoundFactory {
public:
    Shared::Sound::SoundPlayer *newSoundPlayer() override { return new RecordingPlayer(); }
};

class TimeFlowTilesetTest : public ZorvanTest::LanguageFolders {
protected:
    void SetUp() override {
        LanguageFolders::SetUp();
        writeLanguage("english", "LogScreenGameLoadingTileset=Loading tileset %s\n");
        Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
        ASSERT_TRUE(ZorvanTest::WrittenTileset::instance().ok()) << "the tileset writer failed";
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            gameConfig().setString(key, "100", true);
        }
        gameConfig().setString("SoundStaticBuffers", "4", true);
        gameConfig().setString("SoundStreamingBuffers", "2", true);
        gameConfig().setString("DayTime", "1200", true);
        Zorvan::Game::SoundRenderer::getInstance().initPlayer(&factory);
        savedHeadless = Shared::Util::headlessMode;
        Shared::Util::headlessMode = true;
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList files;
        tileset.loadTileset({ZorvanTest::WrittenTileset::instance().dataFolder()}, "meadow", &checksum, files);
        // Cleared last, so that a test sees only what its own clock plays.
        soundCalls.clear();
    }
    void TearDown() override {
        // The sound renderer was given the address of the factory member, so it is cleaned up
        // while the fixture still exists.
        Zorvan::Game::SoundRenderer::getInstance().cleanup();
        Shared::Util::headlessMode = savedHeadless;
        LanguageFolders::TearDown();
    }

    // Updates until the clock passes hour; the sounds of that last update.
    std::vector<std::string> soundsWhenPassing(TimeFlow &clock, float hour) {
        // The list is emptied before every update, so the result holds the calls of the crossing
        // alone. The break comes before the check for silence, which therefore applies to all
        // updates but that one.
        for (int count = 0; count < 100000; ++count) {
            soundCalls.clear();
            const float last = clock.getTime();
            clock.update();
            if (last < hour && clock.getTime() >= hour) break;
            EXPECT_TRUE(soundCalls.empty()) << "sounds only at 6 h and 18 h, not at " << clock.getTime();
        }
        return soundCalls;
    }

    RecordingFactory factory;
    Tileset tileset;
    bool savedHeadless = false;
};

TEST_F(TimeFlowTilesetTest, TheFirstUpdateStartsTheDaySoundQuietlyAndEachCrossingSwitchesIt) {
    TimeFlow clock;
    clock.init(&tileset);
    clock.update();
    EXPECT_EQ(std::vector<std::string>({"ambient day.wav"}), soundCalls) << "no day-start sound on the first update";

    const Vec3f sun = tileset.getSunLightColor();
    const Vec3f moon = tileset.getMoonLightColor();
    EXPECT_FLOAT_EQ(1.0f, sun.x);
    EXPECT_FLOAT_EQ(0.5f, moon.z);
    EXPECT_FLOAT_EQ(sun.y, UnitParticleSystem::lightColor.y) << "the particles take the sun by day";

    // The night sounds are off: night only stops the day sound.
    EXPECT_EQ(std::vector<std::string>({"stop day.wav"}), soundsWhenPassing(clock, 18.0f));
    // Dusk is over at 18 h, so the update that crosses it already gives the moon's colour
    // unblended.
    EXPECT_FLOAT_EQ(moon.y, UnitParticleSystem::lightColor.y);
    // Day start stops the night sound whether or not the tileset has one.
    EXPECT_EQ(std::vector<std::string>({"stop ", "fx morning.wav", "ambient day.wav"}),
              soundsWhenPassing(clock, 6.0f));
}

TEST_F(TimeFlowTilesetTest, TheLightBlendsTheTilesetsSunAndMoonAtDusk) {
    XmlNode root("World");
    XmlNode *node = root.addChild("TimeFlow");
    node->addAttribute("firstTime", "0");
    node->addAttribute("time", "16.750000");
    node->addAttribute("lastTime", "16.750000");
    node->addAttribute("timeInc", "0.250000");
    TimeFlow clock;
    // init comes first because it hands the clock its tileset; loadGame then replaces the starting
    // time and the step.
    clock.init(&tileset);
    clock.loadGame(&root);
    // 16.75 h is still day, so the step is not doubled and the clock lands on exactly 17 h.
    clock.update();
    EXPECT_TRUE(soundCalls.empty()) << "a restored clock starts no sound before a crossing";
    const Vec3f light = clock.computeLightColor();
    // 17 h: the middle of sun (1, 0.9, 0.8) and moon (0.2, 0.3, 0.5).
    EXPECT_FLOAT_EQ(0.6f, light.x);
    EXPECT_FLOAT_EQ(0.6f, light.y);
    EXPECT_FLOAT_EQ(0.65f, light.z);
}

}  // namespace
