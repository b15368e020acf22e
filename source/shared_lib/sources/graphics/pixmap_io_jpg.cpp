#include "graphics/pixmap_io_jpg.h"

#include <vector>

#include "graphics/graphics_error.h"
#include "graphics/jpeg_errors.h"
#include "graphics/pixel_conversion.h"

namespace Shared { namespace Graphics {

namespace {

struct JpegImage {
    const uint8_t *pixels;
    int width;
    int height;
    int components;
    int fileComponents;
    uint8_t *row;  // width x fileComponents bytes, for rows that need converting
};

// The library part of the write; false when libjpeg raised an error (the
// message is in errors). Holds no object with a destructor: see jpeg_errors.h.
bool compressJpeg(jpeg_compress_struct &codec, JpegErrorManager &errors, std::FILE *file, const JpegImage &image) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, file);
    codec.image_width = static_cast<JDIMENSION>(image.width);
    codec.image_height = static_cast<JDIMENSION>(image.height);
    codec.input_components = image.fileComponents;
    codec.in_color_space = image.fileComponents == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_start_compress(&codec, TRUE);
    const size_t pixelRowBytes = static_cast<size_t>(image.width) * image.components;
    // The file's first scanline is the top of the picture, the pixmap's last row.
    for (int i = 0; i < image.height; ++i) {
        const uint8_t *source = image.pixels + static_cast<size_t>(image.height - 1 - i) * pixelRowBytes;
        JSAMPROW scanline = const_cast<JSAMPROW>(source);
        if (image.components != image.fileComponents) {
            convertRgbRow(source, image.components, image.row, image.fileComponents, image.width);
            scanline = image.row;
        }
        jpeg_write_scanlines(&codec, &scanline, 1);
    }
    jpeg_finish_compress(&codec);
    return true;
}

}  // namespace

void PixmapIoJpg::openRead(const std::string &) { throwGraphicsError(true, "PixmapIoJpg::openRead not implemented!"); }

void PixmapIoJpg::read(uint8_t *, int) { throwGraphicsError(true, "PixmapIoJpg::read #2 not implemented!"); }

void PixmapIoJpg::read(uint8_t *) { throwGraphicsError(true, "PixmapIoJpg::read not implemented!"); }

void PixmapIoJpg::openWrite(const std::string &newPath, int newWidth, int newHeight, int newComponents) {
    if (newWidth > JPEG_MAX_DIMENSION || newHeight > JPEG_MAX_DIMENSION) {
        throwGraphicsError(true, "Cannot write [%s]: a jpeg image is at most %d x %d", newPath.c_str(),
                           static_cast<int>(JPEG_MAX_DIMENSION), static_cast<int>(JPEG_MAX_DIMENSION));
    }
    setWriteSizes(newPath, newWidth, newHeight, newComponents);
    if (!file.openForWriting(newPath)) {
        throwGraphicsError(true, "Can't open JPG file for writing: %s", newPath.c_str());
    }
}

void PixmapIoJpg::write(const uint8_t *pixels) {
    requireWritable(pixels);
    // Grey with alpha becomes grey, RGBA becomes RGB: the format has no alpha.
    const int fileComponents = components <= 2 ? 1 : 3;
    std::vector<uint8_t> row(static_cast<size_t>(width) * fileComponents);
    const JpegImage image{pixels, width, height, components, fileComponents, row.data()};
    jpeg_compress_struct codec{};
    JpegErrorManager errors;
    codec.err = installJpegErrorManager(errors);
    const bool written = compressJpeg(codec, errors, file.handle(), image);
    jpeg_destroy_compress(&codec);
    if (!written) {
        file.discard();
        throwGraphicsError(true, "Could not write JPG file [%s]: %s", path.c_str(), errors.message);
    }
    components = fileComponents;
}

}}  // namespace Shared::Graphics
