/*
 * Joins the cube texture interface and the OpenGL handle half in one object, usable through either
 * base.
 */
#pragma once

#include "graphics/gl/texture_gl.h"
#include "graphics/texture_cube.h"

namespace Shared { namespace Graphics { namespace Gl {

// Six faces as an OpenGL cube map; init ignores maxAnisotropy.
class TextureCubeGl : public TextureCube, public TextureGl {
public:
    TextureCubeGl() = default;
    ~TextureCubeGl() override;

    void init(Texture::FilterType filter = Texture::bilinear, int maxAnisotropy = 1) override;
    void end(bool deletePixelBuffer = true) override;

    // Implements TextureGl's pure virtual with the TextureCube half's answer; without the
    // qualifier the call would recurse into this override.
    int getTextureWidth() const override { return TextureCube::getTextureWidth(); }
    int getTextureHeight() const override { return TextureCube::getTextureHeight(); }
};

}}}  // namespace Shared::Graphics::Gl
