/*
 * Groups one Pixmap2D and one source path per cube face, and forwards sizing, loading and freeing
 * to the faces.
 */
#include "graphics/pixmap_cube.h"

#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics {

PixmapCube::PixmapCube() { refuseInHeadlessMode(); }

PixmapCube::~PixmapCube() = default;

// Returns the index so that the check can sit inside the subscript.
int PixmapCube::checkedFace(int face) {
    if (face < 0 || face >= faceCount) {
        throwGraphicsError(true, "Invalid cube face %d", face);
    }
    return face;
}

void PixmapCube::init(int width, int height, int components) {
    for (Pixmap2D &face : faces) {
        face.init(width, height, components);
    }
}

void PixmapCube::loadFace(const std::string &path, int face) {
    faces[checkedFace(face)].load(path);
    // Reached only after checkedFace accepted the index, so it needs no second check; if load
    // throws, the old path stays.
    paths[face] = path;
}

void PixmapCube::deletePixels() {
    for (Pixmap2D &face : faces) {
        face.deletePixels();
    }
}

uint64_t PixmapCube::getPixelByteCount() const {
    uint64_t bytes = 0;
    for (const Pixmap2D &face : faces) {
        // Summed face by face, as loadFace can give the faces different sizes.
        bytes += face.getPixelByteCount();
    }
    return bytes;
}

Pixmap2D *PixmapCube::getFace(int face) { return &faces[checkedFace(face)]; }

const Pixmap2D *PixmapCube::getFace(int face) const { return &faces[checkedFace(face)]; }

const std::string &PixmapCube::getFacePath(int face) const { return paths[checkedFace(face)]; }

}}  // namespace Shared::Graphics
