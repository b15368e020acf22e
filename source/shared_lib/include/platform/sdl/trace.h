#pragma once

#include <cstring>

#include "util/system_flags.h"

namespace Shared { namespace Platform {

// The part of a source path after its last separator, as the "In [%s::%s Line: %d]"
// trace lines name the file. Points into the path, so __FILE__ needs no copy.
inline const char *traceFileName(const char *sourcePath) {
    const char *slash = std::strrchr(sourcePath, '/');
    const char *backslash = std::strrchr(sourcePath, '\\');
    const char *last = slash > backslash ? slash : backslash;
    return last != nullptr ? last + 1 : sourcePath;
}

// Whether lines of the system debug type are wanted; checked before one is built.
inline bool systemTraceEnabled() {
    return Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugSystem).enabled;
}

}}  // namespace Shared::Platform
