/*
 * Answers queries about a single row of pixels from its pixmap; the texture's own path is used
 * only while the pixmap has none.
 */
#include "graphics/texture1d.h"

namespace Shared { namespace Graphics {

std::string Texture1D::getPath() const { return pixmap.getPath().empty() ? path : pixmap.getPath(); }

void Texture1D::deletePixels() { pixmap.deletePixels(); }

uint64_t Texture1D::getPixelByteCount() const { return pixmap.getPixelByteCount(); }

uint32_t Texture1D::getCRC() const { return pixmap.getChecksum().getSum(); }

int Texture1D::getTextureWidth() const { return pixmap.getW(); }

// A row has no height.
int Texture1D::getTextureHeight() const { return -1; }

}}  // namespace Shared::Graphics
