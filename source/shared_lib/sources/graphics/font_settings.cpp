/*
 * Holds the process-wide font settings as static members and can put them back to their start
 * values. The initialisers and resetToDefaults() share the same constants, so a default changed
 * there changes for both. The reset also blanks two environment variables, and it leaves
 * forceLegacyFonts and fallbackFamilies as they are.
 */
#include "graphics/font_settings.h"

#include <cstdlib>

namespace Shared { namespace Graphics {

namespace {
const int defaultCharCount = 256;
const char *const defaultFontTypeName = "Times New Roman";
const float defaultScaleFontValue = 0.8f;
const float defaultScaleFontValueCenterHFactor = 4.0f;
const int defaultBaseSize = 3;
const int defaultFaceResolution = 72;
const char *const defaultLangHeightText = "yW";
}  // namespace

int FontSettings::charCount = defaultCharCount;
// The string members are constructed at program start, in no fixed order against globals of other
// source files, so a global's constructor elsewhere must not rely on them.
std::string FontSettings::fontTypeName = defaultFontTypeName;
bool FontSettings::fontIsMultibyte = false;
bool FontSettings::fontIsRightToLeft = false;
bool FontSettings::fontIsRightToLeftMixed = false;
float FontSettings::scaleFontValue = defaultScaleFontValue;
float FontSettings::scaleFontValueCenterHFactor = defaultScaleFontValueCenterHFactor;
int FontSettings::baseSize = defaultBaseSize;
int FontSettings::faceResolution = defaultFaceResolution;
std::string FontSettings::langHeightText = defaultLangHeightText;
bool FontSettings::forceLegacyFonts = false;
std::string FontSettings::fallbackFamilies = "WenQuanYi Micro Hei,Noto Sans CJK SC";

void FontSettings::resetToDefaults() {
    charCount = defaultCharCount;
    fontTypeName = defaultFontTypeName;
    fontIsMultibyte = false;
    fontIsRightToLeft = false;
    fontIsRightToLeftMixed = false;
    scaleFontValue = defaultScaleFontValue;
    scaleFontValueCenterHFactor = defaultScaleFontValueCenterHFactor;
    baseSize = defaultBaseSize;
    faceResolution = defaultFaceResolution;
    langHeightText = defaultLangHeightText;
    // Empty, not removed: the font search treats an empty override as none, and a
    // language applied next may put its own font in.
    setenv("TALVOR_FONT", "", 1);
    // The last argument, 1, replaces a value that is already set; with 0 the existing one would
    // stay.
    setenv("TALVOR_FONT_FAMILY", "", 1);
}

}}  // namespace Shared::Graphics
