/*
 * Draws a plain screen's whole frame, from clearing to buffer swap; the message box comes in
 * through the program, whose renderProgramMessageBox calls back into drawProgramMessageBox here.
 */
#include "main/program/frame_drawing.h"

#include <GL/glew.h>

#include "facilities/graphic_message_box.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "main/program/program_state.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

void drawProgramMessageBox(GraphicMessageBox &box) {
    Renderer *renderer = Renderer::getInitialised();
    if (Shared::Util::headlessMode || renderer == nullptr || !box.getEnabled()) return;
    renderer->renderMessageBox(&box);
}

void drawBaseFrame(Program *program, const ProgramState &state, unsigned char red, unsigned char green,
                   unsigned char blue, bool withFps) {
    Renderer *renderer = Renderer::getInitialised();
    if (Shared::Util::headlessMode || renderer == nullptr || program == nullptr || program->getWindow() == nullptr) {
        return;
    }
    // Scales each colour byte to the range 0 to 1, so 51 becomes 0.2; it must come before the
    // clear that uses it.
    glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
    renderer->clearBuffers();
    renderer->reset2d();
    if (withFps) renderer->renderFps(state.getLastFps());
    program->renderProgramMessageBox();
    // Drawn last, so the pointer lies over the message box.
    renderer->renderMouse2d(state.getMouseX(), state.getMouseY(), state.getMouse2dAnim(), 0.0f);
    renderer->swapBuffers();
}

}}  // namespace Zorvan::Game
