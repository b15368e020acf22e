/*
 * Draws a string at a 2D point, through the font's text handler when it has one and otherwise
 * through the font's OpenGL display lists. begin stores the font, and each render works out a
 * start point, sets the raster position there and passes the text to one of the two paths. Line
 * breaks and tabs are laid out by setting the raster position again, except in multibyte
 * display-list text, which goes out as a single run. A GL context has to be current whenever
 * render is called.
 */
#include "graphics/gl/text_renderer2d_gl.h"

#include <GL/glew.h>

#include <cstdio>

#include "graphics/font2d.h"
#include "graphics/font_text.h"
#include "graphics/gl/font2d_gl.h"
#include "graphics/gl/text_renderer_gl.h"
#include "platform/sdl/text_encoding.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics { namespace Gl {

namespace {

// Height of a legacy line: the bitmap fonts' height is that of 'a', so a line
// takes twice that.
const float legacyLineSpacing = 2.0f;
const std::string legacyHeightText = "W";

}  // namespace

void TextRenderer2DGl::begin(Font2D *newFont) {
    font = newFont;
    rendering = true;
}

// The font stays set after this, and render checks the font, not this flag.
void TextRenderer2DGl::end() { rendering = false; }

void TextRenderer2DGl::render(const std::string &text, float x, float y, bool centered, const Vec3f *color) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) std::printf("**** RENDERING 2D text [%s]\n", text.c_str());
    if (font == nullptr) return;
    // Has to precede the glRasterPos2f calls: GL stores the current colour with the raster
    // position, so a colour set afterwards would not reach bitmap glyphs.
    TextColorScope colorScope(color);
    const int fontSize = font->getSize();
    Text *textHandler = font->getTextHandler();
    float startX = x;
    float startY = y;
    if (centered) {
        if (textHandler != nullptr) {
            // Half the text's advance goes to the left of x: with x = 100 and an advance of 40,
            // drawing starts at 80.
            startX = x - textHandler->Advance(text.c_str(), static_cast<int>(text.size())) * 0.5f;
            startY = y + textHandler->LineHeight(text.c_str(), static_cast<int>(text.size())) * 0.5f;
        } else {
            startX = x - font->getMetrics()->getTextWidth(text) * 0.5f;
            startY = y + font->getMetrics()->getHeight(text) * 0.5f;
        }
    }
    glRasterPos2f(startX, startY);
    if (textHandler != nullptr) {
        renderWithBackEnd(text, x, y, fontSize);
    } else {
        renderLegacy(text, x, y, fontSize);
    }
}

// Lines after a break start at the given point, not at the centred start, and
// tabs drop to the given y less one font size per line above.
void TextRenderer2DGl::renderWithBackEnd(const std::string &text, float x, float y, int fontSize) {
    Text *textHandler = font->getTextHandler();
    // Refers either to text itself or to the member buffer reversed, so it holds until that buffer
    // is next written.
    const std::string &shown = rightToLeftText(*font, text, reversed);
    if (!hasLayoutBreaks(shown)) {
        textHandler->Render(shown.c_str(), static_cast<int>(shown.size()));
        return;
    }
    float penX = x;
    int lineCount = 0;
    forEachTextPiece(shown, [&](const char *piece, size_t length) {
        if (*piece == '\t') {
            penX = tabStop(penX, fontSize);
            // With a font size of 12 and two line breaks so far, the tab lands at y - 26.
            glRasterPos2f(penX, y - static_cast<float>(fontSize + 1) * static_cast<float>(lineCount));
        } else if (*piece == '\n') {
            ++lineCount;
            const float lineHeight = textHandler->LineHeight(piece, static_cast<int>(length));
            // Measured from the original y with the running line count, not from the previous
            // line: a height of 15 gives y - 15, then y - 30.
            glRasterPos2f(x, y - lineHeight * static_cast<float>(lineCount));
            penX = x;
        } else {
            textHandler->Render(piece, static_cast<int>(length));
        }
    });
}

void TextRenderer2DGl::renderLegacy(const std::string &text, float x, float y, int fontSize) {
    const Font2DGl *fontGl = dynamic_cast<const Font2DGl *>(font);
    // A font of another type, or one whose handle is 0, draws nothing.
    if (fontGl == nullptr || fontGl->getHandle() == 0) return;
    const unsigned int handle = fontGl->getHandle();
    const int listCount = fontGl->getListCount();
    if (Font::fontIsMultibyte) {
        // The whole string is drawn in one batch, so the tab and newline handling below applies to
        // single-byte text.
        callLegacyListsUtf8(handle, listCount, text,
                            Font::fontIsRightToLeft && !Shared::Platform::isAsciiText(text), listIndexes);
        return;
    }
    float penX = x;
    int lineCount = 0;
    for (const char c : text) {
        if (c == '\t') {
            penX = tabStop(penX, fontSize);
            glRasterPos2f(penX, y - static_cast<float>(fontSize + 1) * static_cast<float>(lineCount));
        } else if (c == '\n') {
            ++lineCount;
            const float lineHeight = font->getMetrics()->getHeight(legacyHeightText);
            glRasterPos2f(x, y - legacyLineSpacing * lineHeight * static_cast<float>(lineCount));
            penX = x;
        } else if (static_cast<unsigned char>(c) < listCount) {
            glCallList(handle + static_cast<unsigned char>(c));
        }
    }
}

}}}  // namespace Shared::Graphics::Gl
