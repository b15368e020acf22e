#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/vec.h"
#include "util/checksum.h"

namespace Shared { namespace Graphics {

// An image in memory: rows of width pixels of components bytes each, row 0 the
// bottom of the picture, no gap between rows. Textures upload it, the minimap
// and the terrain atlas paint into it, screenshots are written from it.
// Pixel (x, y), component c is byte components * (x + y * width) + c.
// Not to be made in a headless server (every constructor refuses).
class Pixmap2D {
public:
    // Unsized: height, width and components -1, no pixels.
    Pixmap2D();
    Pixmap2D(int width, int height, int components);
    ~Pixmap2D();
    Pixmap2D(const Pixmap2D &) = delete;
    Pixmap2D &operator=(const Pixmap2D &) = delete;

    // Stores the sizes and allocates a new (uncleared) buffer. Sizes of 0 or
    // less, or more than maxPixmapBytes in all, are refused; the old buffer is
    // gone either way.
    void init(int width, int height, int components);
    // Unsized, with the component count loading is to produce (-1: the file's).
    void initComponents(int components);
    // Frees the pixels; the sizes stay.
    void deletePixels();
    uint64_t getPixelByteCount() const;

    int getW() const { return width; }
    int getH() const { return height; }
    int getComponents() const { return components; }
    uint8_t *getPixels() { return pixels.get(); }
    const uint8_t *getPixels() const { return pixels.get(); }
    const std::string &getPath() const { return path; }
    void setPath(const std::string &newPath) { path = newPath; }
    Shared::Util::Checksum &getChecksum() { return checksum; }
    const Shared::Util::Checksum &getChecksum() const { return checksum; }

    // Pixel access. Only the flat index is bounds-tested, so an x past the width
    // with a small y addresses a pixel of a later row. Floats are stored as
    // trunc(value * 255); callers pass values in 0..1.
    Vec3f getPixel3f(int x, int y) const;
    Vec4f getPixel4f(int x, int y) const;
    // Copies the pixel's components bytes into out, which holds at least that many.
    void getPixel(int x, int y, uint8_t *out) const;
    // Component 0 as byte / 255, cut to six decimals.
    float getComponentf(int x, int y) const;
    void setPixel(int x, int y, const Vec3f &colour);
    void setPixel(int x, int y, const Vec4f &colour);
    void setComponentf(int x, int y, float value);
    // The array must hold exactly the pixel's components values: a shorter or
    // longer array is refused.
    void setPixel(int x, int y, const uint8_t *values, int arraySize);
    void setPixel(int x, int y, const float *values, int arraySize);
    // Sets every pixel to the same values (the float form of setPixel).
    void setPixels(const float *values, int arraySize);

    // Same width and height required; the source's bytes, up to this pixmap's
    // size, and its path are taken. A source with more components than this
    // pixmap is refused.
    void copy(const Pixmap2D &source);
    // Fills this pixmap with the part of source whose lower-left pixel is (x, y).
    // Both pixmaps must have the same component count.
    void copyImagePart(int x, int y, const Pixmap2D &source);
    // The terrain atlas blend of four pixmaps of this size, each weighted by the
    // distance from its corner: (0, 0), (W, 0), (0, H), (W, H).
    void splat(const Pixmap2D &corner00, const Pixmap2D &cornerW0, const Pixmap2D &corner0H,
               const Pixmap2D &cornerWH);
    // Rescales with GLU (a current OpenGL context is needed); glFormat is the
    // pixel format of the component count. A GLU error is printed and leaves the
    // pixmap as it was.
    void scale(int glFormat, int newWidth, int newHeight);

    // Reads an image file through the reader registry; the component count set
    // beforehand decides the layout (-1: the file's own). The path is recorded
    // only when reading succeeds.
    void load(const std::string &path);
    // Writes the file in the format its extension names: bmp, tga, jpg or png
    // (case-insensitive). Every write is checked; a failed save leaves no file.
    void save(const std::string &path) const;
    void saveBmp(const std::string &path) const;
    void saveTga(const std::string &path) const;
    void saveJpg(const std::string &path) const;
    void savePng(const std::string &path) const;

private:
    // The flat index of component c of pixel (x, y), tested against the buffer.
    size_t checkedIndex(int x, int y, int component) const;
    [[noreturn]] void throwBadIndex(int64_t index, int x, int y) const;
    void requirePixels(const char *operation) const;

    int height;
    int width;
    int components;
    std::unique_ptr<uint8_t[]> pixels;
    std::string path;
    Shared::Util::Checksum checksum;
};

// The extension that chooses the format when pixmaps are saved or 3D slices
// loaded: the text after the last '.' anywhere in the path (the whole path
// without one), lower-cased.
std::string pixmapSaveExtension(const std::string &path);
// Raises "Unknown pixmap extension [ext] file [path]", the extension as written.
[[noreturn]] void throwUnknownPixmapExtension(const std::string &path);

}}  // namespace Shared::Graphics
