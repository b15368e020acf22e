#pragma once

#include <cstdint>

namespace Shared { namespace PlatformCommon {

// Lists only the folders among the matching entries.
const int kWildcardFoldersOnly = 0x2000;
// Set in WildcardResult::resultFlags when the pattern holds '*' or '?'.
const int kWildcardPatternHadWildcard = 256;

// Results of expandWildcards.
const int kWildcardFound = 0;
const int kWildcardOutOfMemory = 1;
const int kWildcardNoMatch = 3;

// The entries of one expansion. pathList is one block: leadingSlots null
// pointers, pathCount text pointers and a closing null, with the texts behind
// the pointer array. Pass a zero-filled record; release with freeWildcardResult.
struct WildcardResult {
    int32_t pathCount;
    int32_t matchCount;
    int32_t leadingSlots;
    int32_t resultFlags;
    char **pathList;
};

typedef int (*WildcardErrorCallback)(const char *path, int error);

// Expands a path pattern whose last component may hold '*' (any run, also
// empty) and '?' (one character); both '/' and '\\' separate components. Each
// entry is the folder part exactly as written followed by the entry's name, in
// the order the folder is read (not sorted). When the name part starts with a
// wildcard, names starting with '.' are left out. Names match case-sensitively.
//
// Returns kWildcardFound with the entries, or with none when the pattern has
// a wildcard and a folder part but nothing matches (missing folder included);
// kWildcardNoMatch when every match was left out or, without that wildcard and
// folder part, nothing matched; kWildcardOutOfMemory. errorCallback is unused.
int expandWildcards(const char *pattern, int options, WildcardErrorCallback errorCallback, WildcardResult *result);

// Frees the block of a result and empties it; does nothing for a result
// without a block.
void freeWildcardResult(WildcardResult *result);

}}  // namespace Shared::PlatformCommon
