#pragma once

// Include in the source files of a test program that start SDL with a display
// (inline: the program holds the one definition however many include it). SDL
// then connects to D-Bus and, as its documentation asks, leaves the
// release of libdbus's process-wide state (dbus_shutdown) to the program; the
// leak checker is told that this memory is not the test's.
extern "C" __attribute__((used)) inline const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
