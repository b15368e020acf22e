#include "main/program/program_state.h"

#include "global/config.h"
#include "main/program/frame_drawing.h"
#include "platform/common/chrono.h"
#include "platform/sdl/window.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

bool ProgramState::checkFrameCap(bool sleepWhenOver) {
    const bool headless = Shared::Util::headlessMode;
    int cap = headless ? 250 : 500;
    int sleepMillis = 1;
    if (const Config *config = Config::findInstance()) {
        cap = config->getInt(headless ? "RenderFPSCapHeadless" : "RenderFPSCap", headless ? "250" : "500");
        sleepMillis = config->getInt(headless ? "RenderFPSCapHeadlessSleepMillis" : "RenderFPSCapSleepMillis", "1");
    }
    if (lastFps <= cap) {
        return true;
    }
    if (sleepWhenOver) {
        Shared::PlatformCommon::sleepMillis(static_cast<unsigned int>(sleepMillis));
    }
    return false;
}

void ProgramState::render() {
    checkFrameCap(true);
    countFrame();
    drawBaseFrame(program, *this, 0, 0, 0);
}

void ProgramState::mouseMove(int x, int y, const void *mouseState) {
    mouseX = x;
    mouseY = y;
    (void)mouseState;
}

void ProgramState::restoreMousePosition() {
    // A pointer put at (0, 0) for want of a remembered place would sit in
    // the window's corner, where a match scrolls its view away.
    if (!mousePositionRemembered) {
        return;
    }
    if (SDL_Window *window = Shared::Platform::Window::getSDLWindow()) {
        SDL_WarpMouseInWindow(window, startX, startY);
    }
}

}}  // namespace Zorvan::Game
