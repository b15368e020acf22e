/*
 * Expands a path pattern whose last component may hold '*' or '?' into a list of matching paths.
 * The pattern is split at its last separator; the name part is then matched against the folder's
 * entries, or looked up directly when it has no wildcard. Both ways fill the same outcome, from
 * which one allocated block is built that the caller gives back through freeWildcardResult.
 * Wildcards in the folder part are not expanded. Results repeat the folder as the pattern wrote
 * it, while system calls get it with forward slashes.
 */
#include "platform/common/wildcard.h"

#include "platform/common/file_answer_scope.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Shared { namespace PlatformCommon {

namespace {

bool isWildcard(char c) { return c == '*' || c == '?'; }

struct PatternParts {
    std::string folder;  // up to and including the last separator, as written
    std::string name;    // the rest
    bool hasWildcard = false;
    bool nameHasWildcard = false;
    bool nameStartsWithWildcard = false;
};

// "maps\\*.bsp" splits into the folder "maps\\" and the name "*.bsp"; without a separator the
// folder stays empty and the name is the whole pattern.
PatternParts splitPattern(const std::string &pattern) {
    PatternParts parts;
    const size_t lastSeparator = pattern.find_last_of("/\\");
    const size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    parts.folder = pattern.substr(0, nameStart);
    parts.name = pattern.substr(nameStart);
    parts.hasWildcard = std::any_of(pattern.begin(), pattern.end(), isWildcard);
    parts.nameHasWildcard = std::any_of(parts.name.begin(), parts.name.end(), isWildcard);
    parts.nameStartsWithWildcard = !parts.name.empty() && isWildcard(parts.name[0]);
    return parts;
}

// The folder as the system's file functions take it: content written on
// Windows separates with '\\'.
std::string systemFolderPath(const std::string &folder) {
    // The replacement ends in a slash because callers append the entry name directly.
    if (folder.empty()) {
        return "./";
    }
    std::string path = folder;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Only '*' and '?' are wildcards here; fnmatch would also read brackets, so a
// name such as "map[1].qvm" is escaped to match itself.
std::string toFnmatchPattern(const std::string &name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        if (c == '[' || c == ']' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Some file systems report no type, and a link does not tell what it points to, so both cases need
// stat. It follows links: a link to a folder counts as a folder, a dangling one does not.
bool isFolderEntry(const std::string &systemFolder, const dirent *entry) {
    if (entry->d_type == DT_DIR) {
        return true;
    }
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
        return false;
    }
    struct stat status;
    const std::string path = systemFolder + entry->d_name;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A content load's scope keeps the entry's type as lstat would tell it,
// since the load asks next about each entry it listed.
void keepEntryType(const std::string &folder, const dirent *entry) {
    if (entry->d_type != DT_UNKNOWN && FileAnswerScope::active() != nullptr) {
        FileAnswerScope::keepListedEntryType(folder + entry->d_name, DTTOIF(entry->d_type));
    }
}

// What the folder search yields: the names that pass, and whether anything
// matched at all (also entries that were then left out).
struct SearchOutcome {
    std::vector<std::string> names;
    bool anyMatch = false;
};

void searchFolder(const PatternParts &parts, bool foldersOnly, SearchOutcome &outcome) {
    const std::string systemFolder = systemFolderPath(parts.folder);
    DIR *folder = opendir(systemFolder.c_str());
    if (folder == nullptr) {
        return;
    }
    const std::string matcher = toFnmatchPattern(parts.name);
    try {
        while (const dirent *entry = readdir(folder)) {
            // Without flags, fnmatch lets a wildcard match a leading dot, so hidden names get this
            // far.
            if (fnmatch(matcher.c_str(), entry->d_name, 0) != 0) {
                continue;
            }
            outcome.anyMatch = true;
            // "*" leaves out ".", ".." and hidden names, while ".*" keeps them since its dot is
            // written out.
            if (parts.nameStartsWithWildcard && entry->d_name[0] == '.') {
                continue;
            }
            keepEntryType(parts.folder, entry);
            if (foldersOnly && !isFolderEntry(systemFolder, entry)) {
                continue;
            }
            outcome.names.emplace_back(entry->d_name);
        }
    } catch (...) {
        // Growing a string or the list can throw; the folder handle must be closed before the
        // exception reaches expandWildcards.
        closedir(folder);
        throw;
    }
    closedir(folder);
}

void lookUpName(const PatternParts &parts, bool foldersOnly, SearchOutcome &outcome) {
    if (parts.name.empty()) {
        return;
    }
    // A wildcard in the folder part is taken literally here.
    const std::string path = systemFolderPath(parts.folder) + parts.name;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return;
    }
    outcome.anyMatch = true;
    if (!foldersOnly || S_ISDIR(status.st_mode)) {
        outcome.names.push_back(parts.name);
    }
}

// One block: the pointer array (closed by a null) followed by the texts.
char **buildPathBlock(const std::string &folder, const std::vector<std::string> &names) {
    // For "cfg/" with "a.cfg" and "b.cfg" and 8-byte pointers: 3 * 8 = 24 bytes of pointers, then
    // 2 * (4 + 5 + 1) = 20 of text.
    const size_t pointerBytes = (names.size() + 1) * sizeof(char *);
    size_t textBytes = 0;
    for (const std::string &name : names) {
        textBytes += folder.size() + name.size() + 1;
    }
    char **block = static_cast<char **>(malloc(pointerBytes + textBytes));
    if (block == nullptr) {
        return nullptr;
    }
    // Pointers come first to keep malloc's alignment; text needs none.
    char *text = reinterpret_cast<char *>(block) + pointerBytes;
    for (size_t i = 0; i < names.size(); ++i) {
        block[i] = text;
        memcpy(text, folder.data(), folder.size());
        text += folder.size();
        memcpy(text, names[i].c_str(), names[i].size() + 1);
        text += names[i].size() + 1;
    }
    block[names.size()] = nullptr;
    return block;
}

}  // namespace

int expandWildcards(const char *pattern, int options, WildcardErrorCallback, WildcardResult *result) {
    // Cleared first, so that every early return leaves a result that freeWildcardResult accepts.
    // Those returns do not set the remaining fields.
    result->pathCount = 0;
    result->pathList = nullptr;
    const bool foldersOnly = (options & kWildcardFoldersOnly) != 0;
    SearchOutcome outcome;
    PatternParts parts;
    try {
        parts = splitPattern(pattern);
        if (parts.nameHasWildcard) {
            searchFolder(parts, foldersOnly, outcome);
        } else {
            lookUpName(parts, foldersOnly, outcome);
        }
    } catch (const std::bad_alloc &) {
        return kWildcardOutOfMemory;
    }
    if (!outcome.anyMatch) {
        return parts.hasWildcard && !parts.folder.empty() ? kWildcardFound : kWildcardNoMatch;
    }
    char **block = buildPathBlock(parts.folder, outcome.names);
    if (block == nullptr) {
        return kWildcardOutOfMemory;
    }
    result->pathList = block;
    result->pathCount = static_cast<int32_t>(outcome.names.size());
    result->matchCount = result->pathCount;
    result->leadingSlots = 0;
    result->resultFlags = parts.hasWildcard ? kWildcardPatternHadWildcard : 0;
    // When every match was left out, the list holds just its closing null, yet the block still has
    // to be freed.
    return outcome.names.empty() ? kWildcardNoMatch : kWildcardFound;
}

void freeWildcardResult(WildcardResult *result) {
    if (result->pathList == nullptr) {
        return;
    }
    // The texts lie in the same block, so one free releases everything; the null set next makes a
    // repeated call harmless.
    free(result->pathList);
    result->pathList = nullptr;
    result->pathCount = 0;
}

}}  // namespace Shared::PlatformCommon
