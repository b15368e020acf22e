#include "util/system_flags_type.h"

#include "platform/sdl/mutex.h"

namespace Shared { namespace Util {

SystemFlagsType::SystemFlagsType(const SystemFlagsType &other)
    : debugType(other.debugType),
      enabled(other.enabled),
      fileStream(other.fileStream),
      logFilePath(other.logFilePath),
      fileStreamOwner(false),
      mutex(other.mutex) {}

SystemFlagsType &SystemFlagsType::operator=(const SystemFlagsType &other) {
    if (this == &other) {
        return *this;
    }
    // Taking over the stream this record already has (a borrower's copy of our
    // own stream) keeps our ownership; anything else gives our stream up first.
    const bool sameStream = fileStream != nullptr && fileStream == other.fileStream;
    if (!sameStream) {
        Close();
        fileStream = other.fileStream;
        mutex = other.mutex;
    }
    debugType = other.debugType;
    enabled = other.enabled;
    logFilePath = other.logFilePath;
    return *this;
}

SystemFlagsType::~SystemFlagsType() { Close(); }

void SystemFlagsType::Close() {
    if (fileStreamOwner) {
        if (fileStream != nullptr && fileStream->is_open()) {
            fileStream->close();
        }
        delete fileStream;
        delete mutex;
    }
    fileStream = nullptr;
    mutex = nullptr;
    fileStreamOwner = false;
}

}}  // namespace Shared::Util
