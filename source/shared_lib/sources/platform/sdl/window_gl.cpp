/*
 * Keeps an SDL window and its OpenGL context in step: framebuffer settings are stored in the
 * context, the context is initialised, and the resulting screen window is recorded as this
 * object's SDL window. Drawing code reaches the context through the GraphicsInterface singleton,
 * which holds a plain pointer to it, so registration and destruction are paired here. A fullscreen
 * switch is a full mode change that reuses the settings already held by the context.
 */
#include "platform/sdl/window_gl.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "graphics/graphics_interface.h"
#include "platform/sdl/trace.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"

using Shared::Graphics::GraphicsInterface;
using Shared::Util::SystemFlags;

namespace Shared { namespace Platform {

namespace {

constexpr float minimumGamma = 0.1f;
constexpr float maximumGamma = 10.0f;

}  // namespace

WindowGl::~WindowGl() {
    // The graphics interface must not keep pointing at the context that goes now.
    GraphicsInterface &graphics = GraphicsInterface::getInstance();
    // Another window may have registered its own context since, and that registration has to
    // survive this destructor.
    if (graphics.getCurrentContext() == &context) {
        graphics.setCurrentContext(nullptr);
    }
}

// Only records the values. Both callers run it before context.init(), so the settings are in place
// when the context is set up.
void WindowGl::storeFrameBufferValues(int colorBits, int depthBits, int stencilBits, bool hardwareAcceleration,
                                      bool fullscreenAntiAliasing, float gammaValue) {
    context.setColorBits(colorBits);
    context.setDepthBits(depthBits);
    context.setStencilBits(stencilBits);
    context.setHardwareAcceleration(hardwareAcceleration);
    context.setFullscreenAntiAliasing(fullscreenAntiAliasing);
    context.setGammaValue(gammaValue);
}

// Leaves the context unregistered; makeContextCurrent() is a separate step here, while
// ChangeVideoMode() does it itself.
void WindowGl::initContext(int colorBits, int depthBits, int stencilBits, bool hardwareAcceleration,
                           bool fullscreenAntiAliasing, float gammaValue) {
    storeFrameBufferValues(colorBits, depthBits, stencilBits, hardwareAcceleration, fullscreenAntiAliasing,
                           gammaValue);
    context.init();
    setSDLWindow(getScreenWindow());
}

void WindowGl::makeContextCurrent() {
    GraphicsInterface::getInstance().setCurrentContext(&context);
    context.makeCurrent();
}

// The clamp turns 0.05 into 0.1 and 20 into 10. SDL rejects a negative gamma without filling the
// ramp, and setGamma() passes an uninitialised array.
void WindowGl::computeGammaRamp(float gammaValue, Uint16 ramp[256]) {
    SDL_CalculateGammaRamp(std::clamp(gammaValue, minimumGamma, maximumGamma), ramp);
}

void WindowGl::setGamma(float gammaValue) {
    // The unclamped request is stored, even when no window exists yet to take the ramp.
    context.setGammaValue(gammaValue);
    Uint16 ramp[256];
    computeGammaRamp(gammaValue, ramp);
    if (getSDLWindow() != nullptr) {
        SDL_SetWindowGammaRamp(getSDLWindow(), ramp, ramp, ramp);
    }
}

bool WindowGl::ChangeVideoMode(bool preserveContext, int width, int height, bool fullscreenWindow, int colorBits,
                               int depthBits, int stencilBits, bool hardwareAcceleration,
                               bool fullscreenAntiAliasing, float gammaValue) {
    // SDL keeps the one OpenGL context across the new window, so keeping the
    // context needs no stand-in context around the change.
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s %d] preserveContext = %d\n", traceFileName(__FILE__), __FUNCTION__, __LINE__,
               preserveContext);
    }
    setStyle(fullscreenWindow);
    setPos(0, 0);
    setSize(width, height);
    storeFrameBufferValues(colorBits, depthBits, stencilBits, hardwareAcceleration, fullscreenAntiAliasing,
                           gammaValue);
    context.init();
    setSDLWindow(getScreenWindow());
    makeContextCurrent();
    return true;
}

void WindowGl::setFullscreen(bool fullscreen) {
    // Returns before the fullscreen flag changes, so headless runs keep their state untouched.
    if (Shared::Util::headlessMode) return;

    SDL_Window *window = getScreenWindow();
    if (window != nullptr) {
        SDL_SetWindowFullscreen(window, getFullscreenState() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    setFullscreenFlag(fullscreen);
    const int width = fullscreen ? getClientWidth() : getWindowedWidth();
    const int height = fullscreen ? getClientHeight() : getWindowedHeight();
    // Passing the context's own values back means only size and style change.
    ChangeVideoMode(true, width, height, fullscreen, context.getColorBits(), context.getDepthBits(),
                    context.getStencilBits(), context.getHardwareAcceleration(),
                    context.getFullscreenAntiAliasing(), context.getGammaValue());
}

}}  // namespace Shared::Platform
