/*
 * Common ground of the image file readers and writers: it keeps the file, path and image size, and
 * checks them before writing.
 */
#include "graphics/pixmap_io.h"

#include "graphics/graphics_error.h"
#include "graphics/pixmap_size.h"

namespace Shared { namespace Graphics {

PixmapIo::PixmapIo() : width(0), height(0), components(0) {}

PixmapIo::~PixmapIo() = default;

void PixmapIo::close() { file.close(); }

void PixmapIo::setWriteSizes(const std::string &newPath, int newWidth, int newHeight, int newComponents) {
    // The fields are assigned only after this test, so a refused size leaves the earlier ones
    // untouched.
    if (checkedPixmapBytes(newWidth, newHeight, 1, newComponents) == 0 || newComponents > 4) {
        throwGraphicsError(true, "Cannot write [%s]: invalid image size, w = %d, h = %d, components = %d",
                           newPath.c_str(), newWidth, newHeight, newComponents);
    }
    path = newPath;
    width = newWidth;
    height = newHeight;
    components = newComponents;
}

void PixmapIo::requireWritable(const uint8_t *pixels) {
    if (pixels == nullptr || !file.isOpen()) {
        // The discard has to precede the throw, since nothing after it runs.
        file.discard();
        throwGraphicsError(true, "Cannot write [%s]: %s", path.c_str(),
                           pixels == nullptr ? "no pixels" : "the file is not open");
    }
}

}}  // namespace Shared::Graphics
