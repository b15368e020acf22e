#pragma once

#include <cstdint>
#include <string>

#include "graphics/pixmap2d.h"
#include "util/checksum.h"

namespace Shared { namespace Graphics {

// The six faces of a cube-map texture, in OpenGL's face order. Not to be made
// in a headless server.
class PixmapCube {
public:
    enum Face { fPositiveX, fNegativeX, fPositiveY, fNegativeY, fPositiveZ, fNegativeZ };
    static constexpr int faceCount = 6;

    PixmapCube();
    ~PixmapCube();
    PixmapCube(const PixmapCube &) = delete;
    PixmapCube &operator=(const PixmapCube &) = delete;

    // Sizes every face alike.
    void init(int width, int height, int components);
    // Loads one face from an image file (Pixmap2D::load) and records its path.
    void loadFace(const std::string &path, int face);
    // Frees the pixels of every face.
    void deletePixels();
    // The sum of the faces' byte counts.
    uint64_t getPixelByteCount() const;

    // face must lie in 0 .. 5.
    Pixmap2D *getFace(int face);
    const Pixmap2D *getFace(int face) const;
    const std::string &getFacePath(int face) const;
    Shared::Util::Checksum &getChecksum() { return checksum; }
    const Shared::Util::Checksum &getChecksum() const { return checksum; }

private:
    static int checkedFace(int face);

    Pixmap2D faces[faceCount];
    std::string paths[faceCount];
    Shared::Util::Checksum checksum;
};

}}  // namespace Shared::Graphics
