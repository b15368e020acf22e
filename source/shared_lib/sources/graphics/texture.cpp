/*
 * Holds the compression switch that all textures share, and runs the headless-mode check for each
 * new texture.
 */
#include "graphics/texture.h"

#include "graphics/graphics_error.h"

namespace Shared { namespace Graphics {

bool Texture::useTextureCompression = false;

Texture::Texture() { refuseInHeadlessMode(); }

}}  // namespace Shared::Graphics
