/*
 * Sums the contents of the files below one folder or several roots and remembers the answers. Each
 * query becomes a key pair; a sum is looked for in memory, then in a cache file, and the tree is
 * walked only when both fail, while per-file lists are kept in memory alone. A caller that passes
 * its own checksum or list gets the files added to it, and the caches are then neither read nor
 * written. An answer held in memory is returned without a look at the folders, so after files
 * change the query has to be cleared or, for a sum, asked with forceNoCache.
 */
#include "platform/common/folder_checksum.h"

#include "platform/common/cache_manager.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_scan.h"
#include "platform/sdl/mutex.h"
#include "util/checksum.h"
#include "util/system_flags.h"
#include "util/text_search.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Util::Checksum;
using Shared::Util::SystemFlags;
using Shared::Util::textEndsWith;

namespace Shared { namespace PlatformCommon {

// The first half of a key pair: it selects the map item in CacheManager and is also part of what
// the cache file name is made from. Sums and lists need separate names because they live in maps
// of different types, and the roots queries have their own so that their key texts cannot meet
// those of single-path queries.
const char *const kCrcCacheFileTreeRoots = "CRC_Cache_FileTree1";
const char *const kCrcCacheFileTree = "CRC_Cache_FileTree2";
const char *const kCrcCacheFileTreeListRoots = "CRC_Cache_FileTreeList1";
const char *const kCrcCacheFileTreeList = "CRC_Cache_FileTreeList2";

namespace {

// Tested ahead of each log call, so the arguments are only put together while the system log is
// on.
bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// ---- The in-memory maps ----
// Queries run on the main, network, pre-cache and worker threads at once, so
// every look-up, store and removal holds the map's item mutex.

template <typename Map>
bool findInMemory(const CrcCacheKeys &keys, typename Map::mapped_type &value) {
    // The value is copied out while the lock is held; a reference into the map could be changed or
    // erased by another thread once the lock is gone. On a miss the value stays as it was, which
    // listQuery relies on when it goes on to fill the same list.
    MutexLocker lock(CacheManager::getMutexForItem<Map>(keys.first), CODE_AT_LINE);
    const Map &map = CacheManager::getCachedItem<Map>(keys.first);
    const auto found = map.find(keys.second);
    if (found == map.end()) {
        return false;
    }
    value = found->second;
    return true;
}

// Replaces an earlier answer under the same key. The lock covers this one store and not the walk
// before it, so two threads that miss at the same moment both walk the tree, and the later store
// is the one that stays.
template <typename Map>
void storeInMemory(const CrcCacheKeys &keys, const typename Map::mapped_type &value) {
    MutexLocker lock(CacheManager::getMutexForItem<Map>(keys.first), CODE_AT_LINE);
    CacheManager::getCachedItem<Map>(keys.first)[keys.second] = value;
}

// Erasing a key that the map does not hold does nothing, so a query may be cleared before it was
// ever asked.
template <typename Map>
void eraseInMemory(const CrcCacheKeys &keys) {
    MutexLocker lock(CacheManager::getMutexForItem<Map>(keys.first), CODE_AT_LINE);
    CacheManager::getCachedItem<Map>(keys.first).erase(keys.second);
}

// ---- The walk ----

// A file that folder sums take. Folders (links to them too) are walked, not
// summed.
bool isSummedFile(const std::string &entry, const std::string &filter) {
    // These are all tests on the end of the path. The dot test drops "." and "..", and with them
    // files whose names end in a dot; the ".git" test drops "old.git" as well as ".git". With the
    // filter ".xml", "data/unit.xml" is taken and "data/unit.xml.bak" is not.
    return !isdir(entry) && !textEndsWith(entry, ".") && !textEndsWith(entry, ".git") &&
           textEndsWith(entry, filter);
}

// Calls visit(path) for every summed file below the search path: each
// folder's own files in listing order, then each sub-folder's in turn.
template <typename Visit>
void visitSummedFiles(const std::string &searchPath, const std::string &filter, Visit &visit) {
    // The name part of the search path limits this level only, for files and folders alike. With
    // "data/m*" the walk enters "data/maps" but not "data/units", and inside "data/maps" it looks
    // at everything, because the recursion below asks for "*".
    const std::string pattern = withoutTrailingStarDot(searchPath);
    for (const std::string &entry : listMatchingEntries(pattern, false)) {
        if (isSummedFile(entry, filter)) {
            visit(entry);
        }
    }
    // Taken by value, since ensureTrailingSlash changes the string in place.
    for (std::string folder : listMatchingEntries(pattern, true)) {
        // A link may point back up the tree: following it could never end.
        if (isSymbolicLink(folder)) {
            if (systemLogOn()) {
                SystemFlags::handleDebug(SystemFlags::debugSystem,
                                         "In [%s::%s Line: %d] not entering folder link [%s]\n", __FILE__,
                                         __FUNCTION__, __LINE__, folder.c_str());
            }
            continue;
        }
        ensureTrailingSlash(folder);
        visitSummedFiles(folder + "*", filter, visit);
    }
}

void queueSummedFiles(const std::string &searchPath, const std::string &filter, Checksum &checksum) {
    // Given a name because visitSummedFiles takes its visitor by non-const reference, which a
    // temporary cannot bind to. The same visitor is handed down through the whole recursion, so
    // each level adds to the one checksum.
    auto queue = [&checksum](const std::string &path) { checksum.addFile(path); };
    visitSummedFiles(searchPath, filter, queue);
}

// Each file gets a Checksum of its own, so that its entry covers that file alone. Entries are
// added behind what the list already holds, in the order of the walk.
void appendFileSums(const std::string &searchPath, const std::string &filter, FileChecksumList &list) {
    auto append = [&list](const std::string &path) {
        // Through getSum, so that a file read by any other query is not read again.
        Checksum fileSum;
        fileSum.addFile(path);
        list.emplace_back(path, fileSum.getSum());
    };
    visitSummedFiles(searchPath, filter, append);
}

std::string rootsKeyText(const std::vector<std::string> &roots, const std::string &searchText,
                         const std::string &filter) {
    std::string text;
    for (const std::string &root : roots) {
        text += root + searchText + "_" + filter + "_";
    }
    return text;
}

// ---- Sum queries ----

// A sum kept in memory, else one from a valid cache file (then kept in memory).
bool findCachedSum(const CrcCacheKeys &keys, uint32_t &sum) {
    // Memory comes first, so once a sum is held there the cache file is not consulted again until
    // the query is cleared.
    if (findInMemory<FolderSumMap>(keys, sum)) {
        return true;
    }
    const std::string cacheFile = getFormattedCRCCacheFileName(keys);
    // The log texts print forceNoCache as a fixed 0 because sumQuery comes here only when that
    // flag is false.
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "-------------- In [%s::%s Line: %d] looking for cached CRC file [%s] for [%s] "
                                 "forceNoCache = %d -----------\n",
                                 __FILE__, __FUNCTION__, __LINE__, cacheFile.c_str(), keys.second.c_str(), 0);
    }
    // The sum is passed in to be filled. When the first half of the result is false, the caller
    // must not use it; sumQuery then ignores it and starts a fresh walk.
    if (!hasCachedFileCRCValue(cacheFile, sum).first) {
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem,
                                     "In [%s::%s] scanning folders DID NOT FIND CACHED FILE checksum for cacheKey "
                                     "[%s] forceNoCache = %d\n",
                                     __FILE__, __FUNCTION__, keys.second.c_str(), 0);
        }
        return false;
    }
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] scanning folders found CACHED FILE checksum = %u for cacheKey "
                                 "[%s] forceNoCache = %d\n",
                                 __FILE__, __FUNCTION__, __LINE__, sum, keys.second.c_str(), 0);
    }
    storeInMemory<FolderSumMap>(keys, sum);
    return true;
}

// The sum of the queued files, kept in memory and in the query's cache file.
uint32_t finishSumQuery(const CrcCacheKeys &keys, Checksum &working) {
    // The total is worked out here, over the files that the walk has queued.
    const uint32_t sum = working.getFileListSum();
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s] scanning ending checksum = %u for cacheKey [%s] fileCount = %d\n",
                                 __FILE__, __FUNCTION__, sum, keys.second.c_str(),
                                 static_cast<int>(working.getFileList().size()));
    }
    storeInMemory<FolderSumMap>(keys, sum);
    // Written even when the caller asked for forceNoCache, so a forced query also renews what
    // later, unforced queries will find in memory and on disk.
    saveCrcCacheFile(getFormattedCRCCacheFileName(keys), sum, keys.first + keys.second);
    return sum;
}

// Queues the files of every search path on the caller's checksum when one is
// given (0 is returned), else answers the query.
template <typename QueueFiles>
uint32_t sumQuery(const CrcCacheKeys &keys, Checksum *recursiveChecksum, bool forceNoCache, QueueFiles queueFiles) {
    // This test has to precede the look-up: the caller's checksum needs the files themselves, and
    // a remembered total could not be merged into it. The returned 0 is no sum; the caller gets
    // the total from its own checksum when it has queued everything.
    if (recursiveChecksum != nullptr) {
        queueFiles(*recursiveChecksum);
        return 0;
    }
    uint32_t sum = 0;
    // The flag skips the look-up only. The result of the walk is still stored by finishSumQuery.
    if (!forceNoCache && findCachedSum(keys, sum)) {
        return sum;
    }
    Checksum working;
    queueFiles(working);
    return finishSumQuery(keys, working);
}

// ---- List queries ----

// Continues the caller's list when one is given, else answers the query.
template <typename AppendFiles>
FileChecksumList listQuery(const CrcCacheKeys &keys, const FileChecksumList *previous, AppendFiles appendFiles) {
    FileChecksumList list;
    // What comes out here depends on the list passed in and not only on the key, so it must not be
    // stored: a later plain query with the same key would get the caller's earlier entries too.
    // The list passed in is copied and left unchanged.
    if (previous != nullptr) {
        list = *previous;
        appendFiles(list);
        return list;
    }
    if (findInMemory<FolderSumListMap>(keys, list)) {
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem,
                                     "In [%s::%s Line: %d] scanning folders found CACHED result for cacheKey [%s]\n",
                                     __FILE__, __FUNCTION__, __LINE__, keys.second.c_str());
        }
        return list;
    }
    // The list is still empty at this point, because a failed look-up does not touch it.
    appendFiles(list);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] checksumFiles.size() = %d\n",
                                 __FILE__, __FUNCTION__, __LINE__, static_cast<int>(list.size()));
    }
    storeInMemory<FolderSumListMap>(keys, list);
    return list;
}

// ---- Clearing ----

template <typename Map>
void clearQuery(const CrcCacheKeys &keys) {
    // Both places have to be cleared. If only the entry in memory went, the next sum query could
    // read the old sum back from the cache file and keep it in memory again.
    eraseInMemory<Map>(keys);
    const std::string cacheFile = getFormattedCRCCacheFileName(keys);
    // A query that never had a cache file is not an error; there is simply nothing to remove.
    if (isFileReadable(cacheFile)) {
        const bool removed = removeFile(cacheFile);
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] fileitem [%s] result = %d\n",
                                     __FILE__, __FUNCTION__, __LINE__, cacheFile.c_str(), removed);
        }
    }
}

}  // namespace

// Every function that asks, dates or clears a query builds its key through these helpers. A key
// put together in another way would miss the stored answer, and clearing would leave it in place.
CrcCacheKeys folderSumCacheKeys(const std::string &searchPath, const std::string &filter) {
    return CrcCacheKeys(kCrcCacheFileTree, searchPath + "_" + filter);
}

CrcCacheKeys folderSumCacheKeys(const std::vector<std::string> &roots, const std::string &searchText,
                                const std::string &filter) {
    return CrcCacheKeys(kCrcCacheFileTreeRoots, rootsKeyText(roots, searchText, filter));
}

CrcCacheKeys folderSumListCacheKeys(const std::string &searchPath, const std::string &filter) {
    return CrcCacheKeys(kCrcCacheFileTreeList, searchPath + "_" + filter);
}

CrcCacheKeys folderSumListCacheKeys(const std::vector<std::string> &roots, const std::string &searchText,
                                    const std::string &filter) {
    return CrcCacheKeys(kCrcCacheFileTreeListRoots, rootsKeyText(roots, searchText, filter));
}

uint32_t getFolderTreeContentsCheckSumRecursively(const std::string &searchPath, const std::string &filter,
                                                  Checksum *recursiveChecksum, bool forceNoCache) {
    // The lambda may hold the parameters by reference because sumQuery runs it before returning
    // and does not keep it.
    return sumQuery(folderSumCacheKeys(searchPath, filter), recursiveChecksum, forceNoCache,
                    [&](Checksum &checksum) { queueSummedFiles(searchPath, filter, checksum); });
}

uint32_t getFolderTreeContentsCheckSumRecursively(const std::vector<std::string> &roots,
                                                  const std::string &searchText, const std::string &filter,
                                                  Checksum *recursiveChecksum, bool forceNoCache) {
    return sumQuery(folderSumCacheKeys(roots, searchText, filter), recursiveChecksum, forceNoCache,
                    [&](Checksum &checksum) {
                        for (const std::string &root : roots) {
                            queueSummedFiles(root + searchText, filter, checksum);
                        }
                    });
}

FileChecksumList getFolderTreeContentsCheckSumListRecursively(const std::string &searchPath,
                                                              const std::string &filter,
                                                              const FileChecksumList *previous) {
    // Without a previous list, a second call with the same path and filter gets the stored list,
    // without a new walk.
    return listQuery(folderSumListCacheKeys(searchPath, filter), previous,
                     [&](FileChecksumList &list) { appendFileSums(searchPath, filter, list); });
}

FileChecksumList getFolderTreeContentsCheckSumListRecursively(const std::vector<std::string> &roots,
                                                              const std::string &searchText,
                                                              const std::string &filter,
                                                              const FileChecksumList *previous) {
    return listQuery(folderSumListCacheKeys(roots, searchText, filter), previous, [&](FileChecksumList &list) {
        // The files of the first root come first in the list, then those of the next. Roots that
        // overlap give the shared files more than once.
        for (const std::string &root : roots) {
            appendFileSums(root + searchText, filter, list);
        }
    });
}

int64_t getFolderTreeContentsCheckSumRecursivelyLastGenerated(const std::vector<std::string> &roots,
                                                              const std::string &searchText,
                                                              const std::string &filter) {
    const CrcCacheKeys keys = folderSumCacheKeys(roots, searchText, filter);
    uint32_t sum = 0;
    // Only the cache file is asked, since the sums in memory carry no time. The sum read along the
    // way is not used, and nothing is stored in memory. A result of 0 means that no valid cache
    // file was found.
    const std::pair<bool, int64_t> cached = hasCachedFileCRCValue(getFormattedCRCCacheFileName(keys), sum);
    if (!cached.first) {
        if (systemLogOn()) {
            SystemFlags::handleDebug(
                SystemFlags::debugSystem,
                "In [%s::%s] scanning folders DID NOT FIND CACHED FILE checksum for cacheKey [%s]\n", __FILE__,
                __FUNCTION__, keys.second.c_str());
        }
        return 0;
    }
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] cached checksum generated at [%s]\n",
                                 __FILE__, __FUNCTION__, crcCacheTimeText(cached.second).c_str());
    }
    return cached.second;
}

void clearFolderTreeContentsCheckSum(const std::string &searchPath, const std::string &filter) {
    clearQuery<FolderSumMap>(folderSumCacheKeys(searchPath, filter));
}

void clearFolderTreeContentsCheckSum(const std::vector<std::string> &roots, const std::string &searchText,
                                     const std::string &filter) {
    clearQuery<FolderSumMap>(folderSumCacheKeys(roots, searchText, filter));
    for (const std::string &root : roots) {
        clearFolderTreeContentsCheckSum(root + searchText, filter);
    }
}

// Leaves the sum for the same path and filter alone, as that is stored under another key; a caller
// whose files have changed needs to clear both.
void clearFolderTreeContentsCheckSumList(const std::string &searchPath, const std::string &filter) {
    clearQuery<FolderSumListMap>(folderSumListCacheKeys(searchPath, filter));
}

void clearFolderTreeContentsCheckSumList(const std::vector<std::string> &roots, const std::string &searchText,
                                         const std::string &filter) {
    // Clears the combined list and then each root's own list, in the same way as for the sums.
    clearQuery<FolderSumListMap>(folderSumListCacheKeys(roots, searchText, filter));
    for (const std::string &root : roots) {
        clearFolderTreeContentsCheckSumList(root + searchText, filter);
    }
}

}}  // namespace Shared::PlatformCommon
