#pragma once

#include <GL/glew.h>

#include "graphics/gl/texture_gl.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture.h"
#include "graphics/texture2d.h"

namespace Zorvan { namespace Game {

// The OpenGL name of a texture of the OpenGL back end; 0 for none.
inline GLuint glTextureHandle(const Shared::Graphics::Texture *texture) {
    const auto *glTexture = dynamic_cast<const Shared::Graphics::Gl::TextureGl *>(texture);
    return glTexture != nullptr ? glTexture->getHandle() : 0;
}

// Binds the fog-of-war texture on the active unit and sends its pixmap,
// which the world's fog blend rewrites every frame.
inline void uploadFogTexture(const Shared::Graphics::Texture2D *fogTexture) {
    glBindTexture(GL_TEXTURE_2D, glTextureHandle(fogTexture));
    const Shared::Graphics::Pixmap2D *pixmap = fogTexture->getPixmap();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixmap->getW(), pixmap->getH(), GL_ALPHA, GL_UNSIGNED_BYTE,
                    pixmap->getPixels());
}

}}  // namespace Zorvan::Game
