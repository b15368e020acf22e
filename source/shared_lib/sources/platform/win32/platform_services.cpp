/*
 * Desktop services built on SDL: error messages that reach standard error and, where a display
 * exists, a message box, plus the window icon and a borderless window mode. The icon surface is
 * owned by this code and shared by the icon functions, while the window is looked up anew on each
 * use and may be absent.
 */
#include "platform/win32/platform_services.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/window.h"

namespace Shared { namespace Platform {

namespace {

const char *const messageBorder = "******************************************************\n";
const char *const messageBoxTitle = "Message";

// Main thread only, like the window it belongs to.
SDL_Surface *windowIcon = nullptr;

bool isSet(const char *variable) {
    const char *value = std::getenv(variable);
    // A variable that is set but empty counts as unset.
    return value != nullptr && value[0] != '\0';
}

bool isOffscreenVideoDriver(const char *driver) {
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

void checkNetworkThrottling() {}

bool hasDisplayForMessageBox() {
    // Once video runs, the driver in use decides; before that, the environment is the only hint of
    // a display.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return !isOffscreenVideoDriver(SDL_GetCurrentVideoDriver());
    }
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void printAndShowMessage(const std::string &message, bool nonGraphical) {
    std::fputs(messageBorder, stderr);
    std::fputs("    ", stderr);
    // Written by length, so percent signs are plain text and embedded null characters do not cut
    // the message, as they do in the box below.
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputs("\n", stderr);
    std::fputs(messageBorder, stderr);
    // Flushed first because the box blocks until it is dismissed.
    std::fflush(stderr);
    if (!nonGraphical && hasDisplayForMessageBox()) {
        // A box that cannot be shown leaves the message on standard error alone.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, messageBoxTitle, message.c_str(), nullptr);
    }
}

bool initWindowIcon(const std::string &iconFile) {
    // The old icon goes first, so a failed load leaves none.
    destroyWindowIcon();
    windowIcon = SDL_LoadBMP(iconFile.c_str());
    if (windowIcon == nullptr) {
        return false;
    }
    // The result is ignored: true means the icon was loaded, and without a window
    // attachWindowIcon() can be called again later.
    attachWindowIcon();
    return true;
}

bool attachWindowIcon() {
    SDL_Window *window = Window::getSDLWindow();
    if (windowIcon == nullptr || window == nullptr) {
        return false;
    }
    SDL_SetWindowIcon(window, windowIcon);
    return true;
}

void destroyWindowIcon() {
    if (windowIcon != nullptr) {
        SDL_FreeSurface(windowIcon);
        windowIcon = nullptr;
    }
}

SDL_Surface *getWindowIcon() { return windowIcon; }

void makeWindowBorderless(int width, int height) {
    SDL_Window *window = Window::getSDLWindow();
    if (window == nullptr) {
        return;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    SDL_ShowWindow(window);
    // Both sizes must be positive; with 0 by 600 the window keeps its position and size.
    if (width > 0 && height > 0) {
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, width, height);
    }
}

}}  // namespace Shared::Platform
