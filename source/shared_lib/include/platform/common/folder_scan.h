#pragma once

#include <string>
#include <vector>

namespace Shared { namespace PlatformCommon {

// The pieces every folder walk is made of: the entries of one wildcard
// expansion, and the test that keeps a walk out of symbolic links, so that a
// link back up the tree can never make a walk run forever.

// The entries matching the pattern (in the syntax of expandWildcards) as full path
// texts, in the order the folder lists them. With foldersOnly, only entries
// that are folders or links to folders. An unmatched pattern or a missing
// folder gives no entries; so does an expansion that runs out of memory.
std::vector<std::string> listMatchingEntries(const std::string &pattern, bool foldersOnly);

// A search path ending in "*." lists everything in its folder, as "*" does.
std::string withoutTrailingStarDot(const std::string &searchPath);

// True when the path itself (not what it points to) is a symbolic link. One
// trailing separator is ignored, since "link/" would name the link's target.
bool isSymbolicLink(const std::string &path);

// True when the path is a folder and not a link to one.
bool isRealFolder(const std::string &path);

}}  // namespace Shared::PlatformCommon
