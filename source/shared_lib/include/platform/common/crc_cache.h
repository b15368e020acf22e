#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Shared { namespace PlatformCommon {

// The on-disk side of the folder checksums: one small text file per query in
// the CRC cache folder, so that the sums of large content trees survive a
// restart. A file is trusted until its refresh time, one to fourteen days
// after it was written; the days are drawn per file so that the files of one
// installation do not all expire on the same start.
//
// The file, four lines without a line break after the last:
//   refresh time, sum, generation time  ("%20ld,%20u,%20ld", times in seconds
//                                         since 1970-01-01 00:00 UTC)
//   the version text at the time of writing
//   the build text at the time of writing
//   the lookup id followed by the key text
// Lines 2 to 4 are read back as single words.

// A query's lookup id (which in-memory map) and key text (which entry).
typedef std::pair<std::string, std::string> CrcCacheKeys;

// Set once at start-up, before any thread computes sums; read unlocked. The
// folder is used as a prefix and must end with a separator; while it is
// empty, cache files go to a folder of the process's own in the system's
// temporary folder, removed when the process ends (never to the working
// directory).
void setCrcCacheFolder(const std::string &folder);
void setCrcCacheVersionText(const std::string &text);
void setCrcCacheBuildText(const std::string &text);
const std::string &getCrcCacheFolder();
const std::string &getCrcCacheVersionText();
const std::string &getCrcCacheBuildText();

// The CRC cache folder + "CRC_CACHE_" + the decimal CRC-32 of the lookup id
// followed by the key text.
std::string getFormattedCRCCacheFileName(const CrcCacheKeys &cacheKeys);

// (valid, generation time). The generation time is read whether or not the
// file is valid; the sum is stored in value only when it is. Valid means both
// version lines present, and a refresh time after 2012-07-06 00:00:00 local
// time that has not passed yet. A file written by another build still counts.
std::pair<bool, int64_t> hasCachedFileCRCValue(const std::string &cacheFile, uint32_t &value);

// Writes the cache file with a refresh time one to fourteen days ahead; a file
// that cannot be written is skipped without a message.
void saveCrcCacheFile(const std::string &cacheFile, uint32_t value, const std::string &description);

// The clock of the cache files (seconds since the epoch); tests replace it to
// move through the refresh times. Null restores the system clock. Returns the
// clock that was in use.
typedef int64_t (*CrcCacheClock)();
CrcCacheClock replaceCrcCacheClock(CrcCacheClock clock);
int64_t crcCacheTimeNow();

// A time of the cache files as "%Y-%m-%d %H:%M:%S" in local time, for logs.
std::string crcCacheTimeText(int64_t t);

// The number of days a file written now at this path stays valid (1 to 14):
// drawn from a generator of the caller's own, seeded with the path's length
// plus the time, so that threads writing cache files at once share no state.
int crcCacheRefreshDays(const std::string &cacheFile, int64_t now);

}}  // namespace Shared::PlatformCommon
