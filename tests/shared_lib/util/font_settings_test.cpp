/*
 * Checks the process-wide font settings: their values at program start, and that a reset brings
 * them back after each was changed. The settings are static, so the tests share them and their
 * order matters. The reset also empties two environment variables but leaves the legacy flag
 * alone.
 */
#include "graphics/font_settings.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using Shared::Graphics::FontSettings;

namespace {

// Used both before any change and after the reset, so the two tests cannot drift apart on what a
// start value is.
void expectStartValues() {
    EXPECT_EQ(256, FontSettings::charCount);
    EXPECT_EQ("Times New Roman", FontSettings::fontTypeName);
    EXPECT_FALSE(FontSettings::fontIsMultibyte);
    EXPECT_FALSE(FontSettings::fontIsRightToLeft);
    EXPECT_FALSE(FontSettings::fontIsRightToLeftMixed);
    EXPECT_FLOAT_EQ(0.8f, FontSettings::scaleFontValue);
    EXPECT_FLOAT_EQ(4.0f, FontSettings::scaleFontValueCenterHFactor);
    EXPECT_EQ(3, FontSettings::baseSize);
    EXPECT_EQ(72, FontSettings::faceResolution);
    EXPECT_EQ("yW", FontSettings::langHeightText);
}

}  // namespace

// Runs first in this program: nothing has changed the settings yet.
TEST(FontSettings, StartValues) {
    expectStartValues();
    EXPECT_FALSE(FontSettings::forceLegacyFonts);
}

TEST(FontSettings, ResetRestoresEveryStartValueAndEmptiesTheFontOverrides) {
    // The new values all differ from the start values, so a setting that the reset forgets fails
    // the shared check.
    FontSettings::charCount = 128;
    FontSettings::fontTypeName = "Other";
    FontSettings::fontIsMultibyte = true;
    FontSettings::fontIsRightToLeft = true;
    FontSettings::fontIsRightToLeftMixed = true;
    FontSettings::scaleFontValue = 2.0f;
    FontSettings::scaleFontValueCenterHFactor = 1.0f;
    FontSettings::baseSize = 10;
    FontSettings::faceResolution = 96;
    FontSettings::langHeightText = "x";
    FontSettings::forceLegacyFonts = true;
    setenv("TALVOR_FONT", "/fonts/a.ttf", 1);
    setenv("TALVOR_FONT_FAMILY", "Sans", 1);

    FontSettings::resetToDefaults();

    expectStartValues();
    // The legacy mode comes from start-up and survives a language switch.
    EXPECT_TRUE(FontSettings::forceLegacyFonts);
    // The variables must still exist but be empty. The null check stops the test before a null
    // pointer reaches the string comparison.
    ASSERT_NE(nullptr, std::getenv("TALVOR_FONT"));
    ASSERT_NE(nullptr, std::getenv("TALVOR_FONT_FAMILY"));
    EXPECT_STREQ("", std::getenv("TALVOR_FONT"));
    EXPECT_STREQ("", std::getenv("TALVOR_FONT_FAMILY"));
    // The reset leaves this flag set, so the test must clear it by hand for later tests.
    FontSettings::forceLegacyFonts = false;
}
