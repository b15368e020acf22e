#pragma once

#include <stdexcept>
#include <string>

namespace Shared { namespace Platform {

// When set (by "--disable-backtrace"), errors carry the trace header and
// "disabled..." instead of a walked stack.
extern bool disableBacktrace;

// The text of the calling thread's call stack: "\nStack Trace:\n" followed by one
// line per frame. Safe to call from any thread; takes no lock.
std::string captureStackTrace();

// The one exception type of the system. Unless built with noStackTrace, the
// message carries the raising thread's stack after the text, so that a report
// points at the failing code.
class talvor_runtime_error : public std::runtime_error {
public:
    explicit talvor_runtime_error(const std::string &message, bool noStackTrace = false);
    ~talvor_runtime_error() override = default;

    // True when the message already carries a stack trace.
    bool wantStackTrace() const { return !noStackTrace; }
    // The message as it was raised, without the stack trace what() appends:
    // what a player reads (what() stays whole for logs and reports).
    const std::string &message() const { return bareMessage; }

private:
    std::string bareMessage;
    bool noStackTrace;
};

}}  // namespace Shared::Platform
