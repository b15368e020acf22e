#include "global/lang.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "graphics/font_settings.h"
#include "lang_fixture.h"
#include "platform/sdl/gl_wrap.h"
#include "platform/sdl/key_codes.h"

using Shared::Graphics::FontSettings;
using Shared::Platform::PlatformContextGl;
using testing::HasSubstr;
using Zorvan::Game::Lang;

namespace {

typedef ZorvanTest::LanguageFolders LanguageList;

// ---- The installed languages ----

TEST_F(LanguageList, NativeNamesOfTheInstalledLanguages) {
    writeLanguage("english", "ISO639-1=en\n");
    writeLanguage("german", "NativeLanguageName=Deutsch\n");
    writeLanguage("russian", "\xEF\xBB\xBFNativeLanguageName=\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\n");
    dataRoot.write("data/lang/readme.txt", "NativeLanguageName=not a language\n");

    const Lang::LanguageList expected = {
        {"english", "english"}, {"german", "Deutsch"}, {"russian", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}};
    EXPECT_EQ(expected, lang.getDiscoveredLanguageList());
    EXPECT_EQ(std::make_pair(std::string("Deutsch"), std::string("german")), lang.getNativeNameOfLanguage("german"));
    EXPECT_EQ(std::make_pair(std::string(), std::string()), lang.getNativeNameOfLanguage("klingon"));
}

TEST_F(LanguageList, ModFolderNamesWinAndAddLanguages) {
    writeLanguage("english", "NativeLanguageName=English\n");
    writeLanguage("german", "NativeLanguageName=Deutsch\n");
    writeLanguage(modRoot, "german", "NativeLanguageName=Deutsch (Mod)\n");
    writeLanguage(modRoot, "elvish", "NativeLanguageName=Quenya\n");
    setModFolder(modRoot.path());

    const Lang::LanguageList expected = {
        {"elvish", "Quenya"}, {"english", "English"}, {"german", "Deutsch (Mod)"}};
    EXPECT_EQ(expected, lang.getDiscoveredLanguageList());
}

TEST_F(LanguageList, DataPathWithoutLanguagesIsAnError) {
    writeLanguage(modRoot, "german", "NativeLanguageName=Deutsch\n");
    setModFolder(modRoot.path());
    try {
        lang.getDiscoveredLanguageList();
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("No files found in: " + dataRoot.path() + "data/lang/*.lng"));
    }
}

TEST_F(LanguageList, NativeNamesFoundAreCachedMissingOnesReadAgain) {
    const std::string german = writeLanguage("german", "NativeLanguageName=Deutsch\n");
    const std::string french = writeLanguage("french", "ISO639-1=fr\n");
    EXPECT_EQ("Deutsch", lang.getNativeNameFromFile(german, "german"));
    EXPECT_EQ("french", lang.getNativeNameFromFile(french, "french"));

    writeLanguage("german", "NativeLanguageName=Changed\n");
    writeLanguage("french", "NativeLanguageName=Fran\xC3\xA7" "ais\n");
    EXPECT_EQ("Deutsch", lang.getNativeNameFromFile(german, "german"));
    EXPECT_EQ("Fran\xC3\xA7" "ais", lang.getNativeNameFromFile(french, "french"));
}

struct CodeCase {
    const char *name;
    std::map<std::string, std::string> dataFiles;  // language -> text
    std::map<std::string, std::string> modFiles;
    const char *code;
    const char *expected;
};

TEST_F(LanguageList, LanguageOfACode) {
    const CodeCase cases[] = {
        {"declared", {{"english", "ISO639-1=en\n"}, {"german", "ISO639-1=de\n"}}, {}, "de", "german"},
        {"case matters", {{"german", "ISO639-1=DE\n"}}, {}, "de", "de"},
        {"code with region", {{"brazilian", "ISO639-1=pt-BR\n"}}, {}, "pt-BR", "brazilian"},
        {"undeclared", {{"german", "NativeLanguageName=Deutsch\n"}}, {}, "de", "de"},
        {"first by name", {{"swiss", "ISO639-1=de\n"}, {"austrian", "ISO639-1=de\n"}}, {}, "de", "austrian"},
        {"first folder first", {{"austrian", "ISO639-1=de\n"}}, {{"swiss", "ISO639-1=de\n"}}, "de", "swiss"},
        {"byte order mark", {{"german", "\xEF\xBB\xBFISO639-1=de\n"}}, {}, "de", "german"},
    };
    for (const CodeCase &c : cases) {
        ZorvanTest::TempDir data;
        ZorvanTest::TempDir mod;
        setenv(Zorvan::Game::gameDataEnvironmentVariable, data.path().c_str(), 1);
        for (const auto &file : c.dataFiles) {
            writeLanguage(data, file.first, file.second);
        }
        for (const auto &file : c.modFiles) {
            writeLanguage(mod, file.first, file.second);
        }
        setModFolder(c.modFiles.empty() ? "" : mod.path());
        EXPECT_EQ(c.expected, lang.getLanguageFileForCode(c.code)) << c.name;
    }
}

// ---- Font settings of a language ----

class LanguageFonts : public ZorvanTest::LanguageFolders {
protected:
    void SetUp() override {
        LanguageFolders::SetUp();
        writeLanguage("english", "ISO639-1=en\n");
        reloads = 0;
        Lang::setFontReloader(countReload);
    }
    void TearDown() override {
        Lang::setFontReloader(nullptr);
        Shared::Platform::clearAllowedKeys();
        PlatformContextGl::charSet = 1;
        LanguageFolders::TearDown();
    }

    static std::string environment(const char *name) {
        const char *value = std::getenv(name);
        return value == nullptr ? "(unset)" : value;
    }

    static void countReload() { ++reloads; }
    static int reloads;
};

int LanguageFonts::reloads = 0;

TEST_F(LanguageFonts, LanguageSetsTheFontSettingsAndTheNextOneResetsThem) {
    writeLanguage("arabic",
                  "FONT_BASE_SIZE=5\n"
                  "FONT_SCALE_SIZE=1.25\n"
                  "FONT_SCALE_CENTERH_FACTOR=2.5\n"
                  "FONT_CHARCOUNT=65536\n"
                  "FONT_TYPENAME=Arial\n"
                  "FONT_CHARSET=178\n"
                  "FONT_MULTIBYTE=true\n"
                  "FONT_RIGHTTOLEFT=1\n"
                  "FONT_RIGHTTOLEFT_MIXED_SUPPORT=1\n"
                  "TALVOR_FONT=/fonts/arabic.ttf\n"
                  "TALVOR_FONT_FAMILY=Arabic Sans\n"
                  "ALLOWED_SPECIAL_KEYS='a', b ,Return\n");
    lang.loadLanguage("arabic", false, false);
    EXPECT_EQ(5, FontSettings::baseSize);
    EXPECT_FLOAT_EQ(1.25f, FontSettings::scaleFontValue);
    EXPECT_FLOAT_EQ(2.5f, FontSettings::scaleFontValueCenterHFactor);
    EXPECT_EQ(65536, FontSettings::charCount);
    EXPECT_EQ("Arial", FontSettings::fontTypeName);
    EXPECT_EQ(178, PlatformContextGl::charSet);
    EXPECT_TRUE(FontSettings::fontIsMultibyte);
    EXPECT_TRUE(FontSettings::fontIsRightToLeft);
    EXPECT_TRUE(FontSettings::fontIsRightToLeftMixed);
    EXPECT_EQ("/fonts/arabic.ttf", environment("TALVOR_FONT"));
    EXPECT_EQ("Arabic Sans", environment("TALVOR_FONT_FAMILY"));
    const std::map<uint16_t, bool> allowed = {{'a', true}, {'b', true}, {13, true}};
    EXPECT_EQ(allowed, Shared::Platform::getAllowedKeys());

    lang.loadLanguage("english", false, false);
    EXPECT_EQ(3, FontSettings::baseSize);
    EXPECT_FLOAT_EQ(0.8f, FontSettings::scaleFontValue);
    EXPECT_FLOAT_EQ(4.0f, FontSettings::scaleFontValueCenterHFactor);
    EXPECT_EQ(256, FontSettings::charCount);
    EXPECT_EQ("Times New Roman", FontSettings::fontTypeName);
    EXPECT_EQ(178, PlatformContextGl::charSet);  // never reset
    EXPECT_FALSE(FontSettings::fontIsMultibyte);
    EXPECT_FALSE(FontSettings::fontIsRightToLeft);
    EXPECT_FALSE(FontSettings::fontIsRightToLeftMixed);
    EXPECT_EQ("", environment("TALVOR_FONT"));
    EXPECT_EQ("", environment("TALVOR_FONT_FAMILY"));
    EXPECT_TRUE(Shared::Platform::getAllowedKeys().empty());
}

TEST_F(LanguageFonts, PlatformKeysWinAndOtherPlatformsKeysAreIgnored) {
    const std::string suffix = Lang::platformFontKeySuffix;
    EXPECT_EQ("_LINUX", suffix);
    writeLanguage("thai",
                  "FONT_TYPENAME_WINDOWS=Tahoma\n"
                  "FONT_TYPENAME=Arial\n"
                  "FONT_TYPENAME" + suffix + "=Garuda\n"
                  "FONT_BASE_SIZE=4\n"
                  "FONT_BASE_SIZE" + suffix + "=6\n"
                  "FONT_HEIGHT_TEXT_WINDOWS=W\n"
                  "FONT_HEIGHT_TEXT" + suffix + "=\xE0\xB8\x81y\n"
                  "TALVOR_FONT=/generic.ttf\n"
                  "TALVOR_FONT" + suffix + "=/platform.ttf\n");
    lang.loadLanguage("thai", false, false);
    EXPECT_EQ("Garuda", FontSettings::fontTypeName);
    EXPECT_EQ(6, FontSettings::baseSize);
    EXPECT_EQ("\xE0\xB8\x81y", FontSettings::langHeightText);
    EXPECT_EQ("/platform.ttf", environment("TALVOR_FONT"));
}

// A translation may come from a download: a font key it spoils (not a number,
// a size no font can be made in, a word for a flag) is skipped with a line
// naming the file, the key and the value, and the other keys still apply.
TEST_F(LanguageFonts, BadFontValuesAreSkippedWithALineAndTheOthersApply) {
    writeLanguage("broken",
                  "FONT_BASE_SIZE=abc\nFONT_CHARCOUNT=2000000000\nFONT_SCALE_SIZE=1e30\nFONT_MULTIBYTE=yes\n"
                  "FONT_RIGHTTOLEFT=1\nFONT_SCALE_CENTERH_FACTOR=2.5\n");
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(lang.loadLanguage("broken", true, false));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(3, FontSettings::baseSize) << "the default stays";
    EXPECT_EQ(256, FontSettings::charCount);
    EXPECT_FLOAT_EQ(0.8f, FontSettings::scaleFontValue);
    EXPECT_FALSE(FontSettings::fontIsMultibyte);
    EXPECT_TRUE(FontSettings::fontIsRightToLeft) << "the good keys apply";
    EXPECT_FLOAT_EQ(2.5f, FontSettings::scaleFontValueCenterHFactor);
    EXPECT_EQ(1, reloads);
    EXPECT_TRUE(lang.isLanguage("broken"));
    for (const char *told : {"broken.lng] has a bad value for FONT_BASE_SIZE: [abc]",
                             "FONT_CHARCOUNT: [2000000000]", "FONT_SCALE_SIZE: [1e30]", "FONT_MULTIBYTE: [yes]"}) {
        EXPECT_THAT(printed, HasSubstr(told));
    }
}

TEST_F(LanguageFonts, OnlyAChangeOfLanguageTouchesTheFonts) {
    writeLanguage("hebrew", "FONT_RIGHTTOLEFT=1\n");
    lang.loadLanguage("hebrew", true, false);
    EXPECT_TRUE(FontSettings::fontIsRightToLeft);
    EXPECT_EQ(1, reloads);

    // The same language again: the file is read, the fonts are left alone.
    FontSettings::fontIsRightToLeft = false;
    lang.loadLanguage("hebrew", true, false);
    EXPECT_FALSE(FontSettings::fontIsRightToLeft);
    EXPECT_EQ(1, reloads);

    // Start-up applies the settings but makes no fonts.
    lang.loadLanguage("english", false, false);
    EXPECT_EQ(1, reloads);
    lang.loadLanguage("hebrew", true, false);
    EXPECT_EQ(2, reloads);
}

}  // namespace
