#pragma once

#include <string>

namespace Shared { namespace Platform {

// Appends one line per frame of the calling thread's stack, innermost first:
// the frame's instruction address in signed decimal, "|", the path of the
// module holding it (or "Unknown module"), "|", the function name with "()"
// (or "Unknown function"), and a line feed. With the machine context of a
// signal (a ucontext_t) the walk starts at the interrupted instruction, so the
// frames of the signal handling itself are left out; framesToSkip further
// frames are dropped from the start.
void appendStackFrames(std::string &text, const void *signalContext, int framesToSkip);

// The line appendStackFrames writes for one address.
void appendStackFrameLine(std::string &text, const void *address);

// The interrupted instruction of a signal's machine context, or null.
const void *signalContextInstruction(const void *signalContext);
// Whether the fault of a signal's machine context was a write (page faults
// report it in the error code); false when unknown.
bool signalContextWasWrite(const void *signalContext);

}}  // namespace Shared::Platform
