/*
 * Loads an image into the texture's pixmap and answers path, size and checksum queries from there.
 * The path given to load is also kept in the texture, and getPath falls back on it while the
 * pixmap has none.
 */
#include "graphics/texture2d.h"

#include "graphics/content_path.h"
#include "platform/sdl/trace.h"
#include "util/system_flags.h"

namespace Shared { namespace Graphics {

void Texture2D::load(const std::string &newPath) {
    path = newPath;
    if (Shared::Platform::systemTraceEnabled()) {
        Shared::Util::SystemFlags::handleDebug(Shared::Util::SystemFlags::debugSystem,
                                               "In [%s::%s Line: %d] this->path = [%s]\n",
                                               Shared::Platform::traceFileName(__FILE__),
                                               "Shared::Graphics::Texture2D::load", __LINE__, path.c_str());
    }
    // A count of -1 means that no component count is chosen yet. Four is set before the load,
    // because a reader such as TGAReader would otherwise take the file's own count; a count chosen
    // earlier is kept.
    if (pixmap.getComponents() == -1) {
        pixmap.initComponents(4);
    }
    pixmap.load(path);
}

void Texture2D::loadFromContent(const std::string &contentFolder, const std::string &name,
                                const std::vector<std::string> &dataRoots) {
    load(resolveContentPath(contentFolder, name, dataRoots));
}

std::string Texture2D::getPath() const { return pixmap.getPath().empty() ? path : pixmap.getPath(); }

void Texture2D::deletePixels() { pixmap.deletePixels(); }

uint64_t Texture2D::getPixelByteCount() const { return pixmap.getPixelByteCount(); }

uint32_t Texture2D::getCRC() const { return pixmap.getChecksum().getSum(); }

int Texture2D::getTextureWidth() const { return pixmap.getW(); }

int Texture2D::getTextureHeight() const { return pixmap.getH(); }

}}  // namespace Shared::Graphics
