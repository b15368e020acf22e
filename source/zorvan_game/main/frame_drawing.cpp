#include "main/frame_drawing.h"

#include "main/program.h"
#include "main/program_state.h"
#include <GL/glew.h>

#include "platform/sdl/window_gl.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

void drawBaseFrame(Program *program, const ProgramState &state, unsigned char red, unsigned char green,
                   unsigned char blue) {
    (void)state;
    Shared::Platform::WindowGl *window = program != nullptr ? program->getWindow() : nullptr;
    if (Shared::Util::headlessMode || window == nullptr) {
        return;
    }
    glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The message box (program->getMessageBox()) and the 2D pointer at the
    // state's mouse position are drawn by the game renderer once it is there.
    window->swapBuffersGl();
}

}}  // namespace Zorvan::Game
