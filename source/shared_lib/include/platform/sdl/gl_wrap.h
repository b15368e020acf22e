#pragma once

#include <SDL.h>

#include <string>

namespace Shared { namespace Platform {

// The SDL window and its OpenGL context. The context is made once, on the first
// init, and kept for the life of the object: a later init re-creates the window
// (new size or mode) and attaches the same context to it, so textures and
// display lists survive a video-mode change. Main thread only.
class PlatformContextGl {
public:
    // The character set the legacy bitmap fonts are built for (1: any).
    static int charSet;

    PlatformContextGl() = default;
    virtual ~PlatformContextGl();
    PlatformContextGl(const PlatformContextGl &) = delete;
    PlatformContextGl &operator=(const PlatformContextGl &) = delete;

    // Creates (or re-creates) the window at the kept client size, in full screen
    // when it was requested, and starts GLEW. Raises talvor_runtime_error when no
    // window can be made, the context cannot be made or GLEW cannot start.
    // Nothing is created in headless mode.
    virtual void init(int colorBits, int depthBits, int stencilBits, bool hardwareAcceleration,
                      bool fullscreenAntiAliasing, float gammaValue);
    // Destroys the window; the OpenGL context is kept for the next init.
    virtual void end();
    // There is one window and one context: nothing to switch.
    virtual void makeCurrent() {}
    virtual void swapBuffers();

    SDL_Window *getScreenWindow() const { return window; }
    SDL_GLContext getGlContext() const { return glContext; }
    SDL_Surface *getScreenSurface() const;

private:
    SDL_Window *createWindowWithFallbacks(const std::string &title, int x, int y, int &width, int &height,
                                          Uint32 flags, int colorBits, int depthBits, int stencilBits);
    void attachContext();
    static void startGlew();

    SDL_Window *window = nullptr;
    SDL_GLContext glContext = nullptr;
};

// The platform's own OpenGL extension list; SDL adds none, so it is empty.
std::string getPlatformExtensionText(const PlatformContextGl &context);

}}  // namespace Shared::Platform
