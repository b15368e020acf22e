#include "graphics/gl/font_text_ftgl.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <FTGL/ftgl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "graphics/fallback_font_finder.h"
#include "graphics/font.h"
#include "graphics/font_text_utf8.h"
#include "graphics/graphics_error.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/trace.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Platform::traceFileName;
using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics { namespace Gl {

int TextFTGL::faceResolution = 72;
std::string TextFTGL::langHeightText = "yW";

namespace {

const unsigned int defaultFaceSize = 24;

static_assert(FallbackFontFinder::maxFonts < 127, "a fallback font's index must fit the alphabet table");

// Every glyph of the interface's usual texts, rendered once so that the first
// real text of a font does not pay for them.
const char *const glyphCacheSample =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890-=!@#$%^&*()_+:\"{}[]/?.,<>\\';";

// OpenGL errors here come from the driver, not from the font: they are shown,
// never thrown. `detail` makes the text that tells what was being done, only
// when there is an error to show.
template <typename Detail>
void reportGlError(const char *function, int line, Detail detail) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    std::printf("\n[%s::%s] Line %d Error = %d [%s] %s\n", traceFileName(__FILE__), function, line,
                static_cast<int>(error), reinterpret_cast<const char *>(gluErrorString(error)), detail().c_str());
    std::fflush(stdout);
}

auto forText(const char *text, int length) {
    return [text, length] {
        return "for text [" + (length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length))) + "]";
    };
}

// Once the display is gone there is no context: a texture font would still
// lay glyphs out into textures of no size (FTGL asserts on it), and nothing
// laid out would ever be shown.
bool displayGone() { return Shared::Platform::DisplayLoss::happened(); }

}  // namespace

TextFTGL::TextFTGL(int type) : Text(type) {
    createFont(findFont());
    setFaceSizeChecked(defaultFaceSize, "Shared::Graphics::Gl::TextFTGL::TextFTGL");
    selectUnicode();
}

TextFTGL::~TextFTGL() = default;

// Makes the FTGL font of this text type from the file. A font that does not
// load is dropped and raises "FTGL: error loading font: <path or n/a>".
void TextFTGL::createFont(const std::string &path) {
    ftFont.reset();
    wideLineHeight = -1000.0f;
    if (type == 0) {
        ftFont.reset(new FTPixmapFont(path.c_str()));
    } else if (type == 1) {
        ftFont.reset(new FTTextureFont(path.c_str()));
    } else {
        throw talvor_runtime_error("font render type not set to a known value!");
    }
    mainCoverage = GlyphCoverage(path);
    fontOfAlphabetCharacter.fill(undecidedFont);
    fontOfCodePoint.clear();
    const char *shownPath = path.empty() ? "n/a" : path.c_str();
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf(type == 0 ? "2D font [%s]\n" : "3D font [%s]\n", shownPath);
        std::fflush(stdout);
    }
    if (ftFont->Error() != 0) {
        std::printf("FTGL: error loading font: %s\n", shownPath);
        std::fflush(stdout);
        ftFont.reset();
        throw talvor_runtime_error(std::string("FTGL: error loading font: ") + shownPath);
    }
}

void TextFTGL::setFaceSizeChecked(unsigned int size, const char *function) {
    ftFont->FaceSize(size, static_cast<unsigned int>(faceResolution));
    for (FallbackFont &fallback : fallbackFonts) {
        if (fallback.font) fallback.font->FaceSize(size, static_cast<unsigned int>(faceResolution));
    }
    wideLineHeight = -1000.0f;
    reportGlError(function, __LINE__, [size] {
        return "for size = " + std::to_string(size) + " res = " + std::to_string(faceResolution);
    });
    if (ftFont->Error() != 0) throwGraphicsError(true, "FTGL: error setting face size, #%d", ftFont->Error());
}

void TextFTGL::selectUnicode() {
    if (!ftFont->CharMap(ft_encoding_unicode)) throw talvor_runtime_error("FTGL: error setting encoding");
    if (ftFont->Error() != 0) throwGraphicsError(true, "FTGL: error setting encoding, #%d", ftFont->Error());
}

void TextFTGL::warmGlyphCache() {
    if (displayGone()) return;
    ftFont->Advance(widen(glyphCacheSample, -1), -1, FTPoint());
    reportGlError("Shared::Graphics::Gl::TextFTGL::init", __LINE__, forText(glyphCacheSample, -1));
    if (ftFont->Error() != 0) throwGraphicsError(true, "FTGL: error advancing(a), #%d", ftFont->Error());
}

void TextFTGL::init(const std::string &fontName, const std::string &fontFamilyName, int faceSize) {
    ftFont.reset();
    const std::string path = findFont(fontName.empty() ? nullptr : fontName.c_str(),
                                      fontFamilyName.empty() ? nullptr : fontFamilyName.c_str());
    try {
        createFont(path);
    } catch (const talvor_runtime_error &) {
        if (type != 0 && type != 1) throw;
        throw talvor_runtime_error("FTGL: error loading font");
    }
    const unsigned int size = faceSize < 1 ? defaultFaceSize : static_cast<unsigned int>(faceSize);
    setFaceSizeChecked(size, "Shared::Graphics::Gl::TextFTGL::init");
    selectUnicode();
    warmGlyphCache();
}

FTFont &TextFTGL::loadedFont() {
    if (!ftFont) throw talvor_runtime_error("FTGL: no font loaded");
    return *ftFont;
}

void TextFTGL::SetFaceSize(int size) {
    // FTGL takes the size unsigned: a size below 1 is taken as 1 rather than as
    // a huge one.
    loadedFont();
    setFaceSizeChecked(size < 1 ? 1u : static_cast<unsigned int>(size), "Shared::Graphics::Gl::TextFTGL::SetFaceSize");
}

int TextFTGL::GetFaceSize() { return static_cast<int>(loadedFont().FaceSize()); }

const wchar_t *TextFTGL::widen(const char *text, int length) {
    const size_t byteCount = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    wideText.clear();
    for (size_t position = 0; position < byteCount;) {
        uint32_t codePoint = 0;
        position = nextUtf8CodePoint(text, byteCount, position, codePoint);
        if (codePoint == 0) break;
        wideText.push_back(static_cast<wchar_t>(codePoint));
    }
    wideText.push_back(L'\0');
    return wideText.data();
}

int TextFTGL::fontIndexFor(uint32_t codePoint) {
    const bool inTable = codePoint < firstMappedCodePoint;
    if (inTable && fontOfAlphabetCharacter[codePoint] != undecidedFont) return fontOfAlphabetCharacter[codePoint];
    if (!inTable) {
        const auto known = fontOfCodePoint.find(codePoint);
        if (known != fontOfCodePoint.end()) return known->second;
    }
    int index = -1;
    if (mainCoverage.isOpen() && !mainCoverage.has(codePoint)) {
        index = FallbackFontFinder::shared().fontFor(codePoint);
        if (index >= 0 && fallbackFont(index) == nullptr) index = -1;
    }
    if (inTable) {
        fontOfAlphabetCharacter[codePoint] = static_cast<signed char>(index);
    } else {
        fontOfCodePoint.emplace(codePoint, index);
    }
    return index;
}

// Made on the first character it draws, at the main font's size; a file FTGL
// cannot load leaves its characters to the main font.
FTFont *TextFTGL::fallbackFont(int index) {
    const size_t slot = static_cast<size_t>(index);
    if (fallbackFonts.size() <= slot) fallbackFonts.resize(slot + 1);
    FallbackFont &fallback = fallbackFonts[slot];
    if (fallback.tried) return fallback.font.get();
    fallback.tried = true;
    const std::string &path = FallbackFontFinder::shared().path(index);
    std::unique_ptr<FTFont> font;
    if (type == 0) {
        font.reset(new FTPixmapFont(path.c_str()));
    } else {
        font.reset(new FTTextureFont(path.c_str()));
    }
    if (font->Error() == 0) font->FaceSize(ftFont->FaceSize(), static_cast<unsigned int>(faceResolution));
    if (font->Error() == 0) font->CharMap(ft_encoding_unicode);
    if (font->Error() != 0) {
        std::printf("FTGL: error loading fallback font: %s\n", path.c_str());
        std::fflush(stdout);
        return nullptr;
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) std::printf("Fallback font [%s]\n", path.c_str());
    fallback.font = std::move(font);
    return fallback.font.get();
}

template <typename Use>
void TextFTGL::forEachFontRun(const wchar_t *text, int length, Use use) {
    const int count = length < 0 ? static_cast<int>(std::wcslen(text)) : length;
    int start = 0;
    while (start < count) {
        const int index = fontIndexFor(static_cast<uint32_t>(text[start]));
        int end = start + 1;
        while (end < count && fontIndexFor(static_cast<uint32_t>(text[end])) == index) ++end;
        FTFont &font = fontAt(index);
        use(font, text + start, end - start);
        if (font.Error() != 0) throwGraphicsError(true, "FTGL: error trying to render, #%d", font.Error());
        start = end;
    }
}

void TextFTGL::Render(const char *text, int length) {
    if (length == 0 || displayGone()) return;
    loadedFont();
    Render(widen(text, length), -1);
    reportGlError("Shared::Graphics::Gl::TextFTGL::Render", __LINE__, forText(text, length));
}

// Each run starts where the one before left the pen.
void TextFTGL::Render(const wchar_t *text, int length) {
    if (length == 0 || displayGone()) return;
    loadedFont();
    FTPoint pen;
    forEachFontRun(text, length, [&pen](FTFont &font, const wchar_t *run, int runLength) {
        pen = font.Render(run, runLength, pen, FTPoint(), FTGL::RENDER_ALL);
    });
}

float TextFTGL::Advance(const char *text, int length) {
    loadedFont();
    if (displayGone()) return 0.0f;
    const float advance = Advance(widen(text, length), -1);
    reportGlError("Shared::Graphics::Gl::TextFTGL::Advance", __LINE__, forText(text, length));
    return advance;
}

float TextFTGL::Advance(const wchar_t *text, int length) {
    loadedFont();
    if (displayGone()) return 0.0f;
    float advance = 0.0f;
    forEachFontRun(text, length, [&advance](FTFont &font, const wchar_t *run, int runLength) {
        advance += font.Advance(run, runLength, FTPoint());
    });
    return advance;
}

// The height of the language's height text; FTGL's own line height when that
// text has no extent (an empty or blank height text).
float TextFTGL::measureHeightText() {
    FTFont &font = loadedFont();
    // A height of 0 could become a divisor of a layout.
    if (displayGone()) return static_cast<float>(font.FaceSize());
    const FTBBox box = font.BBox(widen(langHeightText.c_str(), -1), -1, FTPoint(), FTPoint());
    float height = box.Upper().Yf() - box.Lower().Yf();
    if (height == 0.0f) height = font.LineHeight();
    if (font.Error() != 0) throwGraphicsError(true, "FTGL: error trying to get lineheight, #%d", font.Error());
    return height;
}

float TextFTGL::LineHeight(const char *text, int length) {
    const float height = measureHeightText();
    reportGlError("Shared::Graphics::Gl::TextFTGL::LineHeight", __LINE__, forText(text, length));
    return height;
}

// Measured once per font and face size: wide texts come from tight loops.
float TextFTGL::LineHeight(const wchar_t * /*text*/, int /*length*/) {
    if (wideLineHeight == -1000.0f) wideLineHeight = measureHeightText();
    return wideLineHeight;
}

}}}  // namespace Shared::Graphics::Gl
