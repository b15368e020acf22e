#pragma once

#include <GL/glew.h>

#include "graphics/gl/texture_gl.h"
#include "graphics/texture.h"

namespace Zorvan { namespace Game {

// The OpenGL name of a texture of the OpenGL back end; 0 for none.
inline GLuint glTextureHandle(const Shared::Graphics::Texture *texture) {
    const auto *glTexture = dynamic_cast<const Shared::Graphics::Gl::TextureGl *>(texture);
    return glTexture != nullptr ? glTexture->getHandle() : 0;
}

}}  // namespace Zorvan::Game
