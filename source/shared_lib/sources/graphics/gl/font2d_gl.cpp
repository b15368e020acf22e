/*
 * Fills display lists with bitmap glyphs when there is no text handler or legacy fonts are forced;
 * otherwise init() only sets its flag, which makes repeated init() and end() calls do nothing.
 */
#include "graphics/gl/font2d_gl.h"

#include "platform/win32/bitmap_font_gl.h"

namespace Shared { namespace Graphics { namespace Gl {

void Font2DGl::init() {
    if (inited) return;
    if (textHandler == nullptr || forceLegacyFonts) {
        reserveLists(charCount);
        if (handle != 0) {
            Shared::Platform::createGlFontBitmaps(handle, type, size, width, listCount, metrics);
        }
    }
    inited = true;
}

void Font2DGl::end() {
    if (!inited) return;
    releaseLists();
    inited = false;
}

Font2DGl::~Font2DGl() { releaseLists(); }

}}}  // namespace Shared::Graphics::Gl
