#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "util/checksum.h"

namespace Shared { namespace Graphics {

// A stack of equally sized 2D slices (the water textures of a tileset), each
// loaded from its own file. Slice s starts at byte s x width x height x
// components. The first slice loaded sizes the pixmap; every later one must
// have its width and height. Not to be made in a headless server.
class Pixmap3D {
public:
    // Unsized: every size -1, current slice 0, no pixels.
    Pixmap3D();
    ~Pixmap3D();
    Pixmap3D(const Pixmap3D &) = delete;
    Pixmap3D &operator=(const Pixmap3D &) = delete;

    // Waits for loadSlice: width and height -1, no pixels.
    void init(int depth, int components);
    // Sizes and allocates the (uncleared) buffer; the rules of Pixmap2D::init apply.
    void init(int width, int height, int depth, int components);
    void deletePixels();
    // width x height x depth x components; 0 while unsized.
    uint64_t getPixelByteCount() const;

    // Loads one png, tga or bmp file (chosen by extension, any case) into slice
    // number slice, which must lie in 0 .. depth - 1.
    void loadSlice(const std::string &path, int slice);

    // For the slice readers: sizes the pixmap from the first slice (taking the
    // file's component count when none is set), checks that a file of this size
    // fits the current slice, and returns the slice's first byte.
    uint8_t *prepareSlice(int sliceWidth, int sliceHeight, int fileComponents, const std::string &filePath);

    int getW() const { return width; }
    int getH() const { return height; }
    int getD() const { return depth; }
    int getComponents() const { return components; }
    int getSlice() const { return slice; }
    uint8_t *getPixels() { return pixels.get(); }
    const uint8_t *getPixels() const { return pixels.get(); }
    const std::string &getPath() const { return path; }
    Shared::Util::Checksum &getChecksum() { return checksum; }
    const Shared::Util::Checksum &getChecksum() const { return checksum; }

private:
    void loadBmpSlice(const std::string &filePath);

    int height;
    int width;
    int depth;
    int components;
    int slice;
    std::unique_ptr<uint8_t[]> pixels;
    std::string path;
    Shared::Util::Checksum checksum;
};

}}  // namespace Shared::Graphics
