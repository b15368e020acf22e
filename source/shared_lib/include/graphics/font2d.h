#pragma once

#include "graphics/font.h"

namespace Shared { namespace Graphics {

// A font drawn in screen space at the raster position (menus, interface).
class Font2D : public Font {
public:
    Font2D() : Font(textType2D) {}
};

}}  // namespace Shared::Graphics
