/*
 * Gives terrain cells their textures, making one for each distinct set of source images.
 * addSurface validates the entry's images, then searches the entries recorded so far, and either
 * copies the coordinate and texture of a match or builds a texture and records it. The size check
 * has to come first, because the new pixmap is allocated with the size it establishes.
 */
#include "world/surface_atlas.h"

#include <cstdio>

#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::Pixmap2D;
using Shared::Graphics::Texture2D;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

SurfaceAtlasEntry::SurfaceAtlasEntry(const Pixmap2D *center) : center(center) {}

SurfaceAtlasEntry::SurfaceAtlasEntry(const Pixmap2D *leftUp, const Pixmap2D *rightUp, const Pixmap2D *leftDown,
                                     const Pixmap2D *rightDown)
    : leftUp(leftUp), rightUp(rightUp), leftDown(leftDown), rightDown(rightDown) {}

// Compares addresses, not pixels: two separately loaded pixmaps with equal content count as
// different. Unused images are null on both sides and so match.
bool SurfaceAtlasEntry::sameImages(const SurfaceAtlasEntry &other) const {
    return center == other.center && leftUp == other.leftUp && rightUp == other.rightUp &&
           leftDown == other.leftDown && rightDown == other.rightDown;
}

void SurfaceAtlas::addSurface(SurfaceAtlasEntry *entry) {
    if (entry == nullptr) {
        throw talvor_runtime_error("Bad surface info (NULL)");
    }
    // A centre image takes precedence: when it is set, the corners are neither checked nor drawn,
    // though sameImages still compares them.
    if (entry->center != nullptr) {
        checkDimensions(entry->center);
    } else {
        checkDimensions(entry->leftUp);
        checkDimensions(entry->leftDown);
        checkDimensions(entry->rightUp);
        checkDimensions(entry->rightDown);
    }

    // For example, ten cells with the same centre pixmap leave one record here, and the last nine
    // take its texture.
    for (const SurfaceAtlasEntry &known : entries) {
        if (known.sameImages(*entry)) {
            entry->coord = known.coord;
            entry->texture = known.texture;
            return;
        }
    }

    Shared::Graphics::RendererInterface *renderer = Renderer::getLoaderInterface();
    // Without a renderer the texture stays null, but the entry is still recorded, so matching and
    // the entry count work the same.
    Texture2D *texture = renderer != nullptr ? renderer->newTexture2D(Shared::Graphics::rsGame) : nullptr;
    if (texture != nullptr) {
        texture->setWrapMode(Shared::Graphics::Texture::clampToEdge);
        texture->getPixmap()->init(surfaceSize, surfaceSize, 3);
    }
    entry->coord = Shared::Graphics::Vec2f(0.0f, 0.0f);
    entry->texture = texture;
    // Stored by value, so the coordinate and texture must be set before this; later matches copy
    // them from the record.
    entries.push_back(*entry);
    if (texture != nullptr) {
        if (entry->center != nullptr) {
            texture->getPixmap()->copy(*entry->center);
        } else {
            texture->getPixmap()->splat(*entry->leftUp, *entry->rightUp, *entry->leftDown, *entry->rightDown);
        }
    }
}

void SurfaceAtlas::checkDimensions(const Pixmap2D *pixmap) {
    if (Shared::Util::headlessMode) {
        return;
    }
    if (pixmap == nullptr) {
        throw talvor_runtime_error("Bad surface texture pixmap (NULL)");
    }
    // -1 means no image has been seen yet. After a first image 64 wide, a 128 x 128 one raises.
    if (surfaceSize == -1) {
        surfaceSize = pixmap->getW();
    } else if (pixmap->getW() != surfaceSize || pixmap->getH() != surfaceSize) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "Bad surface texture dimensions, expected surfaceSize = %d, texture w = %d, h = %d",
                      surfaceSize, pixmap->getW(), pixmap->getH());
        throw talvor_runtime_error(text);
    }
}

}}  // namespace Zorvan::Game
