#pragma once

#include "graphics/gl/texture_gl.h"
#include "graphics/texture1d.h"

namespace Shared { namespace Graphics { namespace Gl {

// A 1D texture as an OpenGL texture (GL_TEXTURE_1D). Mipmaps come from GLU.
class Texture1DGl : public Texture1D, public TextureGl {
public:
    Texture1DGl() = default;
    ~Texture1DGl() override;

    void init(Texture::FilterType filter = Texture::bilinear, int maxAnisotropy = 1) override;
    void end(bool deletePixelBuffer = true) override;

    int getTextureWidth() const override { return Texture1D::getTextureWidth(); }
    int getTextureHeight() const override { return Texture1D::getTextureHeight(); }
};

}}}  // namespace Shared::Graphics::Gl
