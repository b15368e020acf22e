#pragma once

#include "graphics/pixmap_io.h"

namespace Shared { namespace Graphics {

// TGA files (layout in tga_codec.h): raw or run-length encoded grey, 24-bit
// and 32-bit images are read; raw ones are written. Reading failures come
// wrapped as "Error in [pixmap_io_tga.cpp] on line: N msg: ...".
class PixmapIoTga : public PixmapIo {
public:
    PixmapIoTga() = default;
    ~PixmapIoTga() override = default;

    void openRead(const std::string &path) override;
    void read(uint8_t *pixels, int components) override;
    // The file's own component count.
    void read(uint8_t *pixels) override;
    void openWrite(const std::string &path, int width, int height, int components) override;
    void write(const uint8_t *pixels) override;

private:
    void openReadUnwrapped(const std::string &path);
    void readUnwrapped(uint8_t *pixels, int components);

    uint8_t headerBytes[18] = {};
};

}}  // namespace Shared::Graphics
