#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/pixmap2d.h"
#include "graphics/texture.h"

namespace Shared { namespace Graphics {

// A 2D texture, loaded from an image file or filled by its user.
class Texture2D : public Texture {
public:
    Texture2D() = default;

    // Reads the image file into the pixmap (the reader chosen by extension), as
    // RGBA unless a component count was set on the pixmap beforehand. The path
    // is stored first, so it stays even when the reader raises.
    void load(const std::string &path);
    // Loads a texture that a content file names: the name is resolved below the
    // content's own folder or the data roots (resolveContentPath), and a name
    // that could leave them (absolute, or with a ".." step) is refused with
    // talvor_runtime_error before any file is opened.
    void loadFromContent(const std::string &contentFolder, const std::string &name,
                         const std::vector<std::string> &dataRoots = {});

    std::string getPath() const override;
    void deletePixels() override;
    uint64_t getPixelByteCount() const override;
    uint32_t getCRC() const override;
    virtual int getTextureWidth() const;
    virtual int getTextureHeight() const;

    Pixmap2D *getPixmap() { return &pixmap; }
    const Pixmap2D *getPixmap() const { return &pixmap; }

protected:
    Pixmap2D pixmap;
};

}}  // namespace Shared::Graphics
