/*
 * Pumps SDL events to the current window and keeps the state that goes with them. handleEvent
 * empties the SDL queue, dispatchEvent notes mouse time and place and chooses a handler by event
 * type, and the handlers translate the event and call the event methods of currentWindow. A false
 * result travels back up when the program should end: on a quit event, on ALT-F4 or on a lost
 * display. The window pointer, the size, the mouse and the key state are static, so all Window
 * objects share them.
 */
#include "platform/sdl/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/common/chrono.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/trace.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::PlatformCommon::Chrono;
using Shared::Util::SystemFlags;

namespace Shared { namespace Platform {

namespace {

// ALT-ENTER presses closer together than this toggle only once.
constexpr int64_t fullscreenToggleGuardMillis = 100;
// The wheel delta of one notch, as the handlers expect it.
constexpr int wheelDeltaPerNotch = 120;

// The masks are tested with a bitwise and, so the left or the right key alone is enough.
constexpr Uint16 ctrlModifiers = KMOD_LCTRL | KMOD_RCTRL;
constexpr Uint16 altModifiers = KMOD_LALT | KMOD_RALT;

// Keys that produce a printable character reach the handlers through the text
// event that follows their key-down, not through the key-down itself.
bool isPrintableKey(SDL_Keycode code) { return code >= 32 && code <= 126; }

int absDifference(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

Window *Window::currentWindow = nullptr;
SDL_Window *Window::sdlWindow = nullptr;
int Window::clientWidth = 800;
int Window::clientHeight = 600;
bool Window::fullscreenRequested = false;
bool Window::fullscreenState = false;
bool Window::mouseCaptureActive = false;
bool Window::allowAltEnterFullscreenToggle = false;
bool Window::vsyncRequested = false;
SDL_Keysym Window::keystate = {};
Window::Position Window::oldMousePos = {0, 0};
Window::Position Window::lastMousePos = {0, 0};
int64_t Window::lastMouseEventTicks = 0;
MouseState Window::mouseState;
// The negative start lets the first ALT-ENTER through even at tick 0: 0 - (-1000) is 1000, above
// the guard of 100.
int64_t Window::lastFullscreenToggleTicks = -1000;
// Last step the event pump reached, reported by logPumpError. The code here assigns string
// literals, so the pointer stays valid without a copy.
const char *Window::codeLocation = "";
bool Window::screenSetupDone = false;
int Window::screenDepthBits = 0;
int Window::screenStencilBits = 0;

Window::Window() {
    // There is no native window yet (WindowGl makes it later), so there is no icon
    // to set and no style to change here.
    sdlWindow = nullptr;
    // The window constructed last receives the events, in place of any earlier one.
    currentWindow = this;
    mouseState.clear();
    lastMouseEventTicks = 0;
    lastMousePos = {0, 0};
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s %d]\n", traceFileName(__FILE__), __FUNCTION__, __LINE__);
    }
}

Window::~Window() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s %d]\n", traceFileName(__FILE__), __FUNCTION__, __LINE__);
    }
    // A newer window may have taken over in the meantime, and its registration must survive the
    // end of this one.
    if (currentWindow == this) {
        currentWindow = nullptr;
    }
}

void Window::setSize(int width, int height) {
    // Only the numbers are recorded; the native window is not resized here.
    clientWidth = width;
    clientHeight = height;
}

void Window::setPos(int x, int y) {
    if (x != 0 || y != 0) {
        printf("%s not implemented.\n", "Shared::Platform::Window::setPos");
    }
}

void Window::setText(const std::string &title) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s %d]\n", traceFileName(__FILE__), __FUNCTION__, __LINE__);
    }
    if (sdlWindow != nullptr) {
        SDL_SetWindowTitle(sdlWindow, title.c_str());
    }
}

void Window::create() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s %d]\n", traceFileName(__FILE__), __FUNCTION__, __LINE__);
    }
}

void Window::destroy() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s %d]\n", traceFileName(__FILE__), __FUNCTION__, __LINE__);
    }
    // Nothing is torn down at this point. The queued quit event makes handleEvent return false
    // when the pump reaches it.
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void Window::setupGraphicsScreen(int depthBits, int stencilBits, bool hardwareAcceleration,
                                 bool fullscreenAntiAliasing) {
    if (!screenSetupDone) {
        screenDepthBits = depthBits;
        screenStencilBits = stencilBits;
        screenSetupDone = true;
    }
    // A negative argument keeps the value of an earlier call: (24, 8) followed by (-1, 0) leaves
    // 24 depth bits and 0 stencil bits.
    if (depthBits >= 0) screenDepthBits = depthBits;
    if (stencilBits >= 0) screenStencilBits = stencilBits;

    // The bit counts are stored in headless mode too; only the SDL calls are left out.
    if (Shared::Util::headlessMode) return;

    if (fullscreenAntiAliasing) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 2);
    }
    if (hardwareAcceleration) {
        SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    }
    // SDL applies these attributes when a window and its context are created, so a later change
    // does not affect existing ones. The colour sizes are minimums: 1 accepts any format with at
    // least one bit per channel.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, screenStencilBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, screenDepthBits);
}

void Window::toggleFullscreen() {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("In [%s::%s %d]\n", traceFileName(__FILE__), __FUNCTION__, __LINE__);
    }
    // The state flips even without a current window; the window, if there is one, is then told the
    // new value.
    fullscreenState = !fullscreenState;
    if (currentWindow != nullptr) {
        currentWindow->setFullscreen(fullscreenState);
    }
}

MouseButton Window::getMouseButton(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return mbLeft;
    case SDL_BUTTON_MIDDLE: return mbCenter;
    case SDL_BUTTON_RIGHT: return mbRight;
    default:
        // Buttons other than left, middle and right end up as mbNone, and are mentioned only when
        // the system trace is on.
        if (systemTraceEnabled()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] Mouse Button [%d] not handled.\n",
                                     traceFileName(__FILE__), __FUNCTION__, __LINE__, sdlButton);
        }
        return mbNone;
    }
}

void Window::setMouseCapture(bool capture) {
    const bool relativeOn = SDL_GetRelativeMouseMode() == SDL_TRUE;
    // SDL is called only when the mode really changes. The flag below is set in any case, because
    // handleMouseMotion uses it to decide whether to put the pointer back.
    if (capture != relativeOn) {
        SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
    }
    mouseCaptureActive = capture;
}

void Window::logPumpError(const char *variant, const char *message) {
    static const char *const format = "In [%s::%s Line: %d] (%s) Couldn't process event: [%s] codeLocation = %s\n";
    const char *function = "Shared::Platform::Window::handleEvent";
    // The error log gets the message every time, the system log only while tracing. The variant
    // tells which catch clause of handleEvent reported it.
    SystemFlags::handleDebug(SystemFlags::debugError, format, traceFileName(__FILE__), function, __LINE__, variant,
                             message, codeLocation);
    if (systemTraceEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, format, traceFileName(__FILE__), function, __LINE__, variant,
                                 message, codeLocation);
    }
}

// For callers that pump events but ignore the result. handleEvent has already taken the quit event
// out of the queue, so a new one is pushed for the next pump to find.
void Window::handleEventKeepingQuit() {
    // The main loop's pump sees a lost display by itself.
    if (handleEvent() || DisplayLoss::happened()) return;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool Window::handleEvent() {
    // Nothing comes through a broken connection to the display any more: the
    // program ends as when its window is closed.
    if (DisplayLoss::stopDrawingOnLoss()) return false;
    // The pointer's place before the events of this call; handleMouseMotion warps back to it while
    // the mouse is captured.
    SDL_GetMouseState(&oldMousePos.x, &oldMousePos.y);
    // With text input on, SDL sends the text events that handleKeyDown relies on for printable
    // keys.
    SDL_StartTextInput();
    codeLocation = "a";

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        codeLocation = "c";
        bool keepRunning = true;
        // A handler's failure that is the program's own error (or a plain text)
        // ends the pump with that message; any other failure is logged and the
        // next event is handled, so that one bad event cannot stall the input.
        try {
            dispatchEvent(event, keepRunning);
        } catch (const char *message) {
            logPumpError("a1", message);
            // A thrown plain text is turned into the program's own error type, so callers need no
            // separate catch for it.
            throw talvor_runtime_error(message);
        } catch (const talvor_runtime_error &error) {
            logPumpError("a2", error.what());
            throw talvor_runtime_error(error.what(), !error.wantStackTrace());
        } catch (const std::runtime_error &error) {
            // This clause must stay ahead of the one for std::exception, which is a base of
            // std::runtime_error and would only log the failure.
            logPumpError("a2", error.what());
            throw talvor_runtime_error(error.what());
        } catch (const std::exception &error) {
            // A handler that threw has not cleared keepRunning, so the loop goes on with the next
            // event.
            logPumpError("b", error.what());
        } catch (...) {
            logPumpError("c", "UNKNOWN ERROR");
        }
        if (!keepRunning) {
            // Events behind the one that ended the pump stay in the SDL queue.
            return false;
        }
    }
    SDL_StopTextInput();
    // The pump itself may have found the connection broken.
    return !DisplayLoss::stopDrawingOnLoss();
}

void Window::dispatchEvent(const SDL_Event &event, bool &keepRunning) {
    // Time and place are stored before any handler runs, so code called from the handlers already
    // sees the new values. Wheel events do not update them.
    if (event.type == SDL_MOUSEMOTION) {
        lastMouseEventTicks = Chrono::getTickCount();
        lastMousePos = {event.motion.x, event.motion.y};
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        lastMouseEventTicks = Chrono::getTickCount();
        lastMousePos = {event.button.x, event.button.y};
    }

    codeLocation = "d";
    switch (event.type) {
    case SDL_QUIT:
        codeLocation = "e";
        keepRunning = false;
        break;
    case SDL_WINDOWEVENT:
        codeLocation = "k";
        if (currentWindow != nullptr) currentWindow->eventWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
        // Apart from the quit event, a key-down is the only event that can end the pump; see
        // ALT-F4 in handleKeyDown.
        keepRunning = handleKeyDown(event);
        break;
    case SDL_KEYUP:
        codeLocation = "j";
        handleKeyUp(event);
        break;
    case SDL_TEXTINPUT:
        codeLocation = "i";
        handleTextInput(event);
        break;
    case SDL_MOUSEMOTION:
        codeLocation = "h";
        handleMouseMotion(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
        codeLocation = "f";
        if (currentWindow != nullptr) currentWindow->handleMouseDown(event);
        break;
    case SDL_MOUSEBUTTONUP:
        codeLocation = "g";
        handleMouseUp(event);
        break;
    case SDL_MOUSEWHEEL:
        codeLocation = "g2";
        handleMouseWheel(event);
        break;
    default:
        break;
    }
}

// Needs a current window, which handleKeyDown checks before the call. The flag is only ever raised
// here, so a key that eventSdlKeyDown has consumed stays consumed.
void Window::pasteClipboard(bool &consumed) {
    char *clipboard = SDL_GetClipboardText();
    if (clipboard != nullptr && clipboard[0] != '\0') {
        // Only the length: a pasted password must not end up in a log.
        printf("Clipboard text pasted (%zu bytes)\n", std::strlen(clipboard));
        if (currentWindow->eventTextInput(clipboard)) {
            consumed = true;
        }
    } else {
        printf("Clipboard text is empty\n");
    }
    // SDL allocates the text for the caller, so it has to be released with SDL_free on both paths.
    SDL_free(clipboard);
}

// The event is taken by value because its modifiers are overwritten below. The raw key goes to
// eventSdlKeyDown first, then Ctrl-V is tried, and only non-printable keys that nobody consumed
// reach eventKeyDown and eventKeyPress. False means that the program should end.
bool Window::handleKeyDown(SDL_Event event) {
    // Stored before the modifiers are refreshed, so keystate holds them as the event carried them.
    keystate = event.key.keysym;
    bool consumed = false;
    if (currentWindow != nullptr) {
        consumed = currentWindow->eventSdlKeyDown(event.key);
        if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & ctrlModifiers) != 0) {
            pasteClipboard(consumed);
        }
    }
    // For example, the A key has code 97 and stops here, to come back through handleTextInput.
    // Return is 13 and the function keys lie far above 126, so they go on.
    if (isPrintableKey(event.key.keysym.sym)) {
        return true;
    }

    codeLocation = "i";
    // The modifiers held now replace those of the event; the ALT checks below use the refreshed
    // value.
    event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    const std::string keyName = SDL_GetKeyName(event.key.keysym.sym);
    if (systemTraceEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] Raw SDL key [%d] mod [%d] scancode [%d] keyName [%s]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, event.key.keysym.sym,
                                 event.key.keysym.mod, event.key.keysym.scancode, keyName.c_str());
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("KD mod = %d : %d\n", event.key.keysym.mod, static_cast<int>(SDL_GetModState()));
    }

    const bool altHeld = (event.key.keysym.mod & altModifiers) != 0;
    if (altHeld && (keyName == "Return" || keyName == "Enter")) {
        // Holding the keys down sends repeats, which must neither toggle again nor reach the
        // window as a Return.
        if (event.key.repeat != 0) {
            return true;
        }
        const int64_t now = Chrono::getTickCount();
        // After a toggle at 1000, a press at 1080 is ignored and one at 1101 toggles again. The
        // time is stored only on a real toggle, so ignored presses do not extend the guard.
        if (now - lastFullscreenToggleTicks > fullscreenToggleGuardMillis) {
            toggleFullscreen();
            lastFullscreenToggleTicks = now;
        }
        // This also covers a press the guard ignored, so it does not arrive at the window as an
        // ordinary Return.
        consumed = true;
    }
    if (altHeld && (keyName == "F4" || keyName == "f4")) {
        if (systemTraceEnabled()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s %d] ALT-F4 pressed.\n", traceFileName(__FILE__),
                                     __FUNCTION__, __LINE__);
        }
        // Ends the pump just as a quit event does, without passing the key to eventKeyDown.
        return false;
    }
    if (!consumed && currentWindow != nullptr) {
        currentWindow->eventKeyDown(event.key);
        currentWindow->eventKeyPress(event.key);
    }
    return true;
}

void Window::handleKeyUp(SDL_Event event) {
    event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    // Unlike on key-down, the refreshed modifiers are stored here.
    keystate = event.key.keysym;
    if (systemTraceEnabled()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] KEY_UP, Raw SDL key [%d] mod [%d] scancode [%d]\n",
                                 traceFileName(__FILE__), __FUNCTION__, __LINE__, event.key.keysym.sym,
                                 event.key.keysym.mod, event.key.keysym.scancode);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        printf("KU mod = %d : %d\n", event.key.keysym.mod, static_cast<int>(SDL_GetModState()));
    }
    if (currentWindow != nullptr) {
        currentWindow->eventKeyUp(event.key);
    }
}

void Window::handleTextInput(const SDL_Event &event) {
    if (currentWindow == nullptr) return;
    // The window is offered the whole text first; the key events below are the fallback when it
    // declines.
    if (currentWindow->eventTextInput(event.text.text)) return;

    // Not taken as text: the first byte goes on as a key, sign-extended as the
    // char it is, so that a non-ASCII lead byte gives a negative code.
    SDL_KeyboardEvent key = {};
    key.type = SDL_KEYDOWN;
    key.state = SDL_PRESSED;
    key.windowID = event.text.windowID;
    // The text is UTF-8: "a" gives 97, while a lead byte of 0xC3 (195) gives -61. Any further
    // bytes are dropped.
    key.keysym.sym = static_cast<SDL_Keycode>(static_cast<signed char>(event.text.text[0]));
    key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    currentWindow->eventKeyDown(key);
    currentWindow->eventKeyPress(key);
}

void Window::handleMouseMotion(const SDL_Event &event) {
    // The three buttons are read afresh from SDL on every move, so mouseState follows the real
    // buttons even if a press or release was not recorded.
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    mouseState.set(mbLeft, (buttons & SDL_BUTTON_LMASK) != 0);
    mouseState.set(mbCenter, (buttons & SDL_BUTTON_MMASK) != 0);
    mouseState.set(mbRight, (buttons & SDL_BUTTON_RMASK) != 0);
    if (currentWindow != nullptr) {
        currentWindow->eventMouseMove(event.motion.x, event.motion.y, &mouseState);
    }
    if (mouseCaptureActive) {
        // Puts the pointer back where it stood when this pump began, so that it does not drift
        // away while captured.
        SDL_WarpMouseInWindow(sdlWindow, oldMousePos.x, oldMousePos.y);
    }
}

void Window::handleMouseUp(const SDL_Event &event) {
    if (currentWindow == nullptr) return;
    const MouseButton button = getMouseButton(event.button.button);
    // Values outside the button range must not touch mouseState, yet the window is still told
    // about the release below.
    if (button >= mbLeft && button <= mbButtonX2) {
        mouseState.set(button, false);
    }
    currentWindow->eventMouseUp(event.button.x, event.button.y, getMouseButton(event.button.button));
}

void Window::handleMouseWheel(const SDL_Event &event) {
    if (currentWindow == nullptr) return;
    // The pointer's place when the wheel turned, as the event carries it:
    // the pointer may have moved on before the event is handled.
    const int x = event.wheel.mouseX;
    const int y = event.wheel.mouseY;
    // One notch gives 120 and two notches the other way give -240. Horizontal scrolling is not
    // passed on.
    currentWindow->eventMouseWheel(x, y, event.wheel.y * wheelDeltaPerNotch);
}

void Window::handleMouseDown(const SDL_Event &event) {
    const MouseButton button = getMouseButton(event.button.button);
    // With 32 bits the difference survives a wrap: a last press at 4294967290 and a new one at 5
    // are 11 ms apart.
    const uint32_t now = Chrono::getTickCount();
    const int x = event.button.x;
    const int y = event.button.y;
    // Unsigned difference: right across a wrap of the 32-bit tick counter too.
    const bool isDoubleClick = hasMouseDown[button] && now - lastMouseDownTicks[button] < doubleClickMillis &&
                               absDifference(x, lastMouseDownX[button]) <= doubleClickPixels &&
                               absDifference(y, lastMouseDownY[button]) <= doubleClickPixels;

    // The window gets the ordinary press first in every case; the double click comes on top of it,
    // not instead.
    eventMouseDown(x, y, button);
    if (isDoubleClick) {
        eventMouseDoubleClick(x, y, button);
    }
    // The press is remembered after a double click too, so three quick presses on one spot give
    // two double clicks. Each button has its own memory, so a left press followed by a right one
    // never counts as a pair.
    hasMouseDown[button] = true;
    lastMouseDownTicks[button] = now;
    lastMouseDownX[button] = x;
    lastMouseDownY[button] = y;
}

}}  // namespace Shared::Platform
