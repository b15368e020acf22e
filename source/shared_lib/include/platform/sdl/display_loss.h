#pragma once

#include <SDL.h>

namespace Shared { namespace Platform {

// The end of the X server under the window (its machine's session ends, a
// virtual display is stopped). Xlib's own answer is exit() from inside
// whatever call found the connection broken, on whatever thread made it: the
// static destructors then run while the game's threads still work (a heap
// torn apart under them, or a process that never ends), and a write to the
// closed socket may kill the process outright with SIGPIPE first. Watched
// here, the loss is only noted: the connection stays marked broken, so that
// every later call on it fails at once, and the main loop, which asks
// happened() through the event pump, ends the program through its shutdown.
// That shutdown leaves the window and its context to the server that held
// them: SDL's teardown of a window waits for the server's word.
class DisplayLoss {
public:
    // Takes over the loss of the X connection that the window lives on; does
    // nothing for a window of another video driver. Main thread only.
    static void watch(SDL_Window *window);
    // Whether the watched connection broke. Any thread.
    static bool happened();
    // After a loss, lets the OpenGL context go (once), so that every later
    // OpenGL call does nothing: before drawing the frame after a swap the
    // driver asks the X server for the window's size, and a query that fails
    // is answered with the last size the server gave (display_loss.cpp takes
    // Xlib's XGetGeometry over for that, for the loss found by that very
    // query). True when the connection broke. Main thread only.
    static bool stopDrawingOnLoss();
    // Xlib's part of SDL's video shutdown would talk to a broken connection
    // that Xlib has not found broken yet (SDL holds a second one), and so end
    // the process from there: after a loss the rest of SDL shuts down alone.
    static void quitSdl();
};

}}  // namespace Shared::Platform
