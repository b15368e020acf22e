#include "platform/posix/download_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/common/file_utils.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/network_log.h"

namespace Shared { namespace Platform {

namespace {

const std::string downloadMark = ".download";
// The unique part mkstemp gives.
const std::size_t uniqueLength = 6;
// An empty download file nobody holds may be one another game made this
// instant and is about to lock; it is taken as cut once it is this old.
const time_t unheldEmptyAgeSeconds = 60;

bool isAbandoned(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || fileLockState(path) != FileLockState::free) {
        return false;
    }
    return st.st_size > 0 || time(nullptr) - st.st_mtime > unheldEmptyAgeSeconds;
}

}  // namespace

DownloadFile::DownloadFile(const std::string &destination) {
    std::string pattern = destination + downloadMark + "-" + std::string(uniqueLength, 'X');
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    descriptor = mkostemp(buffer.data(), O_CLOEXEC);
    if (descriptor < 0) {
        NETWORK_LOG("No download file can be made beside [%s]", destination.c_str());
        return;
    }
    filePath = buffer.data();
    if (!lockFile(descriptor)) {
        NETWORK_LOG("The download file [%s] cannot be locked", filePath.c_str());
    }
}

DownloadFile::~DownloadFile() {
    if (descriptor < 0) {
        return;
    }
    // A file renamed into place is no longer under this name, which no
    // other download is given.
    unlink(filePath.c_str());
    close(descriptor);
}

bool DownloadFile::isDownloadName(const std::string &name) {
    const std::size_t withUnique = downloadMark.size() + 1 + uniqueLength;
    if (name.size() > withUnique && name.compare(name.size() - withUnique, downloadMark.size() + 1,
                                                 downloadMark + "-") == 0) {
        return true;
    }
    return name.size() > downloadMark.size() &&
           name.compare(name.size() - downloadMark.size(), downloadMark.size(), downloadMark) == 0;
}

void DownloadFile::removeAbandoned(const std::string &folder) {
    std::string prefix = folder;
    PlatformCommon::ensureTrailingSlash(prefix);
    DIR *dir = opendir(prefix.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> abandoned;
    while (struct dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (isDownloadName(name) && isAbandoned(prefix + name)) {
            abandoned.push_back(prefix + name);
        }
    }
    closedir(dir);
    for (const std::string &path : abandoned) {
        NETWORK_LOG("Removing the cut download [%s]", path.c_str());
        unlink(path.c_str());
    }
}

}}  // namespace Shared::Platform
