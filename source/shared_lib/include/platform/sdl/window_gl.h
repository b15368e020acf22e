#pragma once

#include "graphics/gl/context_gl.h"
#include "platform/sdl/window.h"

namespace Shared { namespace Platform {

// The window with an OpenGL context. It holds the one ContextGl of the program,
// creates it from the settings at start-up, changes the video mode at run time
// without losing the OpenGL objects, switches between windowed and full screen
// and sets the display gamma. The game's main window derives from it.
class WindowGl : public Window {
public:
    WindowGl() = default;
    ~WindowGl() override;

    // Stores the frame-buffer values in the context and creates the window and
    // the OpenGL context with them.
    void initContext(int colorBits, int depthBits, int stencilBits, bool hardwareAcceleration,
                     bool fullscreenAntiAliasing, float gammaValue);
    // Registers the context as the current one of the graphics interface.
    void makeContextCurrent();
    void swapBuffersGl() { context.swapBuffers(); }
    // Stores the value and applies its gamma ramp, clamped to 0.1 .. 10, to the window.
    void setGamma(float gammaValue);

    int getClientWidth() override { return clientWidth; }
    int getClientHeight() override { return clientHeight; }
    // Re-creates the window at the new size with the new frame-buffer values and
    // the same OpenGL context. Full screen or not follows setFullscreenFlag, not
    // fullscreenWindow. Errors of the window creation pass through.
    bool ChangeVideoMode(bool preserveContext, int width, int height, bool fullscreenWindow, int colorBits,
                         int depthBits, int stencilBits, bool hardwareAcceleration, bool fullscreenAntiAliasing,
                         float gammaValue) override;
    void setFullscreen(bool fullscreen) override;
    // The size to return to when leaving full screen.
    virtual int getWindowedWidth() { return getClientWidth(); }
    virtual int getWindowedHeight() { return getClientHeight(); }

    Shared::Graphics::Gl::ContextGl &getContext() { return context; }
    SDL_Window *getScreenWindow() { return context.getPlatformContextGl().getScreenWindow(); }

    // The 256-entry ramp setGamma applies for a value.
    static void computeGammaRamp(float gammaValue, Uint16 ramp[256]);

private:
    void storeFrameBufferValues(int colorBits, int depthBits, int stencilBits, bool hardwareAcceleration,
                                bool fullscreenAntiAliasing, float gammaValue);

    Shared::Graphics::Gl::ContextGl context;
};

}}  // namespace Shared::Platform
