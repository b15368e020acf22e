/*
 * Draws a string as 3D text in the current GL matrix, through the font's text handler or, without
 * one, through its display lists. begin and end bracket the work by saving and restoring the
 * transform attributes, while render replaces the matrix for the length of one call. render stores
 * its start point in penStartX and penStartY, from which the handler path places tabs and new
 * lines. After drawing a piece of text, that path also drains the GL error queue.
 */
#include "graphics/gl/text_renderer3d_gl.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>

#include "graphics/font3d.h"
#include "graphics/font_text.h"
#include "graphics/gl/font3d_gl.h"
#include "graphics/gl/text_renderer_gl.h"
#include "platform/sdl/text_encoding.h"
#include "platform/sdl/trace.h"
#include "util/system_flags.h"

using Shared::Platform::traceFileName;
using Shared::Util::SystemFlags;

namespace Shared { namespace Graphics { namespace Gl {

namespace {

// Lines of 3D text are as high as this text.
const char *const lineHeightText = "W";

}  // namespace

// A second begin without an end swaps the font but pushes nothing more, so one end still balances
// the attribute stack.
void TextRenderer3DGl::begin(Font3D *newFont) {
    font = newFont;
    // Only a begun renderer pops in end, so an unpaired end cannot underflow
    // the attribute stack.
    if (!rendering) glPushAttrib(GL_TRANSFORM_BIT);
    rendering = true;
}

void TextRenderer3DGl::end() {
    if (rendering) glPopAttrib();
    rendering = false;
}

void TextRenderer3DGl::render(const std::string &text, float x, float y, bool centered, const Vec3f *color) {
    if (text.empty() || font == nullptr) return;
    // Done before measuring, so that centring and drawing work on the same string.
    const std::string &shown = rightToLeftText(*font, text, reversed);
    TextColorScope colorScope(color);
    glPushMatrix();
    // x and y thus count from the origin of the projection, whatever transform the caller had
    // loaded; glPopMatrix brings that transform back.
    glLoadIdentity();
    Text *textHandler = font->getTextHandler();
    float posX = x;
    float posY = y;
    if (textHandler != nullptr) {
        if (centered) {
            posX = x - textHandler->Advance(shown.c_str(), static_cast<int>(shown.size())) * 0.5f;
            // LineHeight is in unscaled font units, hence the scale factor: a height of 40 at
            // scale 0.5 moves the text down by 10.
            posY = y - textHandler->LineHeight(shown.c_str(), static_cast<int>(shown.size())) * Font::scaleFontValue *
                           0.5f;
        }
    } else if (centered) {
        posX = x - font->getMetrics()->getTextWidth(shown) * 0.5f;
        posY = y - font->getMetrics()->getHeight(shown) * 0.5f;
    } else {
        // Legacy outlines start one unit left of and below the point.
        posX = x - 1.0f;
        posY = y - 1.0f;
    }
    glTranslatef(posX, posY, 0.0f);
    if (textHandler != nullptr) {
        // Both must be set before renderWithBackEnd, which reads them as the start of the first
        // line.
        penStartX = posX;
        penStartY = posY;
        renderWithBackEnd(shown, font->getSize());
    } else {
        renderLegacy(shown);
    }
    glPopMatrix();
}

void TextRenderer3DGl::renderWithBackEnd(const std::string &text, int fontSize) {
    Text *textHandler = font->getTextHandler();
    const float scale = Font::scaleFontValue;
    // Applied after the translation in render, so it shrinks or enlarges the glyphs but leaves
    // their start point where it was. Depth keeps its size.
    glScalef(scale, scale, 1.0f);
    if (!hasLayoutBreaks(text)) {
        textHandler->Render(text.c_str(), static_cast<int>(text.size()));
        specialFTGLErrorCheckWorkaround(text.c_str(), text.size());
        return;
    }
    const float lineStartX = penStartX;
    float penX = penStartX;
    float penY = penStartY;
    // Marks that a tab or newline has changed the pen since text was last drawn. Several breaks in
    // a row just add up in penX and penY, and the next text piece is then placed once.
    bool move = false;
    forEachTextPiece(text, [&](const char *piece, size_t length) {
        if (*piece == '\t') {
            penX = tabStop(penX, fontSize);
            move = true;
        } else if (*piece == '\n') {
            penX = lineStartX;
            // Lowers the pen from its current height, so breaks accumulate: from penY = 100 with a
            // line height of 20, two newlines give 60.
            penY -= textHandler->LineHeight(lineHeightText);
            move = true;
        } else {
            if (move) {
                glPushMatrix();
                // penX and penY are absolute positions, so the piece starts from a fresh matrix
                // instead of adding to the translation made in render. Loading the identity also
                // drops the scale, which is why it is applied again.
                glLoadIdentity();
                glTranslatef(penX, penY, 0.0f);
                glScalef(scale, scale, 1.0f);
                textHandler->Render(piece, static_cast<int>(length));
                glPopMatrix();
                move = false;
            } else {
                textHandler->Render(piece, static_cast<int>(length));
            }
            specialFTGLErrorCheckWorkaround(piece, length);
        }
    });
}

void TextRenderer3DGl::renderLegacy(const std::string &text) {
    const Font3DGl *fontGl = dynamic_cast<const Font3DGl *>(font);
    // The cast yields null for a font that is not a Font3DGl; such a font, like one without lists,
    // is left undrawn.
    if (fontGl == nullptr || fontGl->getHandle() == 0) return;
    const unsigned int handle = fontGl->getHandle();
    const int listCount = fontGl->getListCount();
    if (Font::fontIsMultibyte) {
        callLegacyListsUtf8(handle, listCount, text, Font::fontIsRightToLeft && !Shared::Platform::isAsciiText(text),
                            listIndexes);
        return;
    }
    for (const char c : text) {
        // Compared as unsigned, so byte 200 asks for list 200 and is skipped when the font has,
        // say, 128 lists.
        if (static_cast<unsigned char>(c) < listCount) glCallList(handle + static_cast<unsigned char>(c));
    }
}

// Texture fonts can leave OpenGL errors behind on some drivers; they are shown
// and cleared here so that they do not surface in unrelated checks later.
void TextRenderer3DGl::specialFTGLErrorCheckWorkaround(const char *text, size_t length) {
    // GL can hold more than one error flag and each glGetError call clears one, hence the loop
    // until none is left.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        // The piece is given by pointer and length and may sit inside a longer string, so it is
        // copied to get the terminator that %s needs.
        const std::string shown(text, length);
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("\n\nIn [%s::%s Line: %d] error = %d for text [%s]\n\n", traceFileName(__FILE__),
                        "Shared::Graphics::Gl::TextRenderer3DGl::specialFTGLErrorCheckWorkaround", __LINE__,
                        static_cast<int>(error), shown.c_str());
        }
        const char *errorText = reinterpret_cast<const char *>(gluErrorString(error));
        if (currentFTGLErrorCount > 0) {
            std::printf("\n**FTGL Error = %d [%s] for text [%s] currentFTGLErrorCount = %d\n\n",
                        static_cast<int>(error), errorText, shown.c_str(), currentFTGLErrorCount);
        } else {
            std::printf("\n**FTGL #2 Error = %d [%s] for text [%s] currentFTGLErrorCount = %d\n\n",
                        static_cast<int>(error), errorText, shown.c_str(), currentFTGLErrorCount);
        }
        std::fflush(stdout);
        // Runs on across calls; it selects the message form above and is printed with it.
        ++currentFTGLErrorCount;
    }
}

}}}  // namespace Shared::Graphics::Gl
