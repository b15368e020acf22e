#pragma once

#include <cstdint>
#include <string>

#include "graphics/pixmap_cube.h"
#include "graphics/texture.h"

namespace Shared { namespace Graphics {

// A cube-map texture of six faces; its users fill the faces.
class TextureCube : public Texture {
public:
    TextureCube() = default;

    std::string getPath() const override;
    void deletePixels() override;
    uint64_t getPixelByteCount() const override;
    uint32_t getCRC() const override;
    virtual int getTextureWidth() const;
    virtual int getTextureHeight() const;

    PixmapCube *getPixmap() { return &pixmap; }
    const PixmapCube *getPixmap() const { return &pixmap; }

protected:
    PixmapCube pixmap;
};

}}  // namespace Shared::Graphics
