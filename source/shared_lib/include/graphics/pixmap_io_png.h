#pragma once

#include "graphics/pixmap_io.h"

namespace Shared { namespace Graphics {

// Writes 8-bit PNG files through libpng: grey, grey with alpha, RGB or RGBA as
// the component count says. Reading is the work of PNGReader, so the read
// operations here refuse.
class PixmapIoPng : public PixmapIo {
public:
    PixmapIoPng() = default;
    ~PixmapIoPng() override = default;

    void openRead(const std::string &path) override;
    void read(uint8_t *pixels, int components) override;
    void read(uint8_t *pixels) override;
    // Creates the file; the header is written with the pixels.
    void openWrite(const std::string &path, int width, int height, int components) override;
    void write(const uint8_t *pixels) override;
};

}}  // namespace Shared::Graphics
