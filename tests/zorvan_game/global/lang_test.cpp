#include "global/lang.h"
#include "build_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "graphics/font_settings.h"
#include "lang_fixture.h"
#include "util/properties.h"

using Shared::Graphics::FontSettings;
using Shared::Util::Properties;
using testing::HasSubstr;
using Zorvan::Game::Lang;

namespace {

const char *const englishTexts =
    "; test texts\n"
    "ISO639-1=en\n"
    "Shared=Shared english\n"
    "Later=Later english\n"
    "Only=Only english\n"
    "Loop=$USE_DEFAULT_LANGUAGE_VALUE\n";

const char *const germanTexts =
    "ISO639-1=de\n"
    "NativeLanguageName=Deutsch\n"
    "Only=Nur\n"
    "Empty=\n"
    "Break=a\\nb\n"
    "Later=$USE_DEFAULT_LANGUAGE_VALUE\n"
    "Loop=$USE_DEFAULT_LANGUAGE_VALUE\n";

class LangTexts : public ZorvanTest::LanguageFolders {
protected:
    void SetUp() override {
        LanguageFolders::SetUp();
        writeLanguage("english", englishTexts);
        writeLanguage("german", germanTexts);
    }
};

typedef ZorvanTest::LanguageFolders LangFiles;

struct Lookup {
    const char *language;  // argument of getString; "" is the current language
    const char *key;
    const char *expected;
};

void expectLookups(Lang &lang, const std::vector<Lookup> &lookups) {
    for (const Lookup &lookup : lookups) {
        EXPECT_EQ(lookup.expected, lang.getString(lookup.key, lookup.language))
            << "current " << lang.getLanguage() << ", language [" << lookup.language << "], key " << lookup.key;
    }
}

TEST_F(LangTexts, LookupsFallBackToEnglishOnlyAwayFromEnglish) {
    lang.loadLanguage("german", false, false);
    expectLookups(lang, {
                            {"", "Only", "Nur"},
                            {"", "Shared", "Shared english"},  // missing in german
                            {"", "Later", "Later english"},    // not translated yet
                            {"", "Empty", ""},
                            {"", "Break", "a\nb"},
                            {"", "Nowhere", "???Nowhere???"},
                            {"english", "Only", "Only english"},
                            {"klingon", "Shared", "Shared english"},  // no file anywhere
                        });

    lang.loadLanguage("english", false, false);
    expectLookups(lang, {
                            {"", "Nowhere", "???Nowhere???"},
                            {"german", "Only", "Nur"},
                            // No fallback is tried while English is current.
                            {"german", "Shared", "???Shared???"},
                            {"german", "Later", "Later english"},
                            {"", "Cancel", "???Cancel???"},
                        });
}

TEST_F(LangTexts, DefaultMarkerInTheEnglishFileEnds) {
    for (const char *current : {"english", "german"}) {
        lang.loadLanguage(current, false, false);
        EXPECT_EQ("???Loop???", lang.getString("Loop")) << current;
        EXPECT_EQ("???Loop???", lang.getString("Loop", "english")) << current;
        EXPECT_EQ("???Loop???", lang.getString("Loop", "german")) << current;
    }
}

TEST_F(LangTexts, LookupsBeforeAnyLanguageIsCurrentUseEnglish) {
    EXPECT_EQ("", lang.getLanguage());
    EXPECT_EQ("Shared english", lang.getString("Shared"));
    EXPECT_EQ("???Nowhere???", lang.getString("Nowhere"));
}

TEST_F(LangTexts, HasStringCountsEmptyValuesAndFallsBackOnlyWhenAsked) {
    lang.loadLanguage("german", false, false);
    EXPECT_TRUE(lang.hasString("Empty"));
    EXPECT_FALSE(lang.hasString("Shared"));
    EXPECT_TRUE(lang.hasString("Shared", "", true));
    EXPECT_FALSE(lang.hasString("Nowhere", "", true));

    lang.loadLanguage("english", false, false);
    EXPECT_TRUE(lang.hasString("Only", "german"));
    EXPECT_FALSE(lang.hasString("Shared", "german", true));
}

TEST_F(LangTexts, LanguageWithoutFileIsLookedForOnce) {
    lang.loadLanguage("german", false, false);
    EXPECT_EQ("Shared english", lang.getString("Shared", "klingon"));
    writeLanguage("klingon", "Shared=Klingon\n");
    EXPECT_EQ("Shared english", lang.getString("Shared", "klingon"));
    // Making it current reads its file.
    lang.loadLanguage("klingon", false, false);
    EXPECT_EQ("Klingon", lang.getString("Shared"));
}

TEST_F(LangTexts, LanguageCodesNameTheLanguageThatDeclaresThem) {
    lang.loadLanguage("de", false, false);
    EXPECT_TRUE(lang.isLanguage("german"));
    EXPECT_EQ("Nur", lang.getString("Only"));

    // A code no file declares is taken as a language name.
    lang.loadLanguage("xx", false, true);
    EXPECT_EQ("xx", lang.getLanguage());
    EXPECT_EQ("Only english", lang.getString("Only"));

    lang.loadLanguage("en", false, false);
    EXPECT_TRUE(lang.isLanguage("english"));
    EXPECT_FALSE(lang.isLanguage("English"));
}

TEST_F(LangTexts, LoadingTheCurrentLanguageAgainRereadsItsFileOnly) {
    lang.loadLanguage("german", false, false);
    FontSettings::fontTypeName = "Set by the program";
    writeLanguage("german", "Only=Neu\nFONT_TYPENAME=Arial\n");
    lang.loadLanguage("german", false, false);
    EXPECT_EQ("Neu", lang.getString("Only"));
    EXPECT_EQ("Set by the program", FontSettings::fontTypeName);
}

TEST_F(LangTexts, MissingLanguageFile) {
    // With the fallback: English texts under the asked name.
    lang.loadLanguage("french", false, true);
    EXPECT_EQ("french", lang.getLanguage());
    EXPECT_EQ("Only english", lang.getString("Only", "french"));

    // Without: the file error, the language is current with no texts.
    try {
        lang.loadLanguage("dutch", false, false);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("File NOT FOUND, can't open file: ["));
        EXPECT_THAT(error.what(), HasSubstr("data/lang/dutch.lng]"));
    }
    EXPECT_EQ("dutch", lang.getLanguage());
    EXPECT_EQ("Only english", lang.getString("Only"));
}

TEST_F(LangTexts, LanguageNamesThatLeaveTheFolderAreRefused) {
    // A file one folder up that a crafted name would reach.
    dataRoot.write("data/evil.lng", "Only=EVIL\nShared=EVIL\n");
    lang.loadLanguage("german", false, false);
    for (const char *name : {"../evil", "..\\evil", "../lang/../evil", "sub/evil", "C:evil", ".."}) {
        EXPECT_THROW(lang.loadLanguage(name, false, false), std::runtime_error) << name;
        EXPECT_TRUE(lang.isLanguage("german")) << name;
        EXPECT_EQ("Shared english", lang.getString("Shared", name)) << name;
        EXPECT_FALSE(lang.hasString("Only", name)) << name;
    }
    // Start-up's configured language falls back to English instead.
    lang.loadLanguage("../evil", false, true);
    EXPECT_TRUE(lang.isLanguage("english"));
    EXPECT_EQ("Only english", lang.getString("Only"));
}

TEST_F(LangFiles, ModFolderThenUserDataRootThenDataPath) {
    writeLanguage(dataRoot, "english", "Source=data\n");
    writeLanguage(userRoot, "english", "Source=user\n");
    writeLanguage(modRoot, "english", "Source=mod\n");
    writeLanguage(userRoot, "german", "Source=user german\n");

    setUserDataRoot(userRoot.path());
    setModFolder(modRoot.path());
    lang.loadLanguage("english", false, false);
    EXPECT_EQ("mod", lang.getString("Source"));
    // A file the mod lacks comes from the next folder that has it.
    EXPECT_EQ("user german", lang.getString("Source", "german"));

    setModFolder("");
    lang.loadLanguage("english", false, false);
    EXPECT_EQ("user", lang.getString("Source"));

    setUserDataRoot("");
    lang.loadLanguage("english", false, false);
    EXPECT_EQ("data", lang.getString("Source"));
}

// ---- File contents ----

struct FileCase {
    const char *name;
    std::string bytes;
    const char *key;
    const char *expected;
};

TEST_F(LangFiles, CharacterSetsByteOrderMarksEscapesAndPlaceholders) {
    Properties::setGameVersion("v9.9");
    const std::vector<FileCase> cases = {
        {"latin-1 file", "Word=\xE9t\xE9\n", "Word", "\xC3\xA9t\xC3\xA9"},
        {"utf-8 file", "Word=\xC3\xA9t\xC3\xA9\n", "Word", "\xC3\xA9t\xC3\xA9"},
        {"utf-8 beyond latin-1", "Word=\xD0\x94\xE2\x82\xAC\n", "Word", "\xD0\x94\xE2\x82\xAC"},
        {"mark before the first key", "\xEF\xBB\xBF" "First=one\nSecond=two\n", "First", "one"},
        {"mark before a comment", "\xEF\xBB\xBF; texts\nFirst=one\n", "First", "one"},
        {"mark, crlf line ends", "\xEF\xBB\xBF" "First=one\r\nSecond=two\r\n", "First", "one"},
        {"mark, later line of the key wins", "\xEF\xBB\xBF" "First=one\nFirst=two\n", "First", "two"},
        {"mark in a latin-1 file", "\xEF\xBB\xBF" "First=\xE9\n", "First", "\xC3\xA9"},
        {"line break escapes", "Text=one\\ntwo\\n\\nthree\n", "Text", "one\ntwo\n\nthree"},
        {"carriage return before line feed", "Text=value\r\n", "Text", "value"},
        {"format placeholders stay", "Hint=Hint: %s (%d%%)\n", "Hint", "Hint: %s (%d%%)"},
        {"path placeholders expand", "Version=Talvor $GAMEVERSION\n", "Version", "Talvor v9.9"},
        {"value with equals signs", "Sum=a=b\n", "Sum", "a=b"},
    };
    for (const FileCase &fileCase : cases) {
        writeLanguage("sample", fileCase.bytes);
        Lang texts;
        texts.loadLanguage("sample", false, false);
        EXPECT_EQ(fileCase.expected, texts.getString(fileCase.key)) << fileCase.name;
    }
    Properties::setGameVersion("");
}

// A translator's editor that saved one line of a UTF-8 file in Latin-1: that
// line's text is the English one, and the file's other texts stay UTF-8 rather
// than being read byte by byte as Latin-1.
TEST_F(LangTexts, ALineThatIsNotUtf8InAUtf8FileShowsTheEnglishText) {
    writeLanguage("german", "\xEF\xBB\xBF" "ISO639-1=de\nOnly=F\xC3\xBCr\nShared=Gr\xFC\xDF\nLater=sp\xC3\xA4ter\n");
    lang.loadLanguage("german", false, false);
    expectLookups(lang, {{"", "Only", "F\xC3\xBCr"},
                         {"", "Shared", "Shared english"},
                         {"", "Later", "sp\xC3\xA4ter"},
                         {"", "ISO639-1", "de"}});
}

TEST_F(LangFiles, ByteOrderMarkInLegacyFontMode) {
    writeLanguage("sample", "\xEF\xBB\xBF" "First=one\n");
    FontSettings::forceLegacyFonts = true;
    lang.loadLanguage("sample", false, false);
    FontSettings::forceLegacyFonts = false;
    EXPECT_EQ("one", lang.getString("First"));
}

// ---- The shipped English file ----

TEST(ShippedEnglishTexts, HoldEveryKeyTheGameLooksUp) {
    Properties texts;
    texts.load(std::string(ZorvanTest::sourceRootDir()) + "/data/lang/english.lng");
    const char *const keys[] = {
        // language list
        "ISO639-1", "NativeLanguageName",
        // player slot controllers
        "Closed", "CpuEasy", "Cpu", "CpuUltra", "CpuMega", "Network", "NetworkUnassigned", "Human",
        "NetworkCpuEasy", "NetworkCpu", "NetworkCpuUltra", "NetworkCpuMega",
        // name prefix of a player the computer took over
        "AI",
        // credits roles
        "Programming", "SoundAndMusic", "3dAnd2dArt", "2dArtAndWeb", "Animation", "3dArt", "LinuxPort",
        "Talvor3d2dProgramming", "TalvorProgramming",
        // game log
        "LogScreenCoreDataLoading", "Hint",
        // scenario summary and message box
        "LogScreenGameLoadingScenario", "PlayerFaction", "Difficulty", "Difficulty0", "Difficulty5", "Map",
        "Tileset", "TechTree", "Description", "Ok",
        // orders the map refuses, shown to the local player
        "BuildingNoPlace", "InvalidPosition",
        // the stages of a match's loading screen and of its end
        "Initializing", "Deleting", "LogScreenGameLoadingTileset", "LogScreenGameUnLoadingTileset",
        "LogScreenGameUnLoadingMiniMap", "LogScreenGameLoadingCreatingRainParticles",
        "LogScreenGameLoadingCreatingSnowParticles", "LogScreenGameLoadingInitRenderer",
        "LogScreenGameLoadingWaitForNetworkPlayers", "LogScreenGameLoadingStartingMusic",
        "LogScreenGameLoadingStartingAmbient", "LogScreenGameLoadingLaunchGame", "LogScreenGameLoading",
        "LogScreenGameLoadingCreatingAIFaction",
        // the match's display, its chat line and its console notices
        "LocalTime", "GameDurationTime", "PressEnterToChat", "Chat", "CellHint", "Team", "All", "SystemUser",
        "PleaseWait", "ChatMode", "ChatModeDisabledToAvoidCheating", "GameSpeedSet", "Slow", "Normal",
        "CameraModeSet", "FreeCamera", "GameCamera", "Healthbar2", "HealthbarsFactionDefault", "HealthbarsOff",
        "HealthbarsAlways", "HealthbarsIfNeeded", "HealthbarsSelected", "HealthbarsSelectedOrNeeded", "GameMusic",
        "Off", "MaxMarkerCount", "ScreenshotSavedTo", "UpgradeFinished", "GroupAssignFailed", "InvalidOrder",
        "SomeOrdersFailed", "BuildingNoRes", "BuildingNoReqs", "UnitNoRes", "UnitNoReqs", "UpgradeNoRes",
        "UpgradeNoReqs", "MorphNoRes", "MorphNoReqs", "Amount", "MeetingPoint", "CommonCommand", "Upgrading",
        "AlreadyUpgraded", "LockedByScenario",
        // network notices and the host's status
        "Server", "NotConnected", "ErrorFromServer", "GameCancelledByUser", "PlayerDisconnected",
    };
    for (const char *key : keys) {
        ASSERT_TRUE(texts.hasKey(key)) << key;
        EXPECT_NE("", texts.getString(key)) << key;
        EXPECT_NE(Lang::useDefaultLanguageValue, texts.getString(key)) << key;
    }
    EXPECT_EQ("en", texts.getString("ISO639-1"));
    EXPECT_EQ("English", texts.getString("NativeLanguageName"));
    EXPECT_THAT(texts.getString("Hint"), HasSubstr("%s"));
    // The placeholders the game fills in.
    const std::pair<const char *, const char *> placeholders[] = {
        {"LogScreenGameLoadingTileset", "%s"}, {"LogScreenGameLoadingCreatingAIFaction", "%d"},
        {"ScreenshotSavedTo", "%s"},           {"PlayerDisconnected", "%s"},
    };
    for (const auto &entry : placeholders) {
        EXPECT_THAT(texts.getString(entry.first), HasSubstr(entry.second)) << entry.first;
    }
}

// ---- Threads ----

// The network threads look up texts in their players' languages, loading them
// on first use, while the main thread switches its own language.
TEST_F(LangTexts, LookupsFromSeveralThreadsWhileTheLanguageChanges) {
    const int languageCount = 24;
    for (int index = 0; index < languageCount; ++index) {
        writeLanguage("lang" + std::to_string(index), "Own=" + std::to_string(index) + "\n");
    }
    std::atomic<int> wrong(0);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 3; ++round) {
                for (int index = thread; index < languageCount + thread; ++index) {
                    const int language = index % languageCount;
                    if (lang.getString("Own", "lang" + std::to_string(language)) != std::to_string(language) ||
                        lang.getString("Shared", "lang" + std::to_string(language)) != "Shared english") {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        // English would stop the fallback of the other threads' lookups.
        lang.loadLanguage(round % 2 == 0 ? "german" : "lang0", false, false);
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, wrong.load());
}

// The start-up task fills the cache of native names while the menus list the
// languages: both see every language with its own name.
TEST_F(LangTexts, TheNativeNameCacheIsFilledAndReadFromTwoThreads) {
    const int languageCount = 24;
    for (int index = 0; index < languageCount; ++index) {
        writeLanguage("lang" + std::to_string(index), "NativeLanguageName=Name " + std::to_string(index) + "\n");
    }
    auto complete = [&](const Lang::LanguageList &languages) {
        if (languages.size() != static_cast<size_t>(languageCount) + 2) return false;
        for (int index = 0; index < languageCount; ++index) {
            const auto found = languages.find("lang" + std::to_string(index));
            if (found == languages.end() || found->second != "Name " + std::to_string(index)) return false;
        }
        return languages.at("german") == "Deutsch";
    };
    std::atomic<int> wrong(0);
    std::thread task([&] {
        for (int round = 0; round < 5; ++round) wrong += complete(lang.getDiscoveredLanguageList()) ? 0 : 1;
    });
    for (int round = 0; round < 5; ++round) wrong += complete(lang.getDiscoveredLanguageList()) ? 0 : 1;
    task.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
