/*
 * Supplies the libpng callbacks: an error is recorded and control jumps back to the caller's
 * setjmp point, while a warning is printed only in verbose mode.
 */
#include "graphics/png_errors.h"

#include <cstdio>

#include "util/system_flags.h"

namespace Shared { namespace Graphics {

void PNGCBAPI recordPngError(png_structp png, png_const_charp message) {
    PngErrorRecord *record = static_cast<PngErrorRecord *>(png_get_error_ptr(png));
    if (record != nullptr) {
        std::snprintf(record->message, sizeof(record->message), "%s", message != nullptr ? message : "");
    }
    // libpng requires that an error handler does not return. The message has to be copied before
    // the jump, because nothing after it runs.
    png_longjmp(png, 1);
}

void PNGCBAPI reportPngWarning(png_structp, png_const_charp message) {
    if (Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
        std::fprintf(stderr, "libpng: %s\n", message != nullptr ? message : "");
    }
}

}}  // namespace Shared::Graphics
