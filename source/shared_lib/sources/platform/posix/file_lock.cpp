/*
 * Takes advisory locks on whole files with flock and tells whether a file is locked: the probe
 * opens the file, tries the same non-blocking lock and gives it back by closing.
 */
#include "platform/posix/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Shared { namespace Platform {

bool lockFile(int descriptor) { return descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

FileLockState fileLockState(const std::string &path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Any open that fails, one refused because the path is a symbolic link included, counts as
    // missing.
    if (file < 0) {
        return FileLockState::missing;
    }
    const bool free = lockFile(file);
    close(file);
    return free ? FileLockState::free : FileLockState::held;
}

}}  // namespace Shared::Platform
