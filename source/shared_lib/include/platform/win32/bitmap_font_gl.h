#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Shared { namespace Platform {

// Legacy bitmap fonts: one OpenGL display list per character code, each drawing
// the code's glyph with glBitmap at the current raster position and moving it on
// by the glyph's advance. Fontconfig finds the family, FreeType renders the
// glyphs. Codes are taken as Unicode code points, so 0 to 255 are Latin-1.
// Main thread only, with the OpenGL context current.

// What building a font measured.
struct BitmapFontMeasures {
    std::vector<float> widths;  // advance of each code in pixels; 6 where nothing could be read
    bool hasHeight = false;     // whether the glyph 'a' could be read
    float height = 0.0f;        // the height of the glyph 'a' in pixels
};

// Fills the display lists listBase .. listBase + charCount - 1, which the caller
// has reserved, with the glyphs of the family `type`. `size` is the cell height
// in pixels (a negative value asks for that em height instead) and `width` the
// weight (400 normal, 700 bold). A family that is not installed gives the
// closest match; when no font can be opened the lists stay empty.
BitmapFontMeasures buildGlFontBitmaps(uint32_t listBase, const std::string &type, int size, int width,
                                      int charCount);

// The installed font families for the character set of the font settings,
// sorted; filled by the first build.
const std::vector<std::string> &getSystemFontList();

// Builds the lists and hands the widths and the height to the font's metrics
// (anything with setWidth(index, value) and setHeight(value)).
template <typename Metrics>
void createGlFontBitmaps(uint32_t listBase, const std::string &type, int size, int width, int charCount,
                         Metrics &metrics) {
    const BitmapFontMeasures measures = buildGlFontBitmaps(listBase, type, size, width, charCount);
    for (int code = 0; code < charCount; ++code) {
        metrics.setWidth(code, measures.widths[static_cast<size_t>(code)]);
    }
    if (measures.hasHeight) {
        metrics.setHeight(measures.height);
    }
}

// Outline (3D) legacy fonts do not exist on this platform: this says so on
// standard output and builds nothing.
void reportGlFontOutlinesMissing();

template <typename Metrics>
void createGlFontOutlines(uint32_t /*listBase*/, const std::string & /*type*/, int /*width*/, float /*depth*/,
                          int /*charCount*/, Metrics & /*metrics*/) {
    reportGlFontOutlinesMissing();
}

}}  // namespace Shared::Platform
