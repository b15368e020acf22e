#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "ftp_core_state.h"

namespace Shared { namespace Platform {

std::string ftpNormalizeVirtualPath(const std::string &workingDir, const std::string &path) {
    const std::string joined = (!path.empty() && path[0] == '/') ? path : workingDir + "/" + path;
    // Components are resolved one by one, so that no run of ".." can climb above
    // the virtual root, whatever separators or dots the client sends.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string &part : parts) {
        result += "/" + part;
    }
    return result.empty() ? "/" : result;
}

std::string ftpJoinRealPath(const std::string &ftpRoot, const std::string &virtualPath) {
    const std::string joined = ftpRoot + "/" + virtualPath;
    std::string result;
    for (char c : joined) {
        if (c == '/' && !result.empty() && result.back() == '/') {
            continue;
        }
        result.push_back(c);
    }
    if (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    return result;
}

namespace LarkspurInternal {

namespace {

// The path with every link the host file system follows resolved; empty when
// it cannot be resolved.
std::string resolvedPath(const std::string &path) {
    char *resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::string();
    }
    const std::string result = resolved;
    free(resolved);
    return result;
}

bool liesUnder(const std::string &path, const std::string &root) {
    if (path.compare(0, root.size(), root) != 0) {
        return false;
    }
    return path.size() == root.size() || path[root.size()] == '/' || root == "/";
}

// A lexical real path made safe against links: the existing path resolved, or,
// for a name not there yet (a file to store, a folder to make), its resolved
// parent with the name appended. Empty when it leaves the root, also through a
// link inside it, or when its last component is a link that leads nowhere.
std::string confinedRealPath(const std::string &ftpRoot, const std::string &lexicalPath) {
    const std::string root = resolvedPath(ftpRoot);
    if (root.empty()) {
        return std::string();
    }
    std::string resolved = resolvedPath(lexicalPath);
    if (resolved.empty()) {
        struct stat st;
        const std::size_t slash = lexicalPath.find_last_of('/');
        if (errno != ENOENT || lstat(lexicalPath.c_str(), &st) == 0 || slash == std::string::npos) {
            return std::string();
        }
        const std::string parent = resolvedPath(slash == 0 ? "/" : lexicalPath.substr(0, slash));
        if (parent.empty()) {
            return std::string();
        }
        resolved = (parent == "/" ? "" : parent) + lexicalPath.substr(slash);
    }
    return liesUnder(resolved, root) ? resolved : std::string();
}

}  // namespace

std::string ftpGetRealPath(int sessionId, const std::string &path) {
    FtpAccount account;
    if (!loggedInAccount(sessionId, account)) {
        return std::string();
    }
    const FtpSession &session = core().sessions[sessionId];
    const std::string virtualPath = ftpNormalizeVirtualPath(session.workingDir, path);
    const std::string realPath = confinedRealPath(account.ftpRoot, ftpJoinRealPath(account.ftpRoot, virtualPath));
    trace("#1 ftpGetRealPath id = %d path [%s] ftpRoot [%s] sessions[id].workingDir [%s] normalize = %d\n", sessionId,
          path.c_str(), account.ftpRoot.c_str(), session.workingDir.c_str(), 1);
    trace("#2 ftpGetRealPath path [%s] ftpRoot [%s] pathScratchBuf [%s]\n", path.c_str(), account.ftpRoot.c_str(),
          realPath.c_str());
    return realPath;
}

bool ftpStatPath(const std::string &realPath, FtpPathInfo &info) {
    struct stat st;
    if (realPath.empty() || stat(realPath.c_str(), &st) != 0) {
        return false;
    }
    // Sizes travel as 32-bit values: a file that does not fit is as good as absent.
    if (st.st_size < 0 || st.st_size > 0x7fffffff) {
        return false;
    }
    info.type = S_ISREG(st.st_mode) ? 1 : (S_ISDIR(st.st_mode) ? 2 : 4);
    info.size = static_cast<uint32_t>(st.st_size);
    info.links = static_cast<uint32_t>(st.st_nlink);
    struct tm local;
    const time_t modified = st.st_mtime;
    if (localtime_r(&modified, &local) == nullptr) {
        return false;
    }
    info.year = local.tm_year + 1900;
    info.month = local.tm_mon + 1;
    info.day = local.tm_mday;
    info.hour = local.tm_hour;
    info.minute = local.tm_min;
    info.second = local.tm_sec;
    return true;
}

}  // namespace LarkspurInternal
}}  // namespace Shared::Platform
