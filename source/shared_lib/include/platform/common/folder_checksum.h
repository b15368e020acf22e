#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/crc_cache.h"

namespace Shared { namespace Util {
class Checksum;
}}  // namespace Shared::Util

namespace Shared { namespace PlatformCommon {

// One 32-bit sum over every matching file below one or several folder roots,
// and the (file, sum) list of the same files, that host and clients compare
// to tell whether they hold the same content. Each file adds the CRC-32 of its
// name and content (XML without layout and comments) to the sum, so the order
// in which folders list their entries never changes it.
//
// What a scan takes: every entry of each folder except folders, names that
// start with '.', and paths ending in ".", ".." or ".git"; with a filter (a
// file-name ending such as ".xml"), only paths ending with it. Sub-folders are
// entered whatever their names, links to folders never.
//
// Sums and lists are kept in memory for the life of the process (the four
// maps below, in CacheManager under their lookup ids, always used under the
// map's item mutex); sums are also kept in CRC cache files (crc_cache.h).

typedef std::vector<std::pair<std::string, uint32_t>> FileChecksumList;
typedef std::map<std::string, uint32_t> FolderSumMap;
typedef std::map<std::string, FileChecksumList> FolderSumListMap;

// Lookup ids of the four query forms.
extern const char *const kCrcCacheFileTreeRoots;      // sum of a list of roots
extern const char *const kCrcCacheFileTree;           // sum of one search path
extern const char *const kCrcCacheFileTreeListRoots;  // file list of a list of roots
extern const char *const kCrcCacheFileTreeList;       // file list of one search path

// The cache keys of each form, built from the arguments as the caller gives them.
CrcCacheKeys folderSumCacheKeys(const std::string &searchPath, const std::string &filter);
CrcCacheKeys folderSumCacheKeys(const std::vector<std::string> &roots, const std::string &searchText,
                                const std::string &filter);
CrcCacheKeys folderSumListCacheKeys(const std::string &searchPath, const std::string &filter);
CrcCacheKeys folderSumListCacheKeys(const std::vector<std::string> &roots, const std::string &searchText,
                                    const std::string &filter);

// The sum of the files below the search path (a folder followed by "*"; "*."
// works the same). Without recursiveChecksum this is a query: answered from
// memory or a valid cache file unless forceNoCache, else computed, then kept
// in memory and written to the cache file. With recursiveChecksum the files
// are queued on it instead and 0 is returned.
uint32_t getFolderTreeContentsCheckSumRecursively(const std::string &searchPath, const std::string &filter,
                                                  Shared::Util::Checksum *recursiveChecksum,
                                                  bool forceNoCache = false);
// One sum over root + searchText for every root in order (a missing root adds
// nothing; the same file below two roots counts twice).
uint32_t getFolderTreeContentsCheckSumRecursively(const std::vector<std::string> &roots,
                                                  const std::string &searchText, const std::string &filter,
                                                  Shared::Util::Checksum *recursiveChecksum,
                                                  bool forceNoCache = false);

// (path, file sum) of the same files in listing order, depth first, appended
// to a copy of previous. Kept in memory only.
FileChecksumList getFolderTreeContentsCheckSumListRecursively(const std::string &searchPath,
                                                              const std::string &filter,
                                                              const FileChecksumList *previous = nullptr);
FileChecksumList getFolderTreeContentsCheckSumListRecursively(const std::vector<std::string> &roots,
                                                              const std::string &searchText,
                                                              const std::string &filter,
                                                              const FileChecksumList *previous = nullptr);

// When the cached sum of that roots query was generated; 0 without a valid
// cache file (even while the sum is still held in memory).
int64_t getFolderTreeContentsCheckSumRecursivelyLastGenerated(const std::vector<std::string> &roots,
                                                              const std::string &searchText,
                                                              const std::string &filter);

// Forget a query in memory and delete its cache file (after new content was
// installed). The roots forms also forget each root's own query. Files already
// summed are forgotten only by resetFolderCrcCaches.
void clearFolderTreeContentsCheckSum(const std::string &searchPath, const std::string &filter);
void clearFolderTreeContentsCheckSum(const std::vector<std::string> &roots, const std::string &searchText,
                                     const std::string &filter);
void clearFolderTreeContentsCheckSumList(const std::string &searchPath, const std::string &filter);
void clearFolderTreeContentsCheckSumList(const std::vector<std::string> &roots, const std::string &searchText,
                                         const std::string &filter);

}}  // namespace Shared::PlatformCommon
