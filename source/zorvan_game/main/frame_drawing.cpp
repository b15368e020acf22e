/*
 * Draws the program's message box and the plain frame shown by program states, with direct OpenGL
 * calls for the box body and the renderer for the button and texts. Both entry points return early
 * when headless or before a renderer is set up, so the helpers below them rely on a live renderer
 * and do not test for one. The body is drawn first, then the button, then the texts, because later
 * drawing covers earlier. Coordinates are virtual-screen units with y growing upwards.
 */
#include "main/frame_drawing.h"

#include <GL/glew.h>

#include "facilities/graphic_message_box.h"
#include "global/core_data.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "main/program.h"
#include "main/program_state.h"
#include "util/headless_mode.h"

using Shared::Graphics::Vec4f;

namespace Zorvan { namespace Game {

namespace {

// The box's default size, centred on the virtual screen, and its one button
// in the middle of a row 25 above its bottom edge.
const int boxW = 350;
const int boxH = 280;
// On the 1000 by 750 virtual screen the box spans x 325 to 675 and y 235 to 515.
const int boxX = (1000 - boxW) / 2;
const int boxY = (750 - boxH) / 2;
const int headerH = 25;
const int buttonW = 90;
const int buttonH = 22;

void colorVertex(const Vec4f &color, int x, int y) {
    glColor4f(color.x, color.y, color.z, color.w);
    glVertex2i(x, y);
}

void drawBoxBody() {
    // This saves the enable flags and current colour that change below. The pop at the end must
    // stay matched to it, or texturing would remain off for whatever is drawn next.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    const Vec4f body(0.0f, 0.0f, 0.0f, 0.8f);
    // The body runs from y 235 to 490 and the header strip from 490 to 515. They share the edge
    // without overlapping, as an overlap of translucent bands would show as a darker line.
    const int bands[2][2] = {{boxY, boxY + boxH - headerH}, {boxY + boxH - headerH, boxY + boxH}};
    for (const int *band : bands) {
        glBegin(GL_TRIANGLE_STRIP);
        colorVertex(body, boxX, band[0]);
        colorVertex(body, boxX + boxW, band[0]);
        colorVertex(body, boxX, band[1]);
        colorVertex(body, boxX + boxW, band[1]);
        glEnd();
    }
    glBegin(GL_LINE_LOOP);
    colorVertex(Vec4f(0.5f, 0.5f, 0.5f, 0.25f), boxX, boxY);
    colorVertex(Vec4f(0.0f, 0.0f, 0.0f, 0.25f), boxX + boxW, boxY);
    colorVertex(Vec4f(0.5f, 0.5f, 0.5f, 0.25f), boxX + boxW, boxY + boxH);
    colorVertex(Vec4f(0.25f, 0.25f, 0.25f, 0.25f), boxX, boxY + boxH);
    glEnd();
    glBegin(GL_LINES);
    colorVertex(Vec4f(1.0f, 1.0f, 1.0f, 0.25f), boxX, boxY + boxH - headerH);
    colorVertex(Vec4f(0.5f, 0.5f, 0.5f, 0.25f), boxX + boxW, boxY + boxH - headerH);
    glEnd();
    glPopAttrib();
}

// The text wrapped to nine tenths of the box, and the header, in white.
void drawBoxTexts(Renderer &renderer, const GraphicMessageBox &box) {
    CoreData &coreData = CoreData::getInstance();
    Shared::Graphics::Font *font = font3DRenderingEnabled ? coreData.getMenuFontNormal3D() : coreData.getMenuFontNormal();
    if (font == nullptr) return;
    const Vec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    // Wrapping depends on the chosen font's metrics, so it follows the font lookup; the width is
    // 350 * 9 / 10 = 315.
    const std::string text = font->getMetrics()->wordWrapText(box.getText(), boxW * 9 / 10);
    const int textY = boxY + boxH - 50;
    const int headerY = boxY + boxH - 17;
    if (font3DRenderingEnabled) {
        // The cast is unchecked and holds only while the same flag selects both the font above and
        // this branch.
        auto *font3D = static_cast<Shared::Graphics::Font3D *>(font);
        renderer.renderTextShadow3D(text, font3D, white, boxX + 15, textY, false);
        renderer.renderTextShadow3D(box.getHeader(), font3D, white, boxX + 15, headerY, false);
    } else {
        auto *font2D = static_cast<Shared::Graphics::Font2D *>(font);
        renderer.renderTextShadow(text, font2D, white, boxX + 15, textY, false);
        renderer.renderTextShadow(box.getHeader(), font2D, white, boxX + 15, headerY, false);
    }
}

}  // namespace

void drawProgramMessageBox(const GraphicMessageBox &box) {
    Renderer *renderer = Renderer::getInitialised();
    if (Shared::Util::headlessMode || renderer == nullptr || !box.getEnabled()) return;
    drawBoxBody();
    renderer->renderButtonBox(boxX + boxW / 2 - buttonW / 2, boxY + 25, buttonW, buttonH, box.getButtonText(),
                              font3DRenderingEnabled);
    drawBoxTexts(*renderer, box);
}

void drawBaseFrame(Program *program, const ProgramState &state, unsigned char red, unsigned char green,
                   unsigned char blue, bool withFps) {
    Renderer *renderer = Renderer::getInitialised();
    if (Shared::Util::headlessMode || renderer == nullptr || program == nullptr || program->getWindow() == nullptr) {
        return;
    }
    glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
    renderer->clearBuffers();
    renderer->reset2d();
    if (withFps) renderer->renderFps(state.getLastFps());
    // The box comes before the pointer so that the pointer stays visible on top of it.
    program->renderProgramMessageBox();
    renderer->renderMouse2d(state.getMouseX(), state.getMouseY(), state.getMouse2dAnim(), 0.0f);
    renderer->swapBuffers();
}

}}  // namespace Zorvan::Game
