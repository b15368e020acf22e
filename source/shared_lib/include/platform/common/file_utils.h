#pragma once

#include <cstdint>
#include <string>

namespace Shared { namespace PlatformCommon {

// Paths are UTF-8 texts built with '/'. When a path is taken apart, both '/' and
// '\\' count as separators, because content and settings written on Windows
// carry backslashes.

// ---- Path texts (no file access) ----

// The text after the last separator; the whole path when it has none; empty
// when the path ends in a separator.
std::string extractFileNameFromPath(const std::string &path);

// The text up to and including the last separator; empty when there is none.
std::string extractDirectoryPath(const std::string &path);

// The text after the last '.', when that dot lies in the last path component;
// otherwise empty ("a.tar.gz" gives "gz", "dir.d/file" gives "").
std::string getFileExtension(const std::string &path);

// The last component of a folder path (the text after the last separator).
std::string folderNameFromPath(const std::string &folderPath);

// Appends '/' unless the path already ends in a separator; "" becomes "/".
void ensureTrailingSlash(std::string &path);
// The path with ensureTrailingSlash's ending, made in one piece (a loader
// makes its folder so for every skill and command it reads).
std::string withTrailingSlash(const std::string &path);

// Removes every double quote, then folds each "//" into "/" from left to right
// ("///" therefore becomes "//").
std::string quoteFreePath(const std::string &path);

// Removes one leading separator, if there is one ("//x" becomes "/x").
void removeLeadingSlash(std::string &path);

// ---- File system queries (never raise) ----

// True when the path names an existing folder; a trailing separator is allowed.
bool isdir(const std::string &path);
inline bool isdir(const char *path) { return path != nullptr && isdir(std::string(path)); }

// True when the path names a regular file that can be opened for reading.
bool isFileReadable(const std::string &path);

// True when the path names an existing entry of any kind.
bool fileExists(const std::string &path);

// The absolute path with every symbolic link and "." or ".." step resolved
// (the part that does not exist yet taken as written), without a trailing
// '/'; empty when it cannot be resolved (or path is empty).
std::string resolvedPath(const std::string &path);
// The same answer without a copy where one is kept: inside a FileAnswerScope
// the kept answer itself (valid until the scope's answers are forgotten),
// else the answer put into storage.
const std::string &keptResolvedPath(const std::string &path, std::string &storage);

// The size of the file in bytes; 0 when it does not exist.
int64_t getFileSizeBytes(const std::string &path);

// The running program's file path (fullPath) or its folder with a trailing '/'.
// Falls back to argv0 when the system cannot tell.
std::string getExecutablePath(const std::string &argv0, bool fullPath);

// The value of the environment variable HOME; empty when it is not set.
std::string getUserHomePath();

// ---- File operations ----

// Creates every missing folder along the path; only '/' ends a component.
// Failures show in the system debug log only.
void createDirectoryPaths(const std::string &path);

// Makes destination a byte-for-byte copy of source. Raises talvor_runtime_error
// "cannot open input file [..]" / "cannot open output file [..]"; the
// destination is not touched when the source cannot be opened.
void copyFileStream(const std::string &source, const std::string &destination);

// Creates or empties the file and writes every byte of data (zero bytes too).
// Raises talvor_runtime_error "cannot open output file [..]".
void writeTextToFile(const std::string &path, const std::string &data);

// Writes data to a new file beside path, syncs it to disk and renames it over
// path, so that the old file stays whole until a complete new one replaces it
// (a full disk or a crash never loses settings or saves). The temporary file is
// created exclusively, so no other writer's file or planted link is written
// through. A target that is neither a regular file nor a link (a device, a
// pipe, a folder) is never replaced: false with EINVAL. False, with no
// temporary file left, when any step fails; errno tells why.
bool replaceFileContents(const std::string &path, const std::string &data);
// As replaceFileContents, for a file of secrets: the new file is readable and
// writable by its owner alone from the moment it is made.
bool replaceOwnerOnlyFileContents(const std::string &path, const std::string &data);

// True when the file was deleted.
bool removeFile(const std::string &path);

// True on success. An existing file at newPath is replaced.
bool renameFile(const std::string &oldPath, const std::string &newPath);
// As renameFile, but false (errno EEXIST) when newPath already exists: an
// existing entry is never replaced.
bool renameFileNoReplace(const std::string &oldPath, const std::string &newPath);

// Creates path as a new empty file, atomically also against other processes:
// false (errno EEXIST) when anything stands there already.
bool createNewFile(const std::string &path);

// Replaces every occurrence of search, line by line, through the temporary file
// path + "_tmp". Returns whether search occurs in the file. With simulateOnly, or
// without a match, the file is left as it was and no temporary file remains.
bool replaceTextInFile(const std::string &path, const std::string &search, const std::string &replacement,
                       bool simulateOnly);

}}  // namespace Shared::PlatformCommon
