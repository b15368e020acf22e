/*
 * Makes textures through the current graphics factory, keeps them in one list, and ends and
 * deletes them. A texture made here belongs to the manager until endTexture or end releases it, so
 * callers must not delete it themselves. init passes the filter and anisotropy settings to the
 * whole list, initTexture to one texture, listed or not.
 */
#include "graphics/texture_manager.h"

#include <algorithm>
#include <stdexcept>

#include "graphics/graphics_error.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "graphics/texture2d.h"
#include "graphics/texture3d.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

namespace {

GraphicsFactory &currentFactory() {
    GraphicsFactory *factory = GraphicsInterface::getInstance().getFactory();
    if (factory == nullptr) {
        throw Shared::Platform::talvor_runtime_error("No graphics factory is set: textures cannot be made");
    }
    return *factory;
}

// The texture has to be ended while the object still exists. The forced rebuild in init passes
// false instead, as it needs the pixels again.
void endAndDelete(Texture *texture) {
    texture->end(true);
    delete texture;
}

}  // namespace

TextureManager::TextureManager() { refuseInHeadlessMode(); }

TextureManager::~TextureManager() { end(); }

template <typename Kind>
Kind *TextureManager::adopt(Kind *texture) {
    textures.push_back(texture);
    return texture;
}

Texture2D *TextureManager::newTexture2D() { return adopt(currentFactory().newTexture2D()); }

Texture3D *TextureManager::newTexture3D() { return adopt(currentFactory().newTexture3D()); }

void TextureManager::init(bool forceInit) {
    for (Texture *texture : textures) {
        if (texture == nullptr) {
            throw std::runtime_error("texture == NULL during init");
        }
        if (forceInit) {
            // The context outlives a video-mode change, so the old name is
            // still its own: released here, or every forced rebuild would leak
            // the texture's video memory. The pixels stay for the rebuild.
            texture->end(false);
        }
        texture->init(static_cast<Texture::FilterType>(textureFilter), maxAnisotropy);
    }
}

void TextureManager::initTexture(Texture *texture) {
    if (texture != nullptr) {
        texture->init(static_cast<Texture::FilterType>(textureFilter), maxAnisotropy);
    }
}

// Searches in order of creation, so of two textures with the same path the older one is returned.
// The result still belongs to the manager.
Texture *TextureManager::getTexture(const std::string &path) const {
    for (Texture *texture : textures) {
        if (texture != nullptr && texture->getPath() == path) {
            return texture;
        }
    }
    return nullptr;
}

void TextureManager::endTexture(Texture *texture, bool mustExistInList) {
    if (texture == nullptr) {
        return;
    }
    const auto found = std::find(textures.begin(), textures.end(), texture);
    if (found != textures.end()) {
        // Taken off the list before it is deleted, or end would delete it a second time.
        textures.erase(found);
    } else if (mustExistInList) {
        // Thrown before the texture is touched. Without mustExistInList, a texture that is not in
        // the list is ended and deleted all the same.
        throw std::runtime_error("found == false in endTexture");
    }
    endAndDelete(texture);
}

void TextureManager::end() {
    for (Texture *texture : textures) {
        if (texture != nullptr) {
            endAndDelete(texture);
        }
    }
    textures.clear();
}

}}  // namespace Shared::Graphics
