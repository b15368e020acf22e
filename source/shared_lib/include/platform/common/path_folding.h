#pragma once

#include <string>

namespace Shared { namespace PlatformCommon {

// Folds "." and (with foldParents) ".." steps out of a path text, in place.
// Only whole steps between separators ('/' or '\\') count, so a name such as
// "my..file" is never touched. A leading "/./" or leading ".." steps stay, and a
// ".." never climbs above a root or a drive. A relative path that folds away
// completely becomes ".".
void collapseRelativePath(std::string &path, bool foldParents);

// True when the whole file is well-formed UTF-8 (RFC 3629: shortest forms, no
// surrogates, nothing above U+10FFFF); false when it cannot be opened.
bool isFileValidUtf8(const char *path);

}}  // namespace Shared::PlatformCommon
