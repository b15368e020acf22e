#pragma once

// Include in exactly one source file of a test program that starts SDL with a
// display. SDL then connects to D-Bus and, as its documentation asks, leaves the
// release of libdbus's process-wide state (dbus_shutdown) to the program; the
// leak checker is told that this memory is not the test's.
extern "C" __attribute__((used)) const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
