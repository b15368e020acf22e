#pragma once

#include <cstdint>
#include <string>

#include "graphics/image_file.h"

namespace Shared { namespace Graphics {

// Moves pixels between a pixmap's buffer (rows bottom first, components bytes
// per pixel) and one image file. Writers take 1 to 4 components; close()
// finishes a written file and raises when it did not reach the disk whole.
class PixmapIo {
public:
    PixmapIo();
    virtual ~PixmapIo();
    PixmapIo(const PixmapIo &) = delete;
    PixmapIo &operator=(const PixmapIo &) = delete;

    // Opens a file and takes width, height and components from its header.
    virtual void openRead(const std::string &path) = 0;
    // Reads every pixel into a buffer of width x height x components bytes,
    // converted to that count.
    virtual void read(uint8_t *pixels, int components) = 0;
    // The same with the format's default count.
    virtual void read(uint8_t *pixels) = 0;
    // Creates the file and, where the format allows, writes its header.
    virtual void openWrite(const std::string &path, int width, int height, int components) = 0;
    // Writes every pixel from a buffer of width x height x components bytes.
    virtual void write(const uint8_t *pixels) = 0;
    void close();

    int getW() const { return width; }
    int getH() const { return height; }
    int getComponents() const { return components; }

protected:
    // Stores the sizes of a file to be written, refusing what no writer can
    // store (sizes of 0 or less, more than maxPixmapBytes, other than 1 to 4
    // components).
    void setWriteSizes(const std::string &path, int width, int height, int components);
    // Refuses a missing buffer (removing the created file) or a file that is
    // not open for writing.
    void requireWritable(const uint8_t *pixels);

    int width;
    int height;
    int components;
    std::string path;
    ImageFile file;
};

}}  // namespace Shared::Graphics
