/*
 * Makes an empty file under a new name with one open() call, reports the outcome and leaves no
 * descriptor open.
 */
#include "screenshot_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Shared { namespace Z3mViewer {

FileClaim claimNewFile(const std::string &path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return errno == EEXIST ? FileClaim::taken : FileClaim::failed;
    }
    close(descriptor);
    return FileClaim::claimed;
}

}}  // namespace Shared::Z3mViewer
