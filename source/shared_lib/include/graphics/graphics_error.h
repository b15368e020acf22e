#pragma once

namespace Shared { namespace Graphics {

// Raises talvor_runtime_error with a printf-style message (cut at 8095
// characters). The format must be the caller's own literal; outside text goes in
// through "%s".
[[noreturn]] void throwGraphicsError(bool withStackTrace, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Graphics objects cannot exist in a headless server: raises
// "Loading graphics in headless server mode not allowed!" (with stack trace)
// while headlessMode is set.
void refuseInHeadlessMode();

}}  // namespace Shared::Graphics
