#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace Shared { namespace Platform {

class PlatformContextGl;

// Mouse buttons as the window's handlers see them; the values index tables of
// mbCount entries. The two side buttons are never reported (they come as mbNone).
enum MouseButton {
    mbNone = 0,
    mbLeft = 1,
    mbCenter = 2,
    mbRight = 3,
    mbButtonX1 = 4,
    mbButtonX2 = 5,
    mbCount = 6
};

// Which buttons are held, as the event pump last saw them.
class MouseState {
public:
    bool get(MouseButton button) const { return isValid(button) && held[button]; }
    void set(MouseButton button, bool isHeld) {
        if (isValid(button)) held[button] = isHeld;
    }
    void clear() {
        for (bool &state : held) state = false;
    }

private:
    static bool isValid(MouseButton button) { return button >= mbNone && button < mbCount; }
    bool held[mbCount] = {};
};

// The program's one top-level window and the entry of all its input. The game's
// window derives (through WindowGl) and overrides the event handlers.
//
// The pump, handleEvent, is static: the main loop and long loading loops call it
// without holding a window, so all state except the click history is process-
// wide. It dispatches to the most recently constructed window, if any. Main
// thread only; nothing is locked.
class Window {
public:
    // A second press of the same button within this time and distance is a
    // double click.
    static constexpr uint32_t doubleClickMillis = 500;
    static constexpr int doubleClickPixels = 4;

    Window();
    virtual ~Window();

    // Drains the SDL event queue into the current window's handlers. False when
    // the program is to end (a quit event, ALT-F4), true once the queue is empty.
    static bool handleEvent();
    // For loops inside one pass of the program (loading, waiting for peers):
    // drains the queue as handleEvent does, and a request to end the program
    // met there is queued again, so that the main loop, which alone ends the
    // program, still sees it once that loop is done.
    static void handleEventKeepingQuit();

    static SDL_Window *getSDLWindow() { return sdlWindow; }
    static void setSDLWindow(SDL_Window *window) { sdlWindow = window; }

    // The full-screen request that the next creation of the OpenGL window obeys.
    static void setFullscreenFlag(bool fullscreen) { fullscreenRequested = fullscreen; }
    static bool getFullscreenFlag() { return fullscreenRequested; }
    // Whether the window is in full screen now.
    static bool getFullscreenState() { return fullscreenState; }

    static void setAllowAltEnterFullscreenToggle(bool allow) { allowAltEnterFullscreenToggle = allow; }
    static bool getAllowAltEnterFullscreenToggle() { return allowAltEnterFullscreenToggle; }
    static void setVsyncRequested(bool requested) { vsyncRequested = requested; }
    static bool getVsyncRequested() { return vsyncRequested; }

    // SDL's OpenGL attributes for the next window. A negative depth or stencil
    // size keeps the one given before.
    static void setupGraphicsScreen(int depthBits, int stencilBits, bool hardwareAcceleration,
                                    bool fullscreenAntiAliasing);
    static int getGraphicsScreenDepthBits() { return screenDepthBits; }
    static int getGraphicsScreenStencilBits() { return screenStencilBits; }

    // Flips the full-screen state and hands the new state to the current window.
    static void toggleFullscreen();
    static MouseButton getMouseButton(int sdlButton);
    // Relative mouse mode with the pointer pinned, for rotating the camera.
    static void setMouseCapture(bool capture);
    static bool isMouseCaptureActive() { return mouseCaptureActive; }
    static void getOldMousePos(int &x, int &y) {
        x = oldMousePos.x;
        y = oldMousePos.y;
    }
    static void getLastMousePos(int &x, int &y) {
        x = lastMousePos.x;
        y = lastMousePos.y;
    }
    static int64_t getLastMouseEventTicks() { return lastMouseEventTicks; }
    static const MouseState &getMouseState() { return mouseState; }

    // The key record of the last key event the pump saw.
    static const SDL_Keysym &getKeystate() { return keystate; }
    // Low 16 bits of the last key event's key code.
    static uint16_t getLastKeyCode() { return static_cast<uint16_t>(keystate.sym & 0xFFFF); }

    virtual int getClientWidth() = 0;
    virtual int getClientHeight() = 0;
    virtual bool ChangeVideoMode(bool preserveContext, int width, int height, bool fullscreenWindow,
                                 int colorBits, int depthBits, int stencilBits,
                                 bool hardwareAcceleration, bool fullscreenAntiAliasing,
                                 float gammaValue) = 0;

    // The size the next video-mode set-up uses; the running window is not resized.
    void setSize(int width, int height);
    // Window positions are not supported; only (0, 0) is accepted silently.
    void setPos(int x, int y);
    // The style follows the full-screen request; kept for the callers' sake.
    void setStyle(bool /*fullscreenStyle*/) {}
    void setText(const std::string &title);
    // Kept for the start-up order: SDL makes the window in WindowGl, so there is
    // nothing to create here.
    void create();
    // Ends the program through the pump: the next handleEvent returns false.
    void destroy();

    // Click and double-click detection for one button press.
    void handleMouseDown(const SDL_Event &event);

protected:
    virtual void eventMouseDown(int /*x*/, int /*y*/, MouseButton /*button*/) {}
    virtual void eventMouseUp(int /*x*/, int /*y*/, MouseButton /*button*/) {}
    virtual void eventMouseMove(int /*x*/, int /*y*/, const MouseState * /*state*/) {}
    virtual void eventMouseDoubleClick(int /*x*/, int /*y*/, MouseButton /*button*/) {}
    virtual void eventMouseWheel(int /*x*/, int /*y*/, int /*zDelta*/) {}
    virtual void eventKeyDown(SDL_KeyboardEvent /*key*/) {}
    virtual void eventKeyUp(SDL_KeyboardEvent /*key*/) {}
    virtual void eventKeyPress(SDL_KeyboardEvent /*key*/) {}
    // True when the text was consumed; otherwise the pump delivers it as a key.
    virtual bool eventTextInput(std::string /*text*/) { return false; }
    // Sees every key-down first; true when it consumed the key.
    virtual bool eventSdlKeyDown(SDL_KeyboardEvent /*key*/) { return false; }
    virtual void eventResize() {}
    virtual void eventClose() {}
    virtual void setFullscreen(bool /*fullscreen*/) {}
    virtual void eventWindowEvent(SDL_WindowEvent /*event*/) {}

    // The window size kept for the next video-mode set-up.
    static int clientWidth;
    static int clientHeight;

private:
    // The OpenGL window code corrects the kept size and full-screen state to what
    // SDL actually made.
    friend class PlatformContextGl;

    struct Position {
        int x;
        int y;
    };

    static void dispatchEvent(const SDL_Event &event, bool &keepRunning);
    static bool handleKeyDown(SDL_Event event);
    static void handleKeyUp(SDL_Event event);
    static void handleTextInput(const SDL_Event &event);
    static void handleMouseMotion(const SDL_Event &event);
    static void handleMouseUp(const SDL_Event &event);
    static void handleMouseWheel(const SDL_Event &event);
    static void pasteClipboard(bool &consumed);
    static void logPumpError(const char *variant, const char *message);

    static Window *currentWindow;
    static SDL_Window *sdlWindow;
    static bool fullscreenRequested;
    static bool fullscreenState;
    static bool mouseCaptureActive;
    static bool allowAltEnterFullscreenToggle;
    static bool vsyncRequested;
    static SDL_Keysym keystate;
    static Position oldMousePos;
    static Position lastMousePos;
    static int64_t lastMouseEventTicks;
    static MouseState mouseState;
    static int64_t lastFullscreenToggleTicks;
    static const char *codeLocation;
    static bool screenSetupDone;
    static int screenDepthBits;
    static int screenStencilBits;

    // A button's first press has no press before it to pair with.
    bool hasMouseDown[mbCount] = {};
    uint32_t lastMouseDownTicks[mbCount] = {};
    int lastMouseDownX[mbCount] = {};
    int lastMouseDownY[mbCount] = {};
};

}}  // namespace Shared::Platform
