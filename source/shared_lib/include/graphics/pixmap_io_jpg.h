#pragma once

#include "graphics/pixmap_io.h"

namespace Shared { namespace Graphics {

// Writes JPEG files (library defaults, quality 75) through libjpeg-turbo: grey
// pixmaps as grey files, colour ones as RGB with any alpha dropped (the
// component count is then that of the file). Reading is the work of JPGReader,
// so the read operations here refuse.
class PixmapIoJpg : public PixmapIo {
public:
    PixmapIoJpg() = default;
    ~PixmapIoJpg() override = default;

    void openRead(const std::string &path) override;
    void read(uint8_t *pixels, int components) override;
    void read(uint8_t *pixels) override;
    // Creates the file; the header is written with the pixels.
    void openWrite(const std::string &path, int width, int height, int components) override;
    void write(const uint8_t *pixels) override;
};

}}  // namespace Shared::Graphics
