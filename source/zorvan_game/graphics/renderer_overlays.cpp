/*
 * Draws the mouse pointer and the frame-rate text, both in 2D and both skipped in headless mode.
 * The pointer is a translucent triangle with a pulsing outline, drawn after any marks that belong
 * to a running match. The text appears only with the debug display on and goes through the 3D or
 * the 2D font path, as the renderer's font flag says.
 */
#include <GL/glew.h>

#include <cstdlib>
#include <string>

#include "global/core_data.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec4f;

void Renderer::renderMouse2d(int x, int y, int anim, float fade, const Display *matchDisplay,
                             const Shared::Graphics::Texture2D *cellMarkingTexture) {
    if (Shared::Util::headlessMode || no2DMouseRendering) return;
    // The marks of a pending order or a cell marking are the match's; the
    // arrow itself is the same on every screen.
    if (game != nullptr) renderPointerMarks(x, y, matchDisplay, cellMarkingTexture);
    const float brightness = fade + 1.0f;
    // The glow falls and rises again over the animation: with fade 0, anim 0 gives 0.5, anim 50
    // gives 0 and anim 100 gives 0.5. The cast truncates, so a fade between 0 and 1 changes it
    // only on reaching 1.
    const float glow = std::abs((anim - 50) * static_cast<int>(brightness) * 2) / 100.0f * 0.5f;
    // The first corner is the pointed-at position, and the outline below gives it the higher
    // alpha.
    const int tips[3][2] = {{x, y}, {x + 20, y - 10}, {x + 10, y - 20}};

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4f(0.4f * brightness, 0.2f * brightness, 0.2f * brightness, 0.5f * brightness);
    glBegin(GL_TRIANGLES);
    for (const int *tip : tips) glVertex2i(tip[0], tip[1]);
    glEnd();

    glLineWidth(2.0f);
    glBegin(GL_LINE_LOOP);
    glColor4f(1.0f, 0.2f, 0.0f, glow + 0.8f);
    glVertex2i(tips[0][0], tips[0][1]);
    glColor4f(1.0f, 0.4f, 0.0f, glow + 0.4f);
    glVertex2i(tips[1][0], tips[1][1]);
    glVertex2i(tips[2][0], tips[2][1]);
    glEnd();
    glPopAttrib();
}

void Renderer::renderFps(int fps) {
    if (Shared::Util::headlessMode || !showDebugUI) return;
    const std::string text = "FPS: " + std::to_string(fps);
    const Vec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    CoreData &coreData = CoreData::getInstance();
    // The flag selects the font and the matching draw call together, because static_cast doesn't
    // check the type. A null font draws nothing.
    if (font3DRenderingEnabled) {
        auto *font = static_cast<Shared::Graphics::Font3D *>(coreData.getMenuFontNormal3D());
        if (font != nullptr) renderText3D(text, font, white, 10, 10, false);
    } else {
        auto *font = static_cast<Shared::Graphics::Font2D *>(coreData.getMenuFontNormal());
        if (font != nullptr) renderText(text, font, white, 10, 10, false);
    }
}

}}  // namespace Zorvan::Game
