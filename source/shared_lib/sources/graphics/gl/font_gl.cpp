/*
 * Reserves and frees a font's block of display lists, keeping handle and listCount both 0 whenever
 * no lists are held.
 */
#include "graphics/gl/font_gl.h"

#include <GL/glew.h>

namespace Shared { namespace Graphics { namespace Gl {

void FontGl::reserveLists(int count) {
    listCount = count > 0 ? count : 0;
    handle = listCount > 0 ? glGenLists(listCount) : 0;
    if (handle == 0) listCount = 0;
}

void FontGl::releaseLists() {
    if (handle != 0) glDeleteLists(handle, listCount);
    handle = 0;
    listCount = 0;
}

}}}  // namespace Shared::Graphics::Gl
