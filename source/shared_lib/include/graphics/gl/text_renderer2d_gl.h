#pragma once

#include <string>
#include <vector>

#include "graphics/text_renderer2d.h"

namespace Shared { namespace Graphics { namespace Gl {

// Draws 2D text at the raster position with a font's TrueType back end or its
// legacy bitmap display lists. Right-to-left languages have their non-ASCII text
// reversed by character before drawing. Main thread only, context current.
class TextRenderer2DGl : public TextRenderer2D {
public:
    void begin(Font2D *font) override;
    void render(const std::string &text, float x, float y, bool centered = false,
                const Vec3f *color = nullptr) override;
    void end() override;

    bool isRendering() const { return rendering; }

private:
    void renderWithBackEnd(const std::string &text, float x, float y, int fontSize);
    void renderLegacy(const std::string &text, float x, float y, int fontSize);

    Font2D *font = nullptr;
    bool rendering = false;
    // Kept between calls so that drawing allocates nothing once warmed up.
    std::string reversed;
    std::vector<unsigned short> listIndexes;
};

}}}  // namespace Shared::Graphics::Gl
