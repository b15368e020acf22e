#pragma once

#include "util/system_flags.h"

// A line of the given debug type, formatted only when the type is enabled. The
// format is always the caller's literal.
#define ZORVAN_NETWORK_LOG(type, ...)                                                         \
    do {                                                                                      \
        if (::Shared::Util::SystemFlags::getFlagsForType(::Shared::Util::SystemFlags::type) \
                .enabled) {                                                                   \
            ::Shared::Util::SystemFlags::handleDebug(::Shared::Util::SystemFlags::type,      \
                                                     __VA_ARGS__);                            \
        }                                                                                     \
    } while (0)

#define NETWORK_LOG(...) ZORVAN_NETWORK_LOG(debugNetwork, __VA_ARGS__)
#define NETWORK_ERROR_LOG(...) ZORVAN_NETWORK_LOG(debugError, __VA_ARGS__)
