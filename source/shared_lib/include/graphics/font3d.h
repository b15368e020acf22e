#pragma once

#include "graphics/font.h"

namespace Shared { namespace Graphics {

// A font drawn as geometry under the model-view matrix (3D view, menu titles).
class Font3D : public Font {
public:
    Font3D() : Font(textType3D) {}

    // Extrusion depth of legacy outline fonts.
    float getDepth() const { return depth; }
    void setDepth(float value) { depth = value; }

protected:
    float depth = 10.0f;
};

}}  // namespace Shared::Graphics
