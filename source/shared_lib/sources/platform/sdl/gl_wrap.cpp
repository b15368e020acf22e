#include "platform/sdl/gl_wrap.h"

#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "platform/sdl/display_loss.h"
#include "platform/sdl/trace.h"
#include "platform/sdl/window.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Platform {

namespace {

// The last resort when no window of the asked size can be made: SDL's desktop
// full screen without the OpenGL flag, at a size SDL then ignores.
constexpr int lastResortWidth = 650;
constexpr int lastResortHeight = 480;

std::string sdlErrorText() {
    const char *text = SDL_GetError();
    return text != nullptr ? text : "";
}

}  // namespace

int PlatformContextGl::charSet = 1;

PlatformContextGl::~PlatformContextGl() {
    // The context lives as long as this object; SDL releases it from the window
    // it is current on first. One whose X server is gone went with it.
    if (glContext != nullptr && !DisplayLoss::happened()) {
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    end();
}

void PlatformContextGl::init(int colorBits, int depthBits, int stencilBits, bool hardwareAcceleration,
                             bool fullscreenAntiAliasing, float gammaValue) {
    Window::setupGraphicsScreen(depthBits, stencilBits, hardwareAcceleration, fullscreenAntiAliasing);

    const bool fullscreen = Window::getFullscreenFlag();
    const Uint32 flags = fullscreen ? (SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP) : SDL_WINDOW_OPENGL;
    Window::fullscreenState = fullscreen;
    int width = Window::clientWidth;
    int height = Window::clientHeight;

    if (Shared::Util::headlessMode) return;

    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] about to set resolution: %d x %d, colorBits = %d.\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, width, height, colorBits);
    }

    if (fullscreen) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0 && (bounds.w != width || bounds.h != height)) {
            printf("Auto Change resolution to (%d x %d) from (%d x %d)\n", bounds.w, bounds.h, width, height);
            width = bounds.w;
            height = bounds.h;
            Window::clientWidth = width;
            Window::clientHeight = height;
        }
    }

    int x = SDL_WINDOWPOS_UNDEFINED;
    int y = SDL_WINDOWPOS_UNDEFINED;
    std::string title = "QV";
    if (window != nullptr) {
        SDL_GetWindowPosition(window, &x, &y);
        if (fullscreen) {
            const int display = SDL_GetWindowDisplayIndex(window);
            x = y = SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display);
        }
        title = SDL_GetWindowTitle(window);
        end();
    }

    // A full-screen window must stay up when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    window = createWindowWithFallbacks(title, x, y, width, height, flags, colorBits, depthBits, stencilBits);
    attachContext();
    DisplayLoss::watch(window);

    int actualWidth = 0;
    int actualHeight = 0;
    SDL_GetWindowSize(window, &actualWidth, &actualHeight);
    if ((actualWidth != width || actualHeight != height) && fullscreen) {
        printf("#1 Change resolution mismatch get (%d x %d) desired (%d x %d)\n", actualWidth, actualHeight, width,
               height);
        width = actualWidth;
        height = actualHeight;
        Window::clientWidth = width;
        Window::clientHeight = height;
        printf("#2 Change resolution to (%d x %d)\n", width, height);
    }
    glViewport(0, 0, actualWidth, actualHeight);

    // The pointer grab of relative mode belongs to the old window: take it over.
    if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetRelativeMouseMode(SDL_TRUE);
    }

    startGlew();

    if (gammaValue != 0.0f && SDL_SetWindowBrightness(window, gammaValue) != 0) {
        printf("WARNING, SDL_SetWindowBrightness failed using value %f [%s]\n", gammaValue, sdlErrorText().c_str());
    }

    // Cycling relative mode once settles SDL's pointer state on the new window;
    // the mode it had (a camera capture) is kept.
    const SDL_bool relativeBefore = SDL_GetRelativeMouseMode();
    SDL_SetRelativeMouseMode(SDL_TRUE);
    SDL_SetRelativeMouseMode(relativeBefore);
    SDL_SetWindowGrab(window, SDL_FALSE);
}

SDL_Window *PlatformContextGl::createWindowWithFallbacks(const std::string &title, int x, int y, int &width,
                                                         int &height, Uint32 flags, int colorBits, int depthBits,
                                                         int stencilBits) {
    SDL_Window *created = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (created != nullptr) return created;

    const std::string message = "Couldn't set video mode " + std::to_string(width) + "x" + std::to_string(height) +
                                " (" + std::to_string(colorBits) + "bpp " + std::to_string(stencilBits) +
                                " stencil " + std::to_string(depthBits) +
                                " depth-buffer). SDL Error is: " + sdlErrorText();
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] error [%s]\n", traceFileName(__FILE__),
                             __FUNCTION__, __LINE__, message.c_str());
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] error [%s]\n", traceFileName(__FILE__),
                                 __FUNCTION__, __LINE__, message.c_str());
    }

    created = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (created == nullptr) {
        created = SDL_CreateWindow(title.c_str(), x, y, 0, 0, flags | SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (created == nullptr) {
        created = SDL_CreateWindow(title.c_str(), x, y, lastResortWidth, lastResortHeight,
                                   SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (created == nullptr) {
        throw talvor_runtime_error(message);
    }
    return created;
}

void PlatformContextGl::attachContext() {
    if (glContext != nullptr) {
        if (SDL_GL_MakeCurrent(window, glContext) != 0) {
            throw talvor_runtime_error("Couldn't attach the OpenGL context to the new window. SDL Error is: " +
                                       sdlErrorText());
        }
        return;
    }
    glContext = SDL_GL_CreateContext(window);
    if (glContext == nullptr) {
        throw talvor_runtime_error("Couldn't create the OpenGL context. SDL Error is: " + sdlErrorText());
    }
}

void PlatformContextGl::startGlew() {
    const GLenum result = glewInit();
    // GLEW loads the OpenGL entry points first and only then looks for the
    // GLX display of its window-system extensions. That second step sometimes
    // finds no current display through the driver dispatch although the
    // context is current; nothing here uses the GLX extension flags, so the
    // loaded entry points are all that matters.
    if (result == GLEW_ERROR_NO_GLX_DISPLAY) return;
    if (result != GLEW_OK) {
        const std::string text = reinterpret_cast<const char *>(glewGetErrorString(result));
        fprintf(stderr, "Error [main]: glewInit failed: %s\n", text.c_str());
        throw talvor_runtime_error(text);
    }
}

void PlatformContextGl::end() {
    if (window == nullptr) return;
    // The pump must not warp the pointer into a window that is gone.
    if (Window::getSDLWindow() == window) {
        Window::setSDLWindow(nullptr);
    }
    // SDL hides a window before it destroys it and waits for the X server to
    // say that it is hidden: on a broken connection that wait never ends. The
    // window went with its X server.
    if (!DisplayLoss::happened()) {
        SDL_DestroyWindow(window);
    }
    window = nullptr;
}

void PlatformContextGl::swapBuffers() {
    if (Shared::Util::headlessMode || window == nullptr || DisplayLoss::stopDrawingOnLoss()) return;
    SDL_GL_SwapWindow(window);
    // Most often the swap is what finds the connection broken: the rest of
    // this pass draws nothing more.
    DisplayLoss::stopDrawingOnLoss();
}

SDL_Surface *PlatformContextGl::getScreenSurface() const {
    return window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
}

std::string getPlatformExtensionText(const PlatformContextGl & /*context*/) { return ""; }

}}  // namespace Shared::Platform
