#pragma once

#include <vector>

#include "graphics/vec.h"

namespace Shared { namespace Graphics {
class Pixmap2D;
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The images one terrain cell is drawn with: one centre image, or the four
// corner images of a cell between surfaces. The images and the texture are
// not owned.
class SurfaceAtlasEntry {
public:
    SurfaceAtlasEntry() = default;
    explicit SurfaceAtlasEntry(const Shared::Graphics::Pixmap2D *center);
    SurfaceAtlasEntry(const Shared::Graphics::Pixmap2D *leftUp, const Shared::Graphics::Pixmap2D *rightUp,
                      const Shared::Graphics::Pixmap2D *leftDown, const Shared::Graphics::Pixmap2D *rightDown);

    bool sameImages(const SurfaceAtlasEntry &other) const;

    const Shared::Graphics::Pixmap2D *center = nullptr;
    const Shared::Graphics::Pixmap2D *leftUp = nullptr;
    const Shared::Graphics::Pixmap2D *rightUp = nullptr;
    const Shared::Graphics::Pixmap2D *leftDown = nullptr;
    const Shared::Graphics::Pixmap2D *rightDown = nullptr;
    Shared::Graphics::Vec2f coord;
    const Shared::Graphics::Texture2D *texture = nullptr;
};

// One texture per distinct combination of surface images, shared by every
// cell that shows that combination. The textures belong to the renderer's
// game scope; none are made without graphics.
class SurfaceAtlas {
public:
    // Gives the entry its coordinate and texture, making the texture when the
    // combination is new. Raises for a null entry or images of another size.
    void addSurface(SurfaceAtlasEntry *entry);
    // The first image sets the size every later one must have (nothing is
    // checked without graphics).
    void checkDimensions(const Shared::Graphics::Pixmap2D *pixmap);
    // Every entry is a texture of its own, mapped whole onto its cell.
    float getCoordStep() const { return 1.0f; }

    int getSurfaceSize() const { return surfaceSize; }
    std::size_t getEntryCount() const { return entries.size(); }

private:
    std::vector<SurfaceAtlasEntry> entries;
    int surfaceSize = -1;
};

}}  // namespace Zorvan::Game
