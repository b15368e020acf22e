#include "graphics/graphics_error.h"

#include <cstdarg>
#include <cstdio>

#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Graphics {

void throwGraphicsError(bool withStackTrace, const char *format, ...) {
    char text[8096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    throw talvor_runtime_error(text, !withStackTrace);
}

void refuseInHeadlessMode() {
    if (Shared::Util::headlessMode) {
        throw talvor_runtime_error("Loading graphics in headless server mode not allowed!");
    }
}

}}  // namespace Shared::Graphics
