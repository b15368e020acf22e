#pragma once

#include <string>
#include <vector>

namespace Shared { namespace PlatformCommon {

// Listing of content folders (tech trees, maps, music, languages ...) and
// removal of folder trees. Patterns are in the syntax of expandWildcards:
// usually a folder followed by "*" or "*.xml". Every result list is emptied
// first. None of these ever enters a symbolic link to a folder.

// The bare names (no folder) of the files and folders matching the pattern,
// in the order the folder lists them; ".", ".." and ".git" are never given. A
// pattern ending in "*." lists as "*" does. With cutExtension each name loses
// its last extension. An empty result raises talvor_runtime_error
// "No files found in: " + pattern when errorOnNotFound is set.
void findAll(const std::string &pattern, std::vector<std::string> &results, bool cutExtension = false,
             bool errorOnNotFound = true);

// findAll of folder + fileFilter for each folder in order, the names of all of
// them together, sorted byte-wise; a name found in several folders is given
// once unless keepDuplicates is set.
void findAllInPaths(const std::vector<std::string> &folders, const std::string &fileFilter,
                    std::vector<std::string> &results, bool cutExtension = false, bool errorOnNotFound = true,
                    bool keepDuplicates = false);

// The names of the sub-folders of the folder (links to folders count), sorted.
void findFoldersInPath(const std::string &folder, std::vector<std::string> &results, bool errorOnNotFound = true,
                       bool keepDuplicates = false);
// The same over several folders; a name found in several is given once unless
// keepDuplicates is set.
void findFoldersInPaths(const std::vector<std::string> &folders, std::vector<std::string> &results,
                        bool errorOnNotFound = true, bool keepDuplicates = false);

// Every file below the search path (a folder followed by "*"), and with
// includeFolders every folder too, as full path texts appended to a copy of
// previous. Each folder comes before the entries below it, so that walking
// the list from its end meets every entry before the folder holding it. A
// search path ending in "{,.}*" also lists hidden entries (names starting
// with '.'), at every depth. With a filter, only files whose path ends with
// it. A link to a folder is listed as a folder but never entered.
std::vector<std::string> getFolderTreeContentsListRecursively(const std::string &searchPath,
                                                              const std::string &filter, bool includeFolders = false,
                                                              const std::vector<std::string> *previous = nullptr);

// Deletes the folder with everything below it, hidden entries included. A
// symbolic link, inside the tree or as the path itself, is removed as a link:
// what it points to is left alone. Never raises: an entry that cannot be
// deleted keeps its folders in place, which shows in the log and, for each
// folder that cannot be removed, in a "CANNOT REMOVE FOLDER" line on standard
// output.
void removeFolder(const std::string &path);

}}  // namespace Shared::PlatformCommon
