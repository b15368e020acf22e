#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/font_text.h"
#include "graphics/glyph_coverage.h"

class FTFont;

namespace Shared { namespace Graphics { namespace Gl {

// The TrueType back end over FTGL: a pixmap font for 2D text (glyph bitmaps at
// the raster position), a texture font for 3D text (textured quads under the
// model-view matrix). Every FTGL error raises talvor_runtime_error; OpenGL errors
// are only written to standard output. Characters the font has no glyph for
// are drawn and measured with a fallback font of the same type and size
// (FallbackFontFinder), decided once per character; line heights stay the main
// font's. Main thread only, context current. Once the display is lost nothing
// is drawn or measured any more: widths are 0, a line is the face size high.
class TextFTGL : public Text {
public:
    // Copies of the font settings of the same names, refreshed by every Font
    // before it makes a back end.
    static int faceResolution;
    static std::string langHeightText;

    // Loads the default font (findFont with nothing requested) at size 24.
    explicit TextFTGL(int type);
    ~TextFTGL() override;

    // Replaces the font with the one found for the name or family; a face size
    // below 1 means 24. After a failure the object holds no font and must not
    // draw or measure.
    void init(const std::string &fontName, const std::string &fontFamilyName, int faceSize) override;
    void SetFaceSize(int size) override;
    int GetFaceSize() override;

    void Render(const wchar_t *text, int length = -1) override;
    void Render(const char *text, int length = -1) override;
    float Advance(const wchar_t *text, int length = -1) override;
    float Advance(const char *text, int length = -1) override;
    // The height of langHeightText, whatever text is given, so that every line of
    // a font is equally high.
    float LineHeight(const wchar_t *text, int length = -1) override;
    float LineHeight(const char *text, int length = -1) override;

private:
    void createFont(const std::string &path);
    void setFaceSizeChecked(unsigned int size, const char *function);
    void selectUnicode();
    void warmGlyphCache();
    float measureHeightText();
    FTFont &loadedFont();
    // The UTF-8 text as zero-terminated code points in wideText.
    const wchar_t *widen(const char *text, int length);

    // The font that draws the character: -1 for the main font, else the index
    // of a fallback font in FallbackFontFinder and fallbackFonts.
    int fontIndexFor(uint32_t codePoint);
    FTFont *fallbackFont(int index);
    FTFont &fontAt(int index) { return index < 0 ? *ftFont : *fallbackFonts[static_cast<size_t>(index)].font; }
    // Calls use(font, run, runLength) for each run of characters one font draws,
    // in order; a length below 0 means up to the terminating zero.
    template <typename Use>
    void forEachFontRun(const wchar_t *text, int length, Use use);

    struct FallbackFont {
        std::unique_ptr<FTFont> font;
        bool tried = false;
    };

    std::unique_ptr<FTFont> ftFont;
    GlyphCoverage mainCoverage;
    std::vector<FallbackFont> fallbackFonts;
    // The font of each character decided so far: the alphabets below
    // firstMappedCodePoint (Latin, Greek, Cyrillic, ...) in a table, the others
    // in a map. undecidedFont marks an entry not decided yet.
    static constexpr uint32_t firstMappedCodePoint = 0x800;
    static constexpr signed char undecidedFont = -2;
    std::array<signed char, firstMappedCodePoint> fontOfAlphabetCharacter;
    std::unordered_map<uint32_t, int> fontOfCodePoint;
    std::vector<wchar_t> wideText;
    // The wide line height, measured once per font and face size.
    float wideLineHeight = -1000.0f;
};

}}}  // namespace Shared::Graphics::Gl
