#include "util/talvor_runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace Shared { namespace Platform {

bool disableBacktrace = false;

namespace {

const int maxFrames = 128;

// The demangled name of a symbol, or the raw text when it is not a C++ name.
std::string demangle(const char *name) {
    if (name == nullptr) {
        return "";
    }
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// One frame in the layout of the traces our tools read:
// return address, three parameter words, symbol!module, source(line), displacement.
// glibc gives neither the parameter words nor source lines, so those stay 0 and
// empty; the layout stays the same.
std::string describeFrame(void *address) {
    Dl_info info{};
    const bool found = dladdr(address, &info) != 0;
    const std::string symbol = found ? demangle(info.dli_sname) : std::string();
    const char *module = found && info.dli_fname != nullptr ? info.dli_fname : "";
    const long displacement =
        found && info.dli_saddr != nullptr ? static_cast<long>(static_cast<char *>(address) - static_cast<char *>(info.dli_saddr)) : 0L;
    char line[8096];
    std::snprintf(line, sizeof(line), "%08lx %08lx %08lx %08lx %s!%s %s(%lu) %+ld\n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)), 0UL, 0UL, 0UL, symbol.c_str(), module, "", 0UL,
                  displacement);
    return line;
}

}  // namespace

std::string captureStackTrace() {
    std::string trace = "\nStack Trace:\n";
    if (disableBacktrace) {
        return trace + "disabled...";
    }
    void *frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    for (int i = 0; i < count; ++i) {
        trace += describeFrame(frames[i]);
    }
    return trace;
}

talvor_runtime_error::talvor_runtime_error(const std::string &message, bool noStackTrace)
    : std::runtime_error(noStackTrace ? message : message + captureStackTrace()),
      bareMessage(message),
      noStackTrace(noStackTrace) {}

}}  // namespace Shared::Platform
