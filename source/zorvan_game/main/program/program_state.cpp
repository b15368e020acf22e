#include "main/program/program_state.h"

#include "global/config.h"
#include "global/config_change_watch.h"
#include "main/program/frame_drawing.h"
#include "platform/common/chrono.h"
#include "platform/sdl/window.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

namespace {

// The cap of the drawn frames as last read: every frame asks, and a lookup by
// text key allocates. Read again after any change of the settings or of the
// headless mode.
struct FrameCapSettings {
    ConfigChangeWatch watch;
    bool readHeadless = false;
    int cap = 500;
    int sleepMillis = 1;

    void refresh(bool headless) {
        if (!watch.readDue() && headless == readHeadless) return;
        readHeadless = headless;
        cap = headless ? 250 : 500;
        sleepMillis = 1;
        if (const Config *config = Config::findInstance()) {
            cap = config->getInt(headless ? "RenderFPSCapHeadless" : "RenderFPSCap", headless ? "250" : "500");
            sleepMillis = config->getInt(headless ? "RenderFPSCapHeadlessSleepMillis" : "RenderFPSCapSleepMillis", "1");
        } else {
            // Settings made later are read then.
            watch.forget();
        }
    }
};

}  // namespace

bool ProgramState::checkFrameCap(bool sleepWhenOver) {
    thread_local FrameCapSettings settings;
    settings.refresh(Shared::Util::headlessMode);
    if (lastFps <= settings.cap) {
        return true;
    }
    if (sleepWhenOver) {
        Shared::PlatformCommon::sleepMillis(static_cast<unsigned int>(settings.sleepMillis));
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
