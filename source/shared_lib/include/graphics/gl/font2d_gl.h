#pragma once

#include "graphics/font2d.h"
#include "graphics/gl/font_gl.h"

namespace Shared { namespace Graphics { namespace Gl {

// A 2D font of the OpenGL back end. A legacy one builds bitmap display lists
// from a system font at init; one with a TrueType back end makes no lists.
class Font2DGl : public Font2D, public FontGl {
public:
    void init() override;
    void end() override;
    ~Font2DGl() override;
};

}}}  // namespace Shared::Graphics::Gl
