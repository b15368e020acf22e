#pragma once

#include <string>
#include <vector>

#include "graphics/text_renderer3d.h"

namespace Shared { namespace Graphics { namespace Gl {

// Draws text as geometry under the model-view matrix with a font's TrueType
// back end (scaled by Font::scaleFontValue) or its legacy display lists. OpenGL
// errors left after a draw are printed and cleared, never thrown. Main thread
// only, context current.
class TextRenderer3DGl : public TextRenderer3D {
public:
    // Also saves the transform state, which end restores.
    void begin(Font3D *font) override;
    void render(const std::string &text, float x, float y, bool centered = false,
                const Vec3f *color = nullptr) override;
    void end() override;

    bool isRendering() const { return rendering; }
    // OpenGL errors printed over the renderer's life.
    int getErrorCount() const { return currentFTGLErrorCount; }

private:
    void renderWithBackEnd(const std::string &text, int fontSize);
    void renderLegacy(const std::string &text);
    void specialFTGLErrorCheckWorkaround(const char *text, size_t length);

    Font3D *font = nullptr;
    bool rendering = false;
    int currentFTGLErrorCount = 0;
    // Where the text was placed, the start of every line of it.
    float penStartX = 0.0f;
    float penStartY = 0.0f;
    std::string reversed;
    std::vector<unsigned short> listIndexes;
};

}}}  // namespace Shared::Graphics::Gl
