/*
 * Works out which folder files are written to or read from. Writable roots come from the path
 * cache first, then from the environment variable, and getGameUserWritePath adds the user data
 * setting as a last resort. Core data files are searched for in the mod folder, then the user data
 * root, then the base path. Folders end in a separator or are empty, so callers can append a file
 * name directly.
 */
#include "facilities/game_paths.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "global/config.h"
#include "platform/common/cache_manager.h"
#include "platform/common/file_utils.h"
#include "util/system_flags.h"

using Shared::PlatformCommon::CacheManager;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::isFileReadable;

namespace Zorvan { namespace Game {

const char *const gamePathKindData = "data";
const char *const gamePathKindIni = "ini";
const char *const gamePathKindLogs = "logs";
const char *const gamePathCacheKey = "pathCache_";
const char *const gameDataEnvironmentVariable = "RAVAVEZORI";
const char *const currentModRuntimeKey = "current_mod_name";

namespace {

// Environment values longer than this are not paths anyone set on purpose.
const size_t maxEnvironmentPathLength = 8095;

bool endsWithSeparator(const std::string &path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Empty has to stay empty: it means "not known" to the callers, and a lone "/" would name the root
// of the file system.
std::string withSlashUnlessEmpty(std::string path) {
    if (!path.empty() && !endsWithSeparator(path)) {
        path += "/";
    }
    return path;
}

std::string cachedPath(const std::string &kind) {
    typedef std::map<std::string, std::string> PathCache;
    // The lock is held until the found text has been copied into the return value, so no reference
    // into the shared map leaves this function.
    Shared::Platform::MutexLocker lock(CacheManager::getMutexForItem<PathCache>(gamePathCacheKey), CODE_AT_LINE);
    const PathCache &cache = CacheManager::getCachedItem<PathCache>(gamePathCacheKey);
    const auto found = cache.find(kind);
    return found == cache.end() ? std::string() : found->second;
}

}  // namespace

std::string getGameReadWritePath(const std::string &kind) {
    std::string path;
    if (!kind.empty()) {
        path = withSlashUnlessEmpty(cachedPath(kind));
    }
    // Reached for an empty kind, for a kind that is not in the cache and for one recorded with an
    // empty path.
    if (path.empty()) {
        const char *value = std::getenv(gameDataEnvironmentVariable);
        if (value != nullptr) {
            path = std::string(value).substr(0, maxEnvironmentPathLength);
        }
        path = withSlashUnlessEmpty(path);
    }
    return path;
}

std::string getGameUserWritePath() {
    const std::string logs = getGameReadWritePath(gamePathKindLogs);
    return !logs.empty() ? logs : withSlashUnlessEmpty(Config::getInstance().getString("UserData_Root", ""));
}

std::string getGameCustomCoreDataPath(std::string basePath, const std::string &filePath) {
    if (!basePath.empty()) {
        ensureTrailingSlash(basePath);
    }
    const std::string userData =
        withSlashUnlessEmpty(Config::getInstance().getString("UserData_Root", ""));
    const std::string modPath = withSlashUnlessEmpty(Config::getRuntimeValue(currentModRuntimeKey));
    const bool verbose = Shared::Util::SystemFlags::VERBOSE_MODE_ENABLED;
    if (verbose) {
        std::printf("Looking for [%s] in\n#1: [%s]\n#2: [%s]\n#3: [%s]\n", filePath.c_str(), modPath.c_str(),
                    userData.c_str(), basePath.c_str());
    }
    std::string result;
    // With the mod folder "mods/x" and the file "menu/a.png", "mods/x/menu/a.png" is tried first.
    // An empty filePath skips the readability test, so the first folder that is set wins.
    if (!modPath.empty() && (filePath.empty() || isFileReadable(modPath + filePath))) {
        result = modPath + filePath;
    } else if (!userData.empty() && (filePath.empty() || isFileReadable(userData + filePath))) {
        result = userData + filePath;
    } else {
        // Returned without a test, so the caller still has to cope with a file that is not there.
        result = basePath + filePath;
    }
    if (verbose) {
        std::printf("result [%s]\n", result.c_str());
    }
    return result;
}

}}  // namespace Zorvan::Game
