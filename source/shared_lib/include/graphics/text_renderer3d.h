#pragma once

#include "graphics/text_renderer.h"

namespace Shared { namespace Graphics {

class Font3D;

// Text drawn as geometry under the model-view matrix.
class TextRenderer3D : public TextRenderer {
public:
    // The font is not owned; it serves every render until end.
    virtual void begin(Font3D *font) = 0;
};

}}  // namespace Shared::Graphics
