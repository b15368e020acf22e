#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "util/checksum.h"

namespace Shared { namespace Graphics {

// A row of pixels for 1D textures. Not to be made in a headless server.
class Pixmap1D {
public:
    // Unsized: width and components -1, no pixels.
    Pixmap1D();
    ~Pixmap1D();
    Pixmap1D(const Pixmap1D &) = delete;
    Pixmap1D &operator=(const Pixmap1D &) = delete;

    // Sizes and allocates the (uncleared) row; the rules of Pixmap2D::init apply.
    void init(int width, int components);
    void deletePixels();
    // width x components; 0 while unsized.
    uint64_t getPixelByteCount() const;

    int getW() const { return width; }
    int getComponents() const { return components; }
    uint8_t *getPixels() { return pixels.get(); }
    const uint8_t *getPixels() const { return pixels.get(); }
    const std::string &getPath() const { return path; }
    void setPath(const std::string &newPath) { path = newPath; }
    Shared::Util::Checksum &getChecksum() { return checksum; }
    const Shared::Util::Checksum &getChecksum() const { return checksum; }

private:
    int width;
    int components;
    std::unique_ptr<uint8_t[]> pixels;
    std::string path;
    Shared::Util::Checksum checksum;
};

}}  // namespace Shared::Graphics
