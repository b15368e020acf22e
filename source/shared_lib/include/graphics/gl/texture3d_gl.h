#pragma once

#include "graphics/gl/texture_gl.h"
#include "graphics/texture3d.h"

namespace Shared { namespace Graphics { namespace Gl {

// A stack of slices as an OpenGL 3D texture: linear filtering, no mipmaps,
// no anisotropy; both init arguments are ignored.
class Texture3DGl : public Texture3D, public TextureGl {
public:
    Texture3DGl() = default;
    ~Texture3DGl() override;

    void init(Texture::FilterType filter = Texture::bilinear, int maxAnisotropy = 1) override;
    void end(bool deletePixelBuffer = true) override;

    int getTextureWidth() const override { return Texture3D::getTextureWidth(); }
    int getTextureHeight() const override { return Texture3D::getTextureHeight(); }
};

}}}  // namespace Shared::Graphics::Gl
