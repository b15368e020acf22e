/*
 * Holds a single row of 8-bit pixels that init sizes and allocates, and that deletePixels frees
 * while the dimensions stay.
 */
#include "graphics/pixmap1d.h"

#include "graphics/graphics_error.h"
#include "graphics/pixmap_size.h"

namespace Shared { namespace Graphics {

Pixmap1D::Pixmap1D() : width(-1), components(-1) { refuseInHeadlessMode(); }

Pixmap1D::~Pixmap1D() = default;

void Pixmap1D::init(int newWidth, int newComponents) {
    width = newWidth;
    components = newComponents;
    // The old buffer goes before the check, so after a refused size the pixmap has no pixels.
    pixels.reset();
    const uint64_t bytes = checkedPixmapBytes(width, 1, 1, components);
    if (bytes == 0) {
        throwGraphicsError(true, "Invalid pixmap dimensions for [%s], w = %d, components = %d\n", path.c_str(), width,
                           components);
    }
    pixels.reset(new uint8_t[bytes]);
}

void Pixmap1D::deletePixels() { pixels.reset(); }

// Computed from the dimensions: it stays the same after deletePixels, and the initial -1 gives 0.
uint64_t Pixmap1D::getPixelByteCount() const {
    return width <= 0 || components <= 0 ? 0 : static_cast<uint64_t>(width) * static_cast<uint64_t>(components);
}

}}  // namespace Shared::Graphics
