#pragma once

namespace Shared { namespace Util {

// True when the process runs as a headless server without graphics (set at
// start-up from "--headless-server-mode"). Graphics objects refuse to be made
// while it is set, and the OpenGL window code creates and swaps nothing.
// Written once at start-up on the main thread, read everywhere.
extern bool headlessMode;

}}  // namespace Shared::Util
