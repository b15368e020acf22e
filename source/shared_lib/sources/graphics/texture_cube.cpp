#include "graphics/texture_cube.h"

namespace Shared { namespace Graphics {

// Textures are looked up by this text, so a cube is known by all its faces.
std::string TextureCube::getPath() const {
    std::string joined;
    for (int face = 0; face < PixmapCube::faceCount; ++face) {
        const std::string &facePath = pixmap.getFacePath(face);
        if (facePath.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += ",";
        }
        joined += facePath;
    }
    return joined.empty() ? path : joined;
}

void TextureCube::deletePixels() { pixmap.deletePixels(); }

uint64_t TextureCube::getPixelByteCount() const { return pixmap.getPixelByteCount(); }

uint32_t TextureCube::getCRC() const { return pixmap.getChecksum().getSum(); }

// Six faces have no one size; render targets, which need one, refuse cubes.
int TextureCube::getTextureWidth() const { return -1; }

int TextureCube::getTextureHeight() const { return -1; }

}}  // namespace Shared::Graphics
