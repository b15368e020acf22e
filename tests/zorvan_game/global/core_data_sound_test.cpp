// The core data's sounds and music, the menu description file that names the
// music, and the media names of the intro, main menu and battle end.
#include "global/core_data.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "core_data_fixture.h"
#include "global/core_data_media.h"
#include "sound/random_sound_set.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using Zorvan::Game::CoreData;
using Zorvan::Game::CoreDataMedia;
using Zorvan::Game::RandomSoundSet;
using ZorvanTest::CoreDataFixture;

namespace {

// Sounds and music are loaded by the first getter call and then kept, so a test puts its files,
// folders and headless flag in place before it asks for anything.
class CoreDataSounds : public CoreDataFixture {
protected:
    // An empty body leaves a menu without an intro element, for which the music falls back to
    // intro_music.ogg and menu_music.ogg in menu/music.
    void writeMenuXml(const std::string &body) {
        dataRoot.write("data/core/menu/menu.xml", "<?xml version=\"1.0\"?>\n<menu>" + body + "</menu>\n");
    }
    // The values go in without XML escaping, so callers pass plain names only.
    static std::string introElement(const std::string &folder, const std::string &intro, const std::string &menu) {
        return "<intro><menu-music-path value=\"" + folder + "\"/><menu-intro-music value=\"" + intro +
               "\"/><menu-music value=\"" + menu + "\"/></intro>";
    }
};

// Not a const member, unlike the font getters: the first call loads the sound.
typedef StaticSound *(CoreData::*SoundGetter)();

}  // namespace

TEST_F(CoreDataSounds, EveryShippedSoundAndTheMusicResolveWithoutMessages) {
    // SetUp has already built coreData over the empty temporary root. Switching now still works
    // because the root is looked up when a sound is first asked for.
    useDataRoot(shippedDataRoot());
    const struct {
        SoundGetter getter;
        const char *file;
    } cases[] = {
        {&CoreData::getClickSoundA, "click_a.wav"},     {&CoreData::getClickSoundB, "click_b.wav"},
        {&CoreData::getClickSoundC, "click_c.wav"},     {&CoreData::getAttentionSound, "attention.wav"},
        {&CoreData::getHighlightSound, "highlight.wav"}, {&CoreData::getSonarSound, "sonar.wav"},
    };
    for (const auto &item : cases) {
        StaticSound *sound = (coreData.get()->*item.getter)();
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(shippedDataRoot() + "data/core/menu/sound/" + item.file, sound->getFileName());
    }
    std::set<std::string> waterFiles;
    // Each call draws at random, so many draws are collected into a set to meet all six files,
    // water0.wav to water5.wav.
    for (int i = 0; i < 40; ++i) {
        waterFiles.insert(coreData->getWaterSound()->getFileName());
    }
    std::set<std::string> expectedWater;
    for (int i = 0; i < 6; ++i) {
        // The doubled slash is the folder the water sounds have always had.
        expectedWater.insert(shippedDataRoot() + "data/core//water_sounds/water" + std::to_string(i) + ".wav");
    }
    EXPECT_EQ(expectedWater, waterFiles);

    StrSound *intro = coreData->getIntroMusic();
    StrSound *menu = coreData->getMenuMusic();
    EXPECT_EQ(shippedDataRoot() + "data/core//menu/music/intro_music.ogg", intro->getFileName());
    EXPECT_EQ(shippedDataRoot() + "data/core//menu/music/menu_music.ogg", menu->getFileName());
    // The intro hands over to the menu music when it ends.
    EXPECT_EQ(menu, intro->getNext());
    EXPECT_EQ(menu, menu->getNext());  // loops
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(CoreDataSounds, MissingSoundIsReportedOnceAndStaysEmpty) {
    // The temporary root holds no sounds. The getter still returns an object, so callers need no
    // null check, and the failure goes to the reporter.
    StaticSound *first = coreData->getSonarSound();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1u, messages.size());
    // The file appearing later changes nothing: the first attempt is final, giving the same object
    // and no second message.
    dataRoot.write("data/core/menu/sound/sonar.wav", "RIFF");
    EXPECT_EQ(first, coreData->getSonarSound());
    EXPECT_EQ(1u, messages.size());
}

TEST_F(CoreDataSounds, SoundOfTheModFolderWins) {
    // Both folders get the file, so the result shows that the mod folder takes precedence and is
    // not merely a fallback.
    copyShipped(dataRoot, "data/core/menu/sound/click_b.wav");
    copyShipped(modRoot, "data/core/menu/sound/click_b.wav");
    setModFolder(modRoot.path());
    EXPECT_EQ(modRoot.path() + "data/core/menu/sound/click_b.wav", coreData->getClickSoundB()->getFileName());
}

TEST_F(CoreDataSounds, MissingWaterSoundsGiveSixMessagesAndStillPlayAtRandom) {
    StaticSound *previous = nullptr;
    std::set<StaticSound *> seen;
    for (int i = 0; i < 30; ++i) {
        StaticSound *sound = coreData->getWaterSound();
        ASSERT_NE(nullptr, sound);
        // The first pass compares with null, which the line above has already ruled out; from the
        // second on, each draw must differ from the one before.
        EXPECT_NE(previous, sound) << "the same splash twice in a row";
        previous = sound;
        seen.insert(sound);
    }
    // All six load together on the first call and report once each, so thirty draws add no more
    // messages. They remain six separate objects, which is why the draw can still vary without any
    // file.
    EXPECT_EQ(6u, messages.size());
    EXPECT_EQ(6u, seen.size());
}

TEST_F(CoreDataSounds, HeadlessSoundsOnlyRememberTheirFiles) {
    // None of these files exists in the temporary root, yet no message comes: headless sounds keep
    // the resolved path without opening it.
    Shared::Util::headlessMode = true;
    writeMenuXml("");
    EXPECT_EQ(dataRoot.path() + "data/core/menu/sound/click_a.wav", coreData->getClickSoundA()->getFileName());
    EXPECT_EQ(dataRoot.path() + "data/core//menu/music/intro_music.ogg", coreData->getIntroMusic()->getFileName());
    EXPECT_NE(nullptr, coreData->getWaterSound());
    EXPECT_TRUE(messages.empty());
}

TEST_F(CoreDataSounds, MenuXmlNamesTheMusicBelowTheCoreFolder) {
    useDataRoot(dataRoot.path());
    // The folder's leading slash is joined to "data/core/", which gives the doubled slash in the
    // expected paths.
    writeMenuXml(introElement("/menu/tunes/", "start.ogg", "loop.ogg"));
    // A real music file is copied under both new names, because the streams are opened here and a
    // file that could not be read would be reported.
    const std::string music = ZorvanTest::readFileBytes(shippedDataRoot() + "data/core/menu/music/menu_music.ogg");
    dataRoot.write("data/core/menu/tunes/start.ogg", music);
    dataRoot.write("data/core/menu/tunes/loop.ogg", music);
    EXPECT_EQ(dataRoot.path() + "data/core//menu/tunes/start.ogg", coreData->getIntroMusic()->getFileName());
    EXPECT_EQ(dataRoot.path() + "data/core//menu/tunes/loop.ogg", coreData->getMenuMusic()->getFileName());
    EXPECT_TRUE(messages.empty());
}

TEST_F(CoreDataSounds, MissingIntroMusicLeavesTheMenuMusicPlaying) {
    writeMenuXml("");
    // Only the menu music is present, so the single message expected at the end belongs to the
    // intro.
    copyShipped(dataRoot, "data/core/menu/music/menu_music.ogg");
    StrSound *menu = coreData->getMenuMusic();
    EXPECT_EQ(dataRoot.path() + "data/core//menu/music/menu_music.ogg", menu->getFileName());
    EXPECT_EQ(menu, menu->getNext());
    // The intro that failed to open is not chained to the menu music, while the menu music still
    // loops to itself.
    EXPECT_EQ(nullptr, coreData->getIntroMusic()->getNext());
    EXPECT_EQ(1u, messages.size());
}

TEST_F(CoreDataSounds, BadMenuXmlRaisesOnceThenGivesTheUnopenedStreams) {
    // Each body breaks one rule. "/../../" below data/core climbs back to the data root, and
    // "../../../secret.ogg" below data/core/menu/music would be data/secret.ogg, outside the core
    // folder. The unportable name differs from an accepted one by its capital letter.
    const struct {
        const char *what;
        std::string body;
    } cases[] = {
        {"value missing", "<intro><menu-music-path value=\"/menu/music/\"/><menu-intro-music value=\"a.ogg\"/>"
                          "<menu-music/></intro>"},
        {"child missing", "<intro><menu-music-path value=\"/menu/music/\"/><menu-music value=\"a.ogg\"/></intro>"},
        {"not portable", introElement("/menu/music/", "Intro.ogg", "menu.ogg")},
        {"folder leaves the core", introElement("/../../", "intro.ogg", "menu.ogg")},
        {"file with a folder", introElement("/menu/music/", "../../../secret.ogg", "menu.ogg")},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        writeMenuXml(item.body);
        // The menu file is read once per object and the outcome sticks, so every case needs a
        // CoreData of its own.
        CoreData fresh;
        fresh.setMessageReporter([this](const std::string &message) { messages.push_back(message); });
        // Only the first music call raises. After it both getters return streams without a file
        // name or a successor, so a caller that caught the error can carry on.
        EXPECT_THROW(fresh.getIntroMusic(), talvor_runtime_error);
        EXPECT_NO_THROW(fresh.getMenuMusic());
        EXPECT_EQ("", fresh.getMenuMusic()->getFileName());
        EXPECT_EQ(nullptr, fresh.getIntroMusic()->getNext());
    }
    // A bad menu file is raised as an exception only; the reporter hears nothing of it.
    EXPECT_TRUE(messages.empty());
}

TEST_F(CoreDataSounds, MissingMenuXmlRaisesOutOfTheFirstMusicCall) {
    // Either getter may be the one that reads the menu file. Here the menu music raises, and the
    // intro asked for next gets its unopened stream quietly.
    EXPECT_THROW(coreData->getMenuMusic(), talvor_runtime_error);
    EXPECT_EQ("", coreData->getIntroMusic()->getFileName());
}

TEST(RandomSoundSet, DrawsNothingFromNoneAndTheOnlyOneFromOne) {
    RandomSoundSet set;
    // An empty set gives null, so a caller of a bare set has to expect it.
    EXPECT_EQ(nullptr, set.getRandomSound());
    StaticSound only;
    set.resize(1);
    set.setSound(0, &only);
    // With one sound the rule against repeats cannot hold, so the same sound is returned each
    // time.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(&only, set.getRandomSound());
    }
}

// ---- Media names ----

namespace {

class CoreDataMediaNames : public CoreDataFixture {
protected:
    // The settings object is shared by all tests, so names set here would otherwise be picked up
    // by later ones.
    void TearDown() override {
        for (const char *key : {"IntroVideoURL", "IntroVideoURLFallback", "BattleEndWinMusicFilename"}) {
            setSetting(key, "");
        }
        CoreDataFixture::TearDown();
    }
    CoreDataMedia media;
};

}  // namespace

TEST_F(CoreDataMediaNames, SearchFindsTheFirstReadableFileOfEachPattern) {
    dataRoot.write("data/core/menu/videos/intro.ogv", "v");
    dataRoot.write("data/core/menu/videos/battle_end_lose.ogv", "v");
    dataRoot.write("data/core/menu/music/battle_end_win.ogg", "m");
    // The losing video exists in both roots with different extensions, so the expected path tells
    // which folder was searched first.
    userRoot.write("data/core/menu/videos/battle_end_lose.avi", "v");
    // The user root is read from the settings during load, while the data root is passed as an
    // argument, so this has to come before the call.
    setUserDataRoot(userRoot.path());
    media.load(dataRoot.path());
    EXPECT_EQ(dataRoot.path() + "data/core/menu/videos/intro.ogv", media.getIntroVideoFilename());
    EXPECT_EQ("", media.getMainMenuVideoFilename());
    EXPECT_EQ("", media.getBattleEndWinVideoFilename());
    EXPECT_EQ(dataRoot.path() + "data/core/menu/music/battle_end_win.ogg", media.getBattleEndWinMusicFilename());
    // The user's core folder is searched before the data root.
    EXPECT_EQ(userRoot.path() + "data/core/menu/videos/battle_end_lose.avi", media.getBattleEndLoseVideoFilename());
    EXPECT_EQ("", media.getBattleEndLoseMusicFilename());
    // Stays empty although intro.ogv exists: only the main intro name is searched for.
    EXPECT_EQ("", media.getIntroVideoFilenameFallback());
}

TEST_F(CoreDataMediaNames, SettingNamesAFileOfItsFolderOnly) {
    dataRoot.write("data/core/menu/videos/intro.ogv", "v");
    const struct {
        const char *setting;
        std::string expected;
    } cases[] = {
        {"mine.ogv", dataRoot.path() + "data/core/menu/videos/mine.ogv"},  // taken without a check
        {"../../../../etc/passwd", dataRoot.path() + "data/core/menu/videos/intro.ogv"},
        {"/etc/passwd", dataRoot.path() + "data/core/menu/videos/intro.ogv"},
    };
    for (const auto &item : cases) {
        // Both settings get the same value to show how they differ. A refused path sends the main
        // name back to the search, which finds intro.ogv, but leaves the fallback empty.
        setSetting("IntroVideoURL", item.setting);
        setSetting("IntroVideoURLFallback", item.setting);
        CoreDataMedia fresh;
        fresh.load(dataRoot.path());
        EXPECT_EQ(item.expected, fresh.getIntroVideoFilename()) << item.setting;
        // The fallback is never searched for.
        const bool single = item.expected.find("mine") != std::string::npos;
        // For "mine.ogv" both names are the path built from the setting; for the two refused
        // values the fallback must be empty.
        EXPECT_EQ(single ? item.expected : std::string(), fresh.getIntroVideoFilenameFallback()) << item.setting;
    }
}

TEST_F(CoreDataMediaNames, CoreDataHasNoVideosWithoutAVideoBackEnd) {
    dataRoot.write("data/core/menu/videos/intro.ogv", "v");
    dataRoot.write("data/core/menu/videos/main.ogv", "v");
    // Both video files are in place, so the search would find them; it is the absent video back
    // end that leaves the names unset.
    coreData->load();
    EXPECT_FALSE(coreData->hasIntroVideoFilename());
    EXPECT_FALSE(coreData->hasMainMenuVideoFilename());
    // Empty for another reason than the videos: no battle end music was written to the data root.
    EXPECT_EQ("", coreData->getBattleEndWinMusicFilename());
}
