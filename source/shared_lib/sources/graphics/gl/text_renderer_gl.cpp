/*
 * Shared helpers for the 2D and 3D text renderers: a scoped text colour, the test for tabs and
 * newlines, right-to-left reversal and the drawing of UTF-8 text through display lists. Reversal
 * happens in one of two places: rightToLeftText handles fonts with a text handler, and
 * callLegacyListsUtf8 reverses list indexes for the others.
 */
#include "graphics/gl/text_renderer_gl.h"

#include <GL/glew.h>

#include <algorithm>

#include "graphics/font.h"
#include "graphics/font_text_utf8.h"
#include "platform/sdl/text_encoding.h"

namespace Shared { namespace Graphics { namespace Gl {

TextColorScope::TextColorScope(const Vec3f *color) : pushed(color != nullptr) {
    if (!pushed) return;
    // GL_CURRENT_BIT covers the raster position as well as the colour, so the destructor's pop
    // restores both.
    glPushAttrib(GL_CURRENT_BIT);
    glColor3f(color->x, color->y, color->z);
}

TextColorScope::~TextColorScope() {
    if (pushed) glPopAttrib();
}

bool hasLayoutBreaks(const std::string &text) { return text.find_first_of("\n\t") != std::string::npos; }

bool needsRightToLeftReversal(const Font &font, const std::string &text) {
    return Font::fontIsMultibyte && Font::fontIsRightToLeft && font.getTextHandler() != nullptr &&
           !Shared::Platform::isAsciiText(text);
}

const std::string &rightToLeftText(const Font &font, const std::string &text, std::string &buffer) {
    // Text that needs no reversal is returned by reference without a copy; the result lives as
    // long as text or buffer, whichever it names.
    if (!needsRightToLeftReversal(font, text)) return text;
    buffer.assign(text);
    Shared::Platform::reverseUtf8Text(buffer);
    return buffer;
}

void callLegacyListsUtf8(unsigned int listBase, int listCount, const std::string &text, bool rightToLeft,
                         std::vector<unsigned short> &indexes) {
    indexes.clear();
    for (size_t position = 0; position < text.size();) {
        uint32_t codePoint = 0;
        position = nextUtf8CodePoint(text.data(), text.size(), position, codePoint);
        // A code without a list of its own would call some other font's list.
        const uint32_t lists = static_cast<uint32_t>(std::max(listCount, 0));
        // With 256 lists, code point 0x4E2D becomes '?' (63). With 32 lists even 63 is out of
        // range, so the next line drops the character. The 0xFFFF limit comes from the unsigned
        // short indexes.
        if (codePoint >= lists || codePoint > 0xFFFF) codePoint = '?';
        if (codePoint >= lists) continue;
        indexes.push_back(static_cast<unsigned short>(codePoint));
    }
    if (indexes.empty()) return;
    if (rightToLeft) std::reverse(indexes.begin(), indexes.end());
    glListBase(listBase);
    glCallLists(static_cast<GLsizei>(indexes.size()), GL_UNSIGNED_SHORT, indexes.data());
    // The list base is global GL state; left set, it would shift later glCallLists calls.
    glListBase(0);
}

}}}  // namespace Shared::Graphics::Gl
