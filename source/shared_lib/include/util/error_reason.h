#pragma once

#include <string>

namespace Shared { namespace Util {

// The reason an error's text gives, for the person who caused it: the text
// without the stack trace a talvor_runtime_error may carry after it, and
// without trailing line breaks.
std::string errorReason(const std::string &errorText);

}}  // namespace Shared::Util
