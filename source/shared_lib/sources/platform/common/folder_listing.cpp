/*
 * Lists folders, flat or as whole trees, and deletes a folder with everything in it. The flat
 * listings empty the result first and return bare names, sorted when they come from the folder or
 * multi-path functions; the tree listing returns paths in walk order, behind an optional earlier
 * list. Deleting builds on the tree listing and depends on its order, where each folder stands
 * before its contents. Links to folders are listed but not entered, so neither walking nor
 * deleting leaves the tree.
 */
#include "platform/common/folder_listing.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/common/file_utils.h"
#include "platform/common/folder_scan.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::stripExtension;
using Shared::Util::SystemFlags;
using Shared::Util::textEndsWith;

namespace Shared { namespace PlatformCommon {

namespace {

// Asks the tree listing for hidden entries as well.
const char *const kHiddenEntriesToo = "{,.}*";

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// Names that the flat listing leaves out. The tree listing uses isDotEntry instead, which lets
// ".git" through; removeFolder needs that, because a folder still holding ".git" could not be
// removed.
bool isSpecialListingName(const std::string &name) { return name == "." || name == ".." || name == ".git"; }

// The ".*" pattern also matches "." and "..". Entering them would walk the same folder again or
// climb to its parent, and removeFolder would then delete outside its own tree.
bool isDotEntry(const std::string &path) {
    const std::string name = extractFileNameFromPath(path);
    return name == "." || name == "..";
}

// The first occurrence wins. The search runs through the whole list for each name, and it has to,
// because the list is not sorted until all names are in.
void appendUnlessPresent(std::vector<std::string> &results, const std::string &name, bool keepDuplicates) {
    if (keepDuplicates || std::find(results.begin(), results.end(), name) == results.end()) {
        results.push_back(name);
    }
}

// Steps 1 to 3 of listing one folder's sub-folders, without emptying results.
void appendFoldersOf(std::string folder, std::vector<std::string> &results, bool errorOnNotFound,
                     bool keepDuplicates) {
    ensureTrailingSlash(folder);
    std::vector<std::string> names;
    // findAll judges "not found" on entries of any kind. A folder that holds only files therefore
    // does not throw; it just adds no names.
    findAll(folder + "*.", names, false, errorOnNotFound);
    for (const std::string &name : names) {
        // findAll returns bare names, so the folder has to be put back in front before the entry
        // can be tested.
        if (isdir(folder + name)) {
            appendUnlessPresent(results, name, keepDuplicates);
        }
    }
}

// One level of the tree listing: the folder part of the search path, and
// whether hidden entries were asked for.
struct ListingLevel {
    std::string pattern;
    std::string folderPart;
    bool hiddenToo = false;

    explicit ListingLevel(const std::string &searchPath) : pattern(withoutTrailingStarDot(searchPath)) {
        hiddenToo = textEndsWith(pattern, kHiddenEntriesToo);
        if (hiddenToo) {
            folderPart = pattern.substr(0, pattern.size() - std::string(kHiddenEntriesToo).size());
            pattern = folderPart + "*";
        }
    }

    // The wildcard expansion leaves out names starting with '.' when the name
    // pattern starts with a wildcard, so hidden names need a pattern of their own.
    std::vector<std::string> entries(bool foldersOnly) const {
        std::vector<std::string> found = listMatchingEntries(pattern, foldersOnly);
        if (hiddenToo) {
            // The two patterns cannot return the same entry twice, as the first leaves out the
            // names with a leading dot and the second takes no others.
            const std::vector<std::string> hidden = listMatchingEntries(folderPart + ".*", foldersOnly);
            found.insert(found.end(), hidden.begin(), hidden.end());
        }
        return found;
    }

    // Passes the wish for hidden entries on to the next level; with a plain "*" they would be
    // found at the top level only. The name pattern of the original search is not passed on.
    std::string subfolderPattern(std::string folder) const {
        ensureTrailingSlash(folder);
        return folder + (hiddenToo ? kHiddenEntriesToo : "*");
    }
};

void logGlobEntry(const char *kind, const std::string &entry, bool skipItem) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "~~~~~~~~~~~ Glob %s [%s] skipItem = %d", kind,
                                 entry.c_str(), skipItem);
    }
}

// Adds to results without emptying it, so that the recursion can share one list. The filter
// applies to files only. For a folder "s" with file "x" and sub-folder "d" holding "y", the order
// with folders included is "s/x", "s/d", "s/d/y".
void listTree(const std::string &searchPath, const std::string &filter, bool includeFolders,
              std::vector<std::string> &results) {
    const ListingLevel level(searchPath);
    for (const std::string &entry : level.entries(false)) {
        // Folders are listed once, by the folder pass below, right before
        // their contents.
        const bool skipItem = isDotEntry(entry) || isdir(entry) || !textEndsWith(entry, filter);
        logGlobEntry("file", entry, skipItem);
        if (!skipItem) {
            results.push_back(entry);
        }
    }
    for (const std::string &folder : level.entries(true)) {
        const bool skipItem = isDotEntry(folder);
        logGlobEntry("folder", folder, skipItem);
        if (skipItem) {
            continue;
        }
        if (includeFolders) {
            results.push_back(folder);
        }
        // A link may point back up the tree; its target is not ours to walk.
        if (!isSymbolicLink(folder)) {
            listTree(level.subfolderPattern(folder), filter, includeFolders, results);
        }
    }
}

void logRemoval(const char *what, const std::string &item, int result) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] %s [%s] result = %d\n", __FILE__,
                                 __FUNCTION__, __LINE__, what, item.c_str(), result);
    }
}

void logRemovalStep(const char *step) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] %s\n", __FILE__, __FUNCTION__,
                                 __LINE__, step);
    }
}

// The path without trailing separators, so that a link is named as a link.
std::string withoutTrailingSeparators(std::string path) {
    // "mods/" becomes "mods", because a trailing slash makes the system resolve a link to its
    // target. The size test keeps a lone "/" from turning into an empty path.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    return path;
}

// rmdir refuses a folder that still has entries, so this cannot take contents along; such a
// refusal comes back as -1 like other failures.
int removeEmptyFolder(const std::string &path) { return ::rmdir(path.c_str()) == 0 ? 0 : -1; }

}  // namespace

void findAll(const std::string &pattern, std::vector<std::string> &results, bool cutExtension,
             bool errorOnNotFound) {
    results.clear();
    const std::string searchPattern = withoutTrailingStarDot(pattern);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] scanning [%s]\n", __FILE__, __FUNCTION__,
                                 searchPattern.c_str());
    }
    for (const std::string &entry : listMatchingEntries(searchPattern, false)) {
        const std::string name = extractFileNameFromPath(entry);
        if (isSpecialListingName(name)) {
            if (systemLogOn()) {
                SystemFlags::handleDebug(SystemFlags::debugSystem,
                                         "In [%s::%s Line: %d] SKIPPED SPECIAL FILENAME [%s]\n", __FILE__,
                                         __FUNCTION__, __LINE__, name.c_str());
            }
            continue;
        }
        results.push_back(name);
    }
    // Tested after the special names are skipped, so a pattern that matches nothing else counts as
    // not found. The result is empty when this throws.
    if (results.empty() && errorOnNotFound) {
        throw talvor_runtime_error("No files found in: " + searchPattern);
    }
    if (cutExtension) {
        for (std::string &name : results) {
            // Names that differ only in their extension become equal here and both stay:
            // "unit.xml" and "unit.png" give "unit" twice. findAllInPaths merges them afterwards
            // unless duplicates are to be kept.
            name = stripExtension(name);
        }
    }
}

void findAllInPaths(const std::vector<std::string> &folders, const std::string &fileFilter,
                    std::vector<std::string> &results, bool cutExtension, bool errorOnNotFound,
                    bool keepDuplicates) {
    results.clear();
    std::vector<std::string> names;
    for (std::string folder : folders) {
        ensureTrailingSlash(folder);
        // Replaces the names of the previous folder. With errorOnNotFound the first folder without
        // a match ends the whole call, even if earlier ones had matches, and results then holds
        // those earlier names unsorted.
        findAll(folder + fileFilter, names, cutExtension, errorOnNotFound);
        for (const std::string &name : names) {
            appendUnlessPresent(results, name, keepDuplicates);
        }
    }
    std::sort(results.begin(), results.end());
}

void findFoldersInPath(const std::string &folder, std::vector<std::string> &results, bool errorOnNotFound,
                       bool keepDuplicates) {
    results.clear();
    appendFoldersOf(folder, results, errorOnNotFound, keepDuplicates);
    std::sort(results.begin(), results.end());
}

void findFoldersInPaths(const std::vector<std::string> &folders, std::vector<std::string> &results,
                        bool errorOnNotFound, bool keepDuplicates) {
    results.clear();
    // Names from all folders gather in one list, which works because appendFoldersOf does not
    // empty it. A sub-folder name found in two folders appears once unless duplicates are kept.
    for (const std::string &folder : folders) {
        appendFoldersOf(folder, results, errorOnNotFound, keepDuplicates);
    }
    std::sort(results.begin(), results.end());
}

std::vector<std::string> getFolderTreeContentsListRecursively(const std::string &searchPath,
                                                              const std::string &filter, bool includeFolders,
                                                              const std::vector<std::string> *previous) {
    std::vector<std::string> results;
    if (previous != nullptr) {
        // Works on a copy, so the caller's list is unchanged. New entries go behind the old ones
        // and are not compared with them.
        results = *previous;
    }
    listTree(searchPath, filter, includeFolders, results);
    return results;
}

void removeFolder(const std::string &path) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, path.c_str());
    }
    // Listing a link's contents would walk into its target.
    const std::string itself = withoutTrailingSeparators(path);
    // A link is removed itself and the call ends there, leaving the folder it points to as it was.
    if (isSymbolicLink(itself)) {
        logRemoval("link", itself, removeFile(itself) ? 1 : 0);
        return;
    }
    std::string folder = path;
    ensureTrailingSlash(folder);
    // The list is complete before the first removal, so deleting cannot disturb the walk. Hidden
    // entries have to be in it, as one leftover dot file would keep its folder from being removed.
    const std::vector<std::string> items = getFolderTreeContentsListRecursively(folder + kHiddenEntriesToo, "", true);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] path [%s] results.size() = %d\n",
                                 __FILE__, __FUNCTION__, __LINE__, path.c_str(), static_cast<int>(items.size()));
    }
    // Backwards: the listing puts each folder before what it holds.
    logRemovalStep("DELETE FILES");
    // Everything that is not a real folder goes first, so that the second pass finds folders
    // holding nothing but other folders.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (!isRealFolder(*item)) {
            logRemoval("fileitem", *item, removeFile(*item) ? 1 : 0);
        }
    }
    logRemovalStep("DELETE FOLDERS");
    // The reversed order makes this work: "s/d" is listed before "s/d/e", so "s/d/e" is removed
    // first and "s/d" is empty when its turn comes.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        const bool realFolder = isRealFolder(*item);
        if (systemLogOn()) {
            SystemFlags::handleDebug(SystemFlags::debugSystem,
                                     "In [%s::%s Line: %d] item [%s] isdir(item.c_str()) = %d\n", __FILE__,
                                     __FUNCTION__, __LINE__, item->c_str(), realFolder);
        }
        if (!realFolder) {
            continue;
        }
        const int result = removeEmptyFolder(*item);
        logRemoval("item", *item, result);
        // A folder may have gained entries since the listing was made. Calling removeFolder on it
        // lists it afresh and tries again; the recursion ends because each listing holds only what
        // lies below its folder.
        if (result != 0 && *item != path) {
            std::printf("CANNOT REMOVE FOLDER [%s] in [%s]\n", item->c_str(), path.c_str());
            removeFolder(*item);
        }
    }
    // The folder itself is not in its own listing, so it goes last. A failure here is only logged;
    // the caller is not told and has to check if it matters.
    logRemoval("path", path, removeEmptyFolder(itself));
}

}}  // namespace Shared::PlatformCommon
