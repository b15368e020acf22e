#pragma once

#include <string>

struct SDL_Surface;

// The services that start-up, the window and the error handling ask of the
// operating system, in the form they take here.
namespace Shared { namespace Platform {

// There is no system-wide multimedia network throttling to warn about here;
// start-up still calls the check, which does nothing.
void checkNetworkThrottling();

// A fatal message: written to standard error between two lines of asterisks,
// and, unless nonGraphical (a headless server), also shown in a message box
// titled "Message" when there is a display to show it on. The message is shown
// as it is, never used as a format.
void printAndShowMessage(const std::string &message, bool nonGraphical);

// Whether a message box can be shown: SDL's video runs on a real display, or
// the environment names an X11 or Wayland display.
bool hasDisplayForMessageBox();

// Loads the window icon from a BMP file, replacing any loaded before, and puts
// it on the SDL window when one exists. False, with no icon, when the file cannot
// be read. Main thread only, as the window is.
bool initWindowIcon(const std::string &iconFile);
// Puts the loaded icon on the SDL window made after initWindowIcon; false when
// there is no icon or no window.
bool attachWindowIcon();
// Frees the icon; the window keeps the picture it was given.
void destroyWindowIcon();
SDL_Surface *getWindowIcon();

// Makes the SDL window a borderless window kept above the others and shows it;
// with a positive width and height it is also moved to (0, 0) and given that
// size. Does nothing when there is no SDL window.
void makeWindowBorderless(int width, int height);

}}  // namespace Shared::Platform
