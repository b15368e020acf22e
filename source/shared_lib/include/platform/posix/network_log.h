#pragma once

#include <cstdarg>
#include <cstdio>

#include "util/system_flags.h"

// A line of the given debug type, formatted only when the type is enabled and
// ended here: the formats carry no line end of their own, and a line left open
// would run into the next line of the log. The format is always the caller's
// literal.
#define ZORVAN_NETWORK_LOG(type, format, ...)                                                 \
    do {                                                                                      \
        if (::Shared::Util::SystemFlags::getFlagsForType(::Shared::Util::SystemFlags::type) \
                .enabled) {                                                                   \
            ::Shared::Util::SystemFlags::handleDebug(::Shared::Util::SystemFlags::type,      \
                                                     format "\n" __VA_OPT__(, ) __VA_ARGS__); \
        }                                                                                     \
    } while (0)

#define NETWORK_LOG(...) ZORVAN_NETWORK_LOG(debugNetwork, __VA_ARGS__)
#define NETWORK_ERROR_LOG(...) ZORVAN_NETWORK_LOG(debugError, __VA_ARGS__)

namespace Shared { namespace Platform {

// A console line for a developer watching the transport: shown in verbose mode
// ("--verbose") only. The format is always the caller's literal.
inline void printNetworkVerbose(const char *format, ...) __attribute__((format(printf, 1, 2)));
inline void printNetworkVerbose(const char *format, ...) {
    if (!::Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

}}  // namespace Shared::Platform
