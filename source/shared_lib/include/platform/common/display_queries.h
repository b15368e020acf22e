#pragma once

#include <SDL.h>

#include <vector>

#include "platform/common/video_mode_info.h"

// Thin queries over SDL's display, keyboard and cursor state that the window,
// the menus and the in-game interface share. Main thread only, where SDL's
// video part lives.
namespace Shared { namespace PlatformCommon {

// The program's codes of the special keys isKeyDown knows (one byte each; the
// same byte read as a signed char is negative).
enum ProgramKey {
    keyPause = 227,
    keyPrintScreen = 229,
    keyDelete = 230,
    keyBackspace = 244,
    keyReturn = 245,
    keyDownArrow = 246,
    keyRightArrow = 247,
    keyLeftArrow = 248,
    keyUpArrow = 249,
    keyEscape = 250,
    keyShift = 251,
    keyControl = 252,
    keyAlt = 253,
    keyMinus = 254
};

// Appends the full-screen modes of the first display, each width, height and
// depth once (refresh rates and pixel formats of the same depth fold
// together), sorted by width, then height, then depth.
void getFullscreenVideoModes(std::vector<VideoModeInfo> &modes);
// The same over modes already fetched from SDL.
void appendFullscreenVideoModes(const std::vector<SDL_DisplayMode> &displayModes, std::vector<VideoModeInfo> &modes);

// Whether the key is held now. key is a program key code (either as an
// unsigned byte or as the same byte read as a signed char) or a plain ASCII
// character. A special code that is not a ProgramKey gives false and a warning
// on standard error.
bool isKeyDown(int key);
// The same over a keyboard state indexed by SDL scancode, of stateSize entries.
bool isKeyDownInState(int key, const Uint8 *state, int stateSize);

// Shows or hides the system mouse cursor; no SDL call when it already is so.
void showCursor(bool show);

// With restore and SDL's video part running: relative mouse mode off and the
// window's brightness back to 1. For the program's end and its error exits.
void restoreDisplayState(SDL_Window *window, bool restore);

}}  // namespace Shared::PlatformCommon
