/*
 * Turns a peer's file name into one absolute path and decides whether that path lies where
 * transfers are allowed. Callers canonicalise first and pass the result to the confinement check,
 * which compares plain text and therefore relies on links and ".." steps being gone already. Both
 * sides are resolved through the file system at the time of the call.
 */
#include "network/file_transfer_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "larkspur_ftp/larkspur_ftp.h"

namespace Zorvan { namespace Game {

namespace {

std::string workingFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

// Empty when the path is missing or cannot be resolved for another reason.
std::string resolvedExisting(const std::string &path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// Resolves the longest existing leading part of an absolute, folded path and
// keeps the rest as it is: the rest does not exist yet, so no link lies in it.
std::string resolveLinks(const std::string &path) {
    // Steps move from head to tail until the head resolves. If /srv/a links to /data/a, then
    // /srv/a/new/x gives up x and new, and the result is /data/a/new/x.
    std::string head = path;
    std::string tail;
    while (!head.empty() && head != "/") {
        const std::string resolved = resolvedExisting(head);
        if (!resolved.empty()) {
            return resolved == "/" ? "/" + tail : (tail.empty() ? resolved : resolved + "/" + tail);
        }
        const std::size_t slash = head.find_last_of('/');
        const std::string step = head.substr(slash + 1);
        tail = tail.empty() ? step : step + "/" + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
    return "/" + tail;
}

}  // namespace

std::string FileTransferPaths::canonicalPath(const std::string &name, const std::string &baseFolder) {
    // A name with an embedded zero byte is refused because the C calls would stop at that byte
    // while the string comparisons read on.
    if (name.empty() || name.size() > maxNameLength || name.find('\0') != std::string::npos) {
        return "";
    }
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Folded as the file server folds its paths: no ".." climbs above the root.
    return resolveLinks(Shared::Platform::ftpNormalizeVirtualPath(baseFolder.empty() ? workingFolder() : baseFolder, path));
}

bool FileTransferPaths::isConfined(const std::string &canonical, const std::vector<std::string> &folders,
                                   const std::vector<std::string> &files) {
    if (canonical.empty()) {
        return false;
    }
    for (const std::string &folder : folders) {
        const std::string root = folder.empty() ? std::string() : resolvedExisting(folder);
        if (root.empty()) {
            continue;
        }
        // The closing slash keeps /data/maps from admitting /data/maps2, and the size test
        // excludes the folder itself.
        const std::string prefix = root == "/" ? root : root + "/";
        if (canonical.size() > prefix.size() && canonical.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    for (const std::string &file : files) {
        if (!file.empty() && canonicalPath(file) == canonical) {
            return true;
        }
    }
    return false;
}

}}  // namespace Zorvan::Game
