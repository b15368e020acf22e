#include "platform/sdl/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>

#include <atomic>
#include <mutex>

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

// The last answer the X server gave to a size query, per process: the
// window's drawable is the one the OpenGL driver asks about.
struct DrawableGeometry {
    Drawable drawable = 0;
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 1;
    unsigned height = 1;
    unsigned border = 0;
    unsigned depth = 24;
};

std::mutex geometryLock;
DrawableGeometry lastGeometry;

using GeometryQuery = Status (*)(Display *, Drawable, Window *, int *, int *, unsigned *, unsigned *, unsigned *,
                                 unsigned *);

GeometryQuery xlibGeometryQuery() {
    static const GeometryQuery query = reinterpret_cast<GeometryQuery>(dlsym(RTLD_NEXT, "XGetGeometry"));
    return query;
}

}  // namespace

}}  // namespace Shared::Platform

// Xlib's size query, taken over for the whole process (the executables export
// it, so the OpenGL driver's call comes here). On a broken connection Xlib
// fails the query and leaves its answers unwritten, and the software driver
// reads them anyway when it checks the window's size before a draw: a
// connection found broken there, between two frames, gave it a frame buffer of
// whatever size its stack held, drawn far outside its memory. A failed query
// answers the size the server gave last for that drawable instead (1 x 1 for
// one never answered), so the draw goes to the buffer it has.
extern "C" Status XGetGeometry(Display *display, Drawable drawable, Window *root, int *x, int *y, unsigned *width,
                               unsigned *height, unsigned *border, unsigned *depth) {
    using Shared::Platform::DrawableGeometry;
    using Shared::Platform::geometryLock;
    using Shared::Platform::lastGeometry;
    const Shared::Platform::GeometryQuery query = Shared::Platform::xlibGeometryQuery();
    const Status answered = query != nullptr ? query(display, drawable, root, x, y, width, height, border, depth) : 0;
    std::lock_guard<std::mutex> hold(geometryLock);
    if (answered != 0) {
        lastGeometry = DrawableGeometry{drawable, *root, *x, *y, *width, *height, *border, *depth};
        return answered;
    }
    const DrawableGeometry known = lastGeometry.drawable == drawable ? lastGeometry : DrawableGeometry{};
    *root = known.root;
    *x = known.x;
    *y = known.y;
    *width = known.width;
    *height = known.height;
    *border = known.border;
    *depth = known.depth;
    return answered;
}

namespace Shared { namespace Platform {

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
