#pragma once

#include <cstdint>
#include <string>

#include "graphics/pixmap1d.h"
#include "graphics/texture.h"

namespace Shared { namespace Graphics {

// A texture of one row of pixels; its users fill the pixmap.
class Texture1D : public Texture {
public:
    Texture1D() = default;

    std::string getPath() const override;
    void deletePixels() override;
    uint64_t getPixelByteCount() const override;
    uint32_t getCRC() const override;
    virtual int getTextureWidth() const;
    virtual int getTextureHeight() const;

    Pixmap1D *getPixmap() { return &pixmap; }
    const Pixmap1D *getPixmap() const { return &pixmap; }

protected:
    Pixmap1D pixmap;
};

}}  // namespace Shared::Graphics
