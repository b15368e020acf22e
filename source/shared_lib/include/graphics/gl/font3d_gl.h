#pragma once

#include "graphics/font3d.h"
#include "graphics/gl/font_gl.h"

namespace Shared { namespace Graphics { namespace Gl {

// A 3D font of the OpenGL back end. Legacy outline lists are reserved at init
// but stay empty on this platform; a font with a TrueType back end makes none.
class Font3DGl : public Font3D, public FontGl {
public:
    void init() override;
    void end() override;
    ~Font3DGl() override;
};

}}}  // namespace Shared::Graphics::Gl
