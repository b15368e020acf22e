#pragma once

#include <cstdarg>
#include <string>

// printf formatting into a string of whatever length the result has. Only for
// the program's own literal formats (the attribute lets the compiler check
// them); text from outside goes in through "%s" or CheckedTextFormat.
namespace Shared { namespace Util {

std::string formatText(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatTextV(const char *format, va_list arguments) __attribute__((format(printf, 1, 0)));

}}  // namespace Shared::Util
