#pragma once

#include "graphics/gl/texture_gl.h"
#include "graphics/texture2d.h"

namespace Shared { namespace Graphics { namespace Gl {

// A 2D texture as an OpenGL texture (GL_TEXTURE_2D); also the render target of
// shadow maps and map previews (setupFrameBuffer).
class Texture2DGl : public Texture2D, public TextureGl {
public:
    Texture2DGl() = default;
    ~Texture2DGl() override;

    void init(Texture::FilterType filter = Texture::bilinear, int maxAnisotropy = 1) override;
    void end(bool deletePixelBuffer = true) override;

    int getTextureWidth() const override { return Texture2D::getTextureWidth(); }
    int getTextureHeight() const override { return Texture2D::getTextureHeight(); }
};

}}}  // namespace Shared::Graphics::Gl
