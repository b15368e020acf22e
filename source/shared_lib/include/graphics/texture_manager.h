#pragma once

#include <string>
#include <vector>

#include "graphics/texture.h"

namespace Shared { namespace Graphics {

class Texture2D;
class Texture3D;

// Owns the textures of one resource scope (global, menu or game). Textures are
// made through the current graphics factory, initialised in one pass once an
// OpenGL context exists, and ended and deleted in one pass when the scope
// closes. Callers hold plain pointers that stay valid until then. Not to be
// made in a headless server.
class TextureManager {
public:
    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager &) = delete;
    TextureManager &operator=(const TextureManager &) = delete;

    // A new texture of the factory's kind, owned here and not yet initialised.
    // Raises talvor_runtime_error when no graphics factory is set.
    Texture2D *newTexture2D();
    Texture3D *newTexture3D();

    // Used by later init and initTexture calls.
    void setFilter(Texture::FilterType filter) { textureFilter = filter; }
    void setMaxAnisotropy(int value) { maxAnisotropy = value; }

    // Initialises every texture in order; a texture that is already initialised
    // is left alone unless forceInit, which releases its GPU texture (the
    // context outlives a video-mode change) and builds a new one from its kept
    // pixels.
    // A null entry raises std::runtime_error before the ones after it.
    void init(bool forceInit = false);
    // Null does nothing.
    void initTexture(Texture *texture);
    // The first texture whose getPath is exactly path, else null.
    Texture *getTexture(const std::string &path) const;
    // Ends and deletes the texture. One that is not in the list raises
    // std::runtime_error when mustExistInList (and is left alone), else it is
    // ended and deleted all the same. Null does nothing.
    void endTexture(Texture *texture, bool mustExistInList = false);
    // Ends and deletes every texture.
    void end();

    const std::vector<Texture *> &getTextures() const { return textures; }

private:
    template <typename Kind>
    Kind *adopt(Kind *texture);

    std::vector<Texture *> textures;
    int textureFilter = Texture::bilinear;
    int maxAnisotropy = 1;
};

}}  // namespace Shared::Graphics
