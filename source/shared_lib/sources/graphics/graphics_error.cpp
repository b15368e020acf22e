/*
 * Raises graphics failures as talvor_runtime_error, either from a printf-style message or because
 * graphics are being loaded in headless mode.
 */
#include "graphics/graphics_error.h"

#include <cstdarg>
#include <string>

#include "util/formatted_text.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Graphics {

void throwGraphicsError(bool withStackTrace, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string text = Shared::Util::formatTextV(format, arguments);
    va_end(arguments);
    // The exception's second argument has the opposite sense of withStackTrace, hence the
    // negation.
    throw talvor_runtime_error(text, !withStackTrace);
}

void refuseInHeadlessMode() {
    if (Shared::Util::headlessMode) {
        throw talvor_runtime_error("Loading graphics in headless server mode not allowed!");
    }
}

}}  // namespace Shared::Graphics
