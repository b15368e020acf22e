#pragma once

#include <cstdint>
#include <string>

#include "graphics/pixmap3d.h"
#include "graphics/texture.h"

namespace Shared { namespace Graphics {

// A texture of stacked slices (a tileset's water); its users fill the pixmap
// slice by slice.
class Texture3D : public Texture {
public:
    Texture3D() = default;

    std::string getPath() const override;
    void deletePixels() override;
    uint64_t getPixelByteCount() const override;
    uint32_t getCRC() const override;
    virtual int getTextureWidth() const;
    virtual int getTextureHeight() const;

    Pixmap3D *getPixmap() { return &pixmap; }
    const Pixmap3D *getPixmap() const { return &pixmap; }

protected:
    Pixmap3D pixmap;
};

}}  // namespace Shared::Graphics
