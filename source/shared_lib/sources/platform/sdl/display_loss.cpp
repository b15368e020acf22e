#include "platform/sdl/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <atomic>

namespace Shared { namespace Platform {

namespace {

std::atomic<bool> displayLost{false};
Display *watchedDisplay = nullptr;

// Xlib calls this on the thread whose call found the connection broken, and
// again for each call after it: a note and nothing else.
int noteLostConnection(Display *) {
    displayLost.store(true);
    return 0;
}

// Returning instead of exiting leaves the connection marked broken.
void carryOnWithoutDisplay(Display *, void *) {}

void ignoreBrokenPipe(int) {}

// A write to the X server's closed socket must fail with EPIPE, which Xlib
// takes for the loss, instead of killing the process. A caught signal, unlike
// an ignored one, goes back to its default in the programs the game starts.
void keepBrokenPipesFromEndingTheProcess() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = ignoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace

void DisplayLoss::watch(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    keepBrokenPipesFromEndingTheProcess();
    XSetIOErrorHandler(noteLostConnection);
    if (info.info.x11.display != watchedDisplay) {
        watchedDisplay = info.info.x11.display;
        XSetIOErrorExitHandler(watchedDisplay, carryOnWithoutDisplay, nullptr);
    }
}

bool DisplayLoss::happened() { return displayLost.load(); }

bool DisplayLoss::stopDrawingOnLoss() {
    static bool drawingStopped = false;
    if (!happened()) return false;
    if (!drawingStopped) {
        drawingStopped = true;
        // A direct context lets go without a word to the X server.
        if (SDL_GL_GetCurrentContext() != nullptr) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    }
    return true;
}

void DisplayLoss::quitSdl() {
    if (happened()) {
        SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~SDL_INIT_VIDEO);
    } else {
        SDL_Quit();
    }
}

}}  // namespace Shared::Platform
