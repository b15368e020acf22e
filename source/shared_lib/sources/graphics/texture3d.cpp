/*
 * Answers path, checksum, width and height queries from its pixmap; the texture's own path stands
 * in while the pixmap has none.
 */
#include "graphics/texture3d.h"

namespace Shared { namespace Graphics {

std::string Texture3D::getPath() const { return pixmap.getPath().empty() ? path : pixmap.getPath(); }

void Texture3D::deletePixels() { pixmap.deletePixels(); }

uint64_t Texture3D::getPixelByteCount() const { return pixmap.getPixelByteCount(); }

uint32_t Texture3D::getCRC() const { return pixmap.getChecksum().getSum(); }

int Texture3D::getTextureWidth() const { return pixmap.getW(); }

int Texture3D::getTextureHeight() const { return pixmap.getH(); }

}}  // namespace Shared::Graphics
