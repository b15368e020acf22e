/*
 * Fills display lists with outline glyphs of a given depth, under the same condition as the 2D
 * font: no text handler, or legacy fonts forced. The flag turns repeated init() and end() calls
 * into no-ops.
 */
#include "graphics/gl/font3d_gl.h"

#include "platform/win32/bitmap_font_gl.h"

namespace Shared { namespace Graphics { namespace Gl {

void Font3DGl::init() {
    if (inited) return;
    if (textHandler == nullptr || forceLegacyFonts) {
        reserveLists(charCount);
        if (handle != 0) {
            Shared::Platform::createGlFontOutlines(handle, type, width, depth, listCount, metrics);
        }
    }
    inited = true;
}

void Font3DGl::end() {
    if (!inited) return;
    releaseLists();
    inited = false;
}

Font3DGl::~Font3DGl() { releaseLists(); }

}}}  // namespace Shared::Graphics::Gl
