#include "platform/common/folder_scan.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/common/wildcard.h"
#include "util/text_search.h"

namespace Shared { namespace PlatformCommon {

using Shared::Util::textEndsWith;

namespace {

// Releases the expansion's block however the copy of its entries ends.
class WildcardExpansion {
public:
    WildcardExpansion(const std::string &pattern, bool foldersOnly) : result() {
        status = expandWildcards(pattern.c_str(), foldersOnly ? kWildcardFoldersOnly : 0, nullptr, &result);
    }
    ~WildcardExpansion() { freeWildcardResult(&result); }
    WildcardExpansion(const WildcardExpansion &) = delete;
    WildcardExpansion &operator=(const WildcardExpansion &) = delete;

    std::vector<std::string> entries() const {
        if (status == kWildcardOutOfMemory || result.pathList == nullptr) {
            return {};
        }
        return std::vector<std::string>(result.pathList, result.pathList + result.pathCount);
    }

private:
    WildcardResult result;
    int status;
};

bool linkStatus(const std::string &path, struct stat &status) {
    std::string systemPath(path);
    // Content written on Windows separates with '\\'; the system only knows '/'.
    std::replace(systemPath.begin(), systemPath.end(), '\\', '/');
    if (systemPath.size() > 1 && systemPath.back() == '/') {
        systemPath.pop_back();
    }
    return !systemPath.empty() && lstat(systemPath.c_str(), &status) == 0;
}

}  // namespace

std::vector<std::string> listMatchingEntries(const std::string &pattern, bool foldersOnly) {
    return WildcardExpansion(pattern, foldersOnly).entries();
}

std::string withoutTrailingStarDot(const std::string &searchPath) {
    if (searchPath.size() > 1 && textEndsWith(searchPath, "*.")) {
        return searchPath.substr(0, searchPath.size() - 1);
    }
    return searchPath;
}

bool isSymbolicLink(const std::string &path) {
    struct stat status;
    return linkStatus(path, status) && S_ISLNK(status.st_mode);
}

bool isRealFolder(const std::string &path) {
    struct stat status;
    return linkStatus(path, status) && S_ISDIR(status.st_mode);
}

}}  // namespace Shared::PlatformCommon
