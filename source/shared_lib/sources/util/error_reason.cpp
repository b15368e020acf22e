#include "util/error_reason.h"

namespace Shared { namespace Util {

std::string errorReason(const std::string &errorText) {
    std::string reason = errorText.substr(0, errorText.find("\nStack Trace:"));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
}

}}  // namespace Shared::Util
