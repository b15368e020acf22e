#pragma once

#include "graphics/pixmap_io.h"

namespace Shared { namespace Graphics {

// Uncompressed 24-bit BMP files (layout in bmp_codec.h). Reading converts to
// 1, 3 or 4 components (grey is the truncated mean); writing stores blue,
// green, red of each pixel (grey pixmaps as three equal bytes, alpha dropped).
class PixmapIoBmp : public PixmapIo {
public:
    PixmapIoBmp() = default;
    ~PixmapIoBmp() override = default;

    void openRead(const std::string &path) override;
    // After openRead: raises talvor_runtime_error unless the size is valid and
    // the file still holds all its pixels, so callers can check before they
    // allocate for them.
    void requirePixelData();
    void read(uint8_t *pixels, int components) override;
    // Three components.
    void read(uint8_t *pixels) override;
    void openWrite(const std::string &path, int width, int height, int components) override;
    void write(const uint8_t *pixels) override;
};

}}  // namespace Shared::Graphics
