#include "util/formatted_text.h"

#include <cstdio>

namespace Shared { namespace Util {

std::string formatText(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatTextV(format, arguments);
    va_end(arguments);
    return text;
}

std::string formatTextV(const char *format, va_list arguments) {
    // Most texts fit the first try; a longer one is formatted again at its
    // measured length instead of being cut.
    char small[512];
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(small, sizeof(small), format, measured);
    va_end(measured);
    if (length < 0) {
        return std::string();
    }
    if (static_cast<size_t>(length) < sizeof(small)) {
        return std::string(small, static_cast<size_t>(length));
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    va_list again;
    va_copy(again, arguments);
    std::vsnprintf(&text[0], text.size(), format, again);
    va_end(again);
    text.resize(static_cast<size_t>(length));
    return text;
}

}}  // namespace Shared::Util
