#include "platform/common/stack_frames.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <ucontext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Shared { namespace Platform {

namespace {

const int maxFrames = 256;

std::string readableSymbol(const char *name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

}  // namespace

const void *signalContextInstruction(const void *signalContext) {
#if defined(__x86_64__)
    if (signalContext != nullptr) {
        const ucontext_t *context = static_cast<const ucontext_t *>(signalContext);
        return reinterpret_cast<const void *>(context->uc_mcontext.gregs[REG_RIP]);
    }
#else
    (void)signalContext;
#endif
    return nullptr;
}

bool signalContextWasWrite(const void *signalContext) {
#if defined(__x86_64__)
    if (signalContext != nullptr) {
        const ucontext_t *context = static_cast<const ucontext_t *>(signalContext);
        // Bit 1 of the page-fault error code is set for a write access.
        return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    }
#else
    (void)signalContext;
#endif
    return false;
}

void appendStackFrameLine(std::string &text, const void *address) {
    text += std::to_string(static_cast<int64_t>(reinterpret_cast<intptr_t>(address)));
    text += "|";
    Dl_info info{};
    const bool found = dladdr(address, &info) != 0;
    if (found && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
        text += info.dli_fname;
        text += "|";
    } else {
        text += "Unknown module|";
    }
    if (found && info.dli_sname != nullptr) {
        // A demangled C++ name carries its parameter list; a C name gets "()".
        const std::string name = readableSymbol(info.dli_sname);
        text += name;
        if (name.empty() || name.back() != ')') {
            text += "()";
        }
    } else {
        text += "Unknown function";
    }
    text += "\n";
}

// This function's own frame is not part of the caller's stack. It is the
// first one a plain walk returns, but a sanitizer's wrapper around the walk
// can stand before it, so the frame is found by the function it lies in.
static int firstFrameAfterThisFunction(void *const *frames, int count) {
    const int searched = std::min(count, 4);
    for (int i = 0; i < searched; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) != 0 &&
            info.dli_saddr == reinterpret_cast<void *>(&appendStackFrames)) {
            return i + 1;
        }
    }
    return std::min(count, 1);
}

void appendStackFrames(std::string &text, const void *signalContext, int framesToSkip) {
    void *frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    int first = 0;
    const void *interrupted = signalContextInstruction(signalContext);
    if (interrupted != nullptr) {
        // The walk passes through the handler and the signal trampoline before
        // it reaches the interrupted frame; the trace begins there.
        first = count;
        for (int i = 0; i < count; ++i) {
            if (frames[i] == interrupted) {
                first = i;
                break;
            }
        }
        if (first == count) {
            if (framesToSkip > 0) {
                --framesToSkip;
            } else {
                appendStackFrameLine(text, interrupted);
            }
            first = 0;
        }
    } else {
        first = firstFrameAfterThisFunction(frames, count);
    }
    for (int i = first; i < count; ++i) {
        if (framesToSkip > 0) {
            --framesToSkip;
            continue;
        }
        appendStackFrameLine(text, frames[i]);
    }
}

}}  // namespace Shared::Platform
