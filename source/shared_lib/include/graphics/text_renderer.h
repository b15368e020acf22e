#pragma once

#include <string>

#include "graphics/vec.h"

namespace Shared { namespace Graphics {

// Draws one text with the font given to begin. x and y are window pixels for
// 2D text and model-view units for 3D text; centred texts are centred on that
// point. color, when given, is used for this text only; otherwise the current
// colour is. Line breaks and tabs inside the text move the pen.
class TextRenderer {
public:
    virtual void render(const std::string &text, float x, float y, bool centered = false,
                        const Vec3f *color = nullptr) = 0;
    virtual void end() = 0;
    virtual ~TextRenderer() = default;
};

}}  // namespace Shared::Graphics
