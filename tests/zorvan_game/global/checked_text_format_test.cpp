/*
 * Checks that a translated format text is used only when its placeholders match the values in
 * number and kind, and that the English text takes over otherwise. The first test passes both
 * texts directly; the second reads the translation from language files by key, with the English
 * text still given by the caller. In both, the same values are filled into whichever text is
 * chosen.
 */
#include "global/checked_text_format.h"

#include <gtest/gtest.h>

#include <string>

#include "lang_fixture.h"

using Zorvan::Game::CheckedTextFormat;

namespace {

TEST(CheckedTextFormat, UsesATranslationOnlyWhenItsPlaceholdersFitTheValues) {
    const std::string english = "Player %s has %d units (%.1f%%)";
    // 37.25 is exact in binary, so %.1f meets a true tie and rounds to the even digit: 37.2, not
    // 37.3.
    const CheckedTextFormat::Arguments values{"Ann", 12, 37.25};
    // The first three rows are accepted although width, precision, length or letter differ from
    // the English: %5d pads 12 to five places, %-6.2f pads 37.25 on the right to six.
    const struct {
        const char *translated;
        const char *expected;
    } cases[] = {
        {"Spieler %s hat %d Einheiten (%.1f%%)", "Spieler Ann hat 12 Einheiten (37.2%)"},
        {"%s: %5d / %-6.2f|", "Ann:    12 / 37.25 |"},
        {"Spieler %s hat %ld Einheiten %g", "Spieler Ann hat 12 Einheiten 37.25"},
        // wrong kind, missing, extra, unknown or dangerous placeholders
        {"Spieler %d hat %s Einheiten %f", "Player Ann has 12 units (37.2%)"},
        {"Spieler %s hat Einheiten", "Player Ann has 12 units (37.2%)"},
        {"Spieler %s hat %d Einheiten %f %s", "Player Ann has 12 units (37.2%)"},
        {"Spieler %s %n %d %f", "Player Ann has 12 units (37.2%)"},
        {"Spieler %*s %d %f", "Player Ann has 12 units (37.2%)"},
        {"Spieler %1$s %d %f", "Player Ann has 12 units (37.2%)"},
        {"Spieler %s %d %99999f", "Player Ann has 12 units (37.2%)"},
        {"Spieler %s %d %f %", "Player Ann has 12 units (37.2%)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CheckedTextFormat::format(c.translated, english, values), c.expected) << c.translated;
    }
    // An English text that does not fit either is shown as it is.
    EXPECT_EQ(CheckedTextFormat::format("%d", "Only %s and %s", {"one"}), "Only %s and %s");
    // The empty English text does not matter when the first text fits. A signed 255 is accepted
    // for %x and comes out as ff.
    EXPECT_EQ(CheckedTextFormat::format("%u of %x", "", {7u, 255}), "7 of ff");
}

class CheckedLanguageText : public ZorvanTest::LanguageFolders {};

TEST_F(CheckedLanguageText, ATranslationWithWrongOrExtraPlaceholdersGivesTheEnglishText) {
    writeLanguage("english", "Joined=Player %s joined slot %d\n");
    writeLanguage("german",
                  "Joined=Spieler %s ist in Platz %d\n"
                  "Wrong=Spieler %d ist in Platz %s\n"
                  "Extra=Spieler %s ist in Platz %d %s\n");
    // The keys Wrong and Extra stand only in the German file and Missing in neither, so their
    // English result can only come from this argument.
    const std::string english = "Player %s joined slot %d";
    const CheckedTextFormat::Arguments values{"Bo", 3};
    EXPECT_EQ(CheckedTextFormat::formatLanguageText(lang, "Joined", "german", english, values),
              "Spieler Bo ist in Platz 3");
    EXPECT_EQ(CheckedTextFormat::formatLanguageText(lang, "Wrong", "german", english, values),
              "Player Bo joined slot 3");
    EXPECT_EQ(CheckedTextFormat::formatLanguageText(lang, "Extra", "german", english, values),
              "Player Bo joined slot 3");
    EXPECT_EQ(CheckedTextFormat::formatLanguageText(lang, "Missing", "german", english, values),
              "Player Bo joined slot 3");
}

}  // namespace
