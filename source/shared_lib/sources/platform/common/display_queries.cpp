#include "platform/common/display_queries.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace PlatformCommon {

namespace {

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

struct KeyScancodes {
    int key;
    SDL_Scancode first;
    SDL_Scancode second;  // SDL_SCANCODE_UNKNOWN when the key has one place only
};

const KeyScancodes kSpecialKeys[] = {
    {keyPause, SDL_SCANCODE_PAUSE, SDL_SCANCODE_UNKNOWN},
    {keyPrintScreen, SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_UNKNOWN},
    {keyDelete, SDL_SCANCODE_DELETE, SDL_SCANCODE_UNKNOWN},
    {keyBackspace, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_UNKNOWN},
    {keyReturn, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {keyDownArrow, SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},
    {keyRightArrow, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},
    {keyLeftArrow, SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},
    {keyUpArrow, SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},
    {keyEscape, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},
    {keyShift, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
    {keyControl, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
    {keyAlt, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
    {keyMinus, SDL_SCANCODE_MINUS, SDL_SCANCODE_KP_MINUS},
};

bool isScancodeDown(const Uint8 *state, int stateSize, SDL_Scancode scancode) {
    return scancode != SDL_SCANCODE_UNKNOWN && scancode < stateSize && state[scancode] != 0;
}

// A plain character is found through the key it is printed on.
SDL_Scancode scancodeOfCharacter(int character) {
    return SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(std::tolower(character)));
}

}  // namespace

void appendFullscreenVideoModes(const std::vector<SDL_DisplayMode> &displayModes, std::vector<VideoModeInfo> &modes) {
    std::set<VideoModeInfo> seen;
    for (const SDL_DisplayMode &mode : displayModes) {
        int bitsPerPixel = 0;
        Uint32 red, green, blue, alpha;
        SDL_PixelFormatEnumToMasks(mode.format, &bitsPerPixel, &red, &green, &blue, &alpha);
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "%d x %d\n", mode.w, mode.h);
        }
        const VideoModeInfo info(mode.w, mode.h, bitsPerPixel);
        if (seen.insert(info).second) {
            modes.push_back(info);
        }
    }
    std::sort(modes.begin(), modes.end());
}

void getFullscreenVideoModes(std::vector<VideoModeInfo> &modes) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d]\n", __FILE__, __FUNCTION__, __LINE__);
    }
    std::vector<SDL_DisplayMode> displayModes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int index = 0; index < count; ++index) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, index, &mode) == 0) {
            displayModes.push_back(mode);
        }
    }
    appendFullscreenVideoModes(displayModes, modes);
}

bool isKeyDownInState(int key, const Uint8 *state, int stateSize) {
    const int code = key & 0xFF;
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] key = %d\n", __FILE__, __FUNCTION__,
                                 __LINE__, static_cast<int>(static_cast<signed char>(code)));
    }
    if (code < 128) {
        const bool down = isScancodeDown(state, stateSize, scancodeOfCharacter(code));
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] keystate[key] = %d\n", __FILE__,
                                     __FUNCTION__, __LINE__, down);
        }
        return down;
    }
    for (const KeyScancodes &special : kSpecialKeys) {
        if (special.key == code) {
            return isScancodeDown(state, stateSize, special.first) || isScancodeDown(state, stateSize, special.second);
        }
    }
    fputs("isKeyDown called with unknown key.\n", stderr);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] returning false\n", __FILE__,
                                 __FUNCTION__, __LINE__);
    }
    return false;
}

bool isKeyDown(int key) {
    int stateSize = 0;
    const Uint8 *state = SDL_GetKeyboardState(&stateSize);
    return isKeyDownInState(key, state, stateSize);
}

void showCursor(bool show) {
    const bool shown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    if (shown != show) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

void restoreDisplayState(SDL_Window *window, bool restore) {
    if (!restore || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    SDL_SetRelativeMouseMode(SDL_FALSE);
    if (window != nullptr) {
        SDL_SetWindowBrightness(window, 1.0f);
    }
}

}}  // namespace Shared::PlatformCommon
