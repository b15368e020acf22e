#pragma once

#include <string>

namespace Shared { namespace Graphics {

// The process-wide font settings. They belong to the font module: Font derives
// from this holder, so they read as Font::charCount and so on, while modules that
// only read them (property files, language tables, start-up) need no OpenGL code.
// Start-up and the language files change them; nothing locks them, they are set
// on the main thread before the fonts that read them are made.
class FontSettings {
public:
    static int charCount;                        // size of a font's width table
    static std::string fontTypeName;             // the type name every new font starts with
    static bool fontIsMultibyte;
    static bool fontIsRightToLeft;
    static bool fontIsRightToLeftMixed;          // right-to-left text may hold left-to-right runs
    static float scaleFontValue;                 // scale of rendered text
    static float scaleFontValueCenterHFactor;
    static int baseSize;                         // added to every font size outside the legacy mode
    static int faceResolution;                   // fixed; reset with the others
    static std::string langHeightText;           // the sample text line heights are measured with
    // The older single-byte text mode: set by start-up from "EnableLegacyFonts" or
    // "--enable-legacyfonts"; property files then turn UTF-8 lines into single bytes.
    static bool forceLegacyFonts;
    // Comma-separated font families asked first for characters a font has no
    // glyph for ("FontFallbackFamilies"); any system font that has the character
    // follows them. Set by start-up before the first font; not reset.
    static std::string fallbackFamilies;

    // Puts every setting from charCount to langHeightText back to its start value
    // and empties the font overrides TALVOR_FONT and TALVOR_FONT_FAMILY (they stay
    // set, with empty values). forceLegacyFonts and fallbackFamilies are left alone.
    static void resetToDefaults();
};

}}  // namespace Shared::Graphics
