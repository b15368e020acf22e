#include "platform/posix/download_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/common/file_utils.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/network_log.h"

namespace Shared { namespace Platform {

namespace {

// A hidden name, which no catalogue, host or folder list gives an item, and
// a form no player gives a file: "." + the destination's name + ".download-"
// + the unique part mkstemp gives.
const std::string downloadMark = ".download-";
const std::size_t uniqueLength = 6;

bool isUniqueCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
const int makeAttempts = 8;

bool isLinked(int descriptor) {
    struct stat st;
    return fstat(descriptor, &st) == 0 && st.st_nlink > 0;
}

// Removed under its lock, so that a game whose new file this start took for
// a cut one sees, once it holds the lock itself, that the file is gone.
void removeIfAbandoned(const std::string &path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) {
        return;
    }
    struct stat held;
    struct stat named;
    if (lockFile(file) && fstat(file, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink > 0 &&
        lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
        NETWORK_LOG("Removing the cut download [%s]", path.c_str());
        unlink(path.c_str());
    }
    close(file);
}

}  // namespace

DownloadFile::DownloadFile(const std::string &destination) {
    for (int attempt = 0; attempt < makeAttempts && descriptor < 0; ++attempt) {
        std::string pattern = PlatformCommon::extractDirectoryPath(destination) + "." +
                              PlatformCommon::extractFileNameFromPath(destination) + downloadMark +
                              std::string(uniqueLength, 'X');
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int made = mkostemp(buffer.data(), O_CLOEXEC);
        if (made < 0) {
            break;
        }
        // A start beside this game may hold the new file a moment, taking it
        // for a cut one, and remove it: then another is made.
        if (flock(made, LOCK_EX) == 0 && isLinked(made)) {
            descriptor = made;
            filePath = buffer.data();
        } else {
            close(made);
        }
    }
    if (descriptor < 0) {
        NETWORK_LOG("No download file can be made beside [%s]", destination.c_str());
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
    const std::size_t tail = downloadMark.size() + uniqueLength;
    if (name.size() < 2 + tail || name[0] != '.' ||
        name.compare(name.size() - tail, downloadMark.size(), downloadMark) != 0) {
        return false;
    }
    for (std::size_t i = name.size() - uniqueLength; i < name.size(); ++i) {
        if (!isUniqueCharacter(name[i])) {
            return false;
        }
    }
    return true;
}

void DownloadFile::removeAbandoned(const std::string &folder) {
    std::string prefix = folder;
    PlatformCommon::ensureTrailingSlash(prefix);
    DIR *dir = opendir(prefix.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> found;
    while (struct dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (isDownloadName(name)) {
            found.push_back(prefix + name);
        }
    }
    closedir(dir);
    for (const std::string &path : found) {
        removeIfAbandoned(path);
    }
}

}}  // namespace Shared::Platform
