#pragma once

#include <exception>
#include <string>

namespace Shared { namespace Util {

// The reason an error's text gives, for the person who caused it: the text
// without the stack traces a talvor_runtime_error carries (an error raised
// again with the text of the one it caught carries that one's trace in the
// middle), without the source places ("In [file::function Line: N]") and the
// errno the handlers add, without blank lines and trailing line breaks. What
// the program logs and reports keeps the whole text.
std::string errorReason(const std::string &errorText);
// The same of a caught error: a talvor_runtime_error's message without the
// trace its what() appends, any other error's what().
std::string errorReason(const std::exception &error);

// The text for a box of the tools' toolkit, which sizes itself to its text:
// lines longer than columns characters broken (at a blank where there is
// one), at most rows lines, the last of a longer text ending with "…".
std::string textForToolBox(const std::string &text, size_t columns = 100, size_t rows = 30);

}}  // namespace Shared::Util
