/*
 * Writes 8-bit pixmaps as PNG files through libpng; the three reading entry points only raise an
 * error. openWrite records the sizes and opens the file, and write then encodes the whole picture
 * in one go, so openWrite has to come first. libpng reports an error by jumping out of its own
 * calls, which is why those calls sit in a helper that returns false, and write cleans up and
 * throws afterwards.
 */
#include "graphics/pixmap_io_png.h"

#include <vector>

#include "graphics/graphics_error.h"
#include "graphics/png_errors.h"

namespace Shared { namespace Graphics {

namespace {

int colourTypeFor(int components) {
    switch (components) {
    case 1:
        return PNG_COLOR_TYPE_GRAY;
    case 2:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3:
        return PNG_COLOR_TYPE_RGB;
    default:
        return PNG_COLOR_TYPE_RGBA;
    }
}

// The library part of the write; false when libpng raised an error (the
// message is in the error record). Holds no object with a destructor: see
// png_errors.h.
bool writePngImage(png_structp png, png_infop info, std::FILE *file, int width, int height, int components,
                   png_bytepp rows) {
    // setjmp returns 0 when called directly and nonzero when recordPngError jumps back here, so
    // this one test catches an error from each libpng call below.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourTypeFor(components), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

void PixmapIoPng::openRead(const std::string &) { throwGraphicsError(true, "PixmapIoPng::openRead not implemented!"); }

void PixmapIoPng::read(uint8_t *, int) { throwGraphicsError(true, "PixmapIoPng::read #2 not implemented!"); }

void PixmapIoPng::read(uint8_t *) { throwGraphicsError(true, "PixmapIoPng::read not implemented!"); }

void PixmapIoPng::openWrite(const std::string &newPath, int newWidth, int newHeight, int newComponents) {
    setWriteSizes(newPath, newWidth, newHeight, newComponents);
    if (!file.openForWriting(newPath)) {
        throwGraphicsError(true, "Can't open PNG file for writing: %s", newPath.c_str());
    }
}

void PixmapIoPng::write(const uint8_t *pixels) {
    requireWritable(pixels);
    // The file's first row is the top of the picture, the pixmap's last row.
    const size_t rowBytes = static_cast<size_t>(width) * components;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i) {
        // Only pointers are reversed, no pixel is copied: with a height of 3, rows[0] points at
        // pixmap row 2 and rows[2] at row 0. The cast is needed because libpng's row type is not
        // const.
        rows[i] = const_cast<png_bytep>(pixels + static_cast<size_t>(height - 1 - i) * rowBytes);
    }
    PngErrorRecord errors{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, recordPngError, reportPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool created = info != nullptr;
    const bool written = created && writePngImage(png, info, file.handle(), width, height, components, rows.data());
    // Runs after success and failure alike and before the throw, which would otherwise leak both
    // structures. libpng accepts null pointers here, so a failed creation needs no branch of its
    // own.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        file.discard();
        throwGraphicsError(true, "Could not write PNG file [%s]: %s", path.c_str(),
                           created ? errors.message : "libpng could not be set up");
    }
}

}}  // namespace Shared::Graphics
