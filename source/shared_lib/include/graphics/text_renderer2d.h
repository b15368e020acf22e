#pragma once

#include "graphics/text_renderer.h"

namespace Shared { namespace Graphics {

class Font2D;

// Screen-space text at the raster position.
class TextRenderer2D : public TextRenderer {
public:
    // The font is not owned; it serves every render until end.
    virtual void begin(Font2D *font) = 0;
};

}}  // namespace Shared::Graphics
