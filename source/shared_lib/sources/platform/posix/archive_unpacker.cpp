#include "platform/posix/archive_unpacker.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/common/file_utils.h"
#include "platform/posix/network_log.h"

namespace Shared { namespace Platform {

using namespace Shared::PlatformCommon;

namespace {

std::vector<std::string> splitPath(const std::string &path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

// Collects the "Path = " lines of a 7z technical listing. The output arrives
// in pieces of limited length: a long line is joined from its pieces before it
// is read, so that no part of a long name escapes the check. It is read as
// bytes: a zero byte, which no entry name holds, would hide what follows it
// from a reader of text, so a listing with one is refused whole.
class ListingCollector : public ShellCommandOutputCallbackInterface {
public:
    void *userDataForCommand(const std::string &) override { return nullptr; }
    void onCommandOutputLine(const std::string &commandText, const char *piece, void *userData) override {
        onCommandOutputBytes(commandText, piece, userData);
    }
    void onCommandOutputBytes(const std::string &, const std::string &piece, void *) override {
        holdsZeroByte = holdsZeroByte || piece.find('\0') != std::string::npos;
        pending += piece;
        if (!pending.empty() && pending.back() == '\n') {
            takeLine();
        }
    }
    // The last line when the output does not end in a line break.
    void finish() {
        if (!pending.empty()) {
            takeLine();
        }
    }
    std::vector<std::string> names;
    // The sum of the entries' unpacked sizes as the listing gives them.
    unsigned long long totalSize = 0;
    bool holdsZeroByte = false;

private:
    void takeLine() {
        while (!pending.empty() && (pending.back() == '\n' || pending.back() == '\r')) {
            pending.pop_back();
        }
        const std::string prefix = "Path = ";
        const std::string sizePrefix = "Size = ";
        if (pending.compare(0, prefix.size(), prefix) == 0) {
            names.push_back(pending.substr(prefix.size()));
        } else if (pending.compare(0, sizePrefix.size(), sizePrefix) == 0) {
            const unsigned long long size = std::strtoull(pending.c_str() + sizePrefix.size(), nullptr, 10);
            totalSize = size > ~0ull - totalSize ? ~0ull : totalSize + size;
        }
        pending.clear();
    }

    std::string pending;
};

int removeEntry(const char *path, const struct stat *, int type, struct FTW *) {
    return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : -1;
}

// What a tree unpacks to: each file's length (a sparse file counts whole),
// and every entry at least a small share, so that a great many empty files
// do not pass for nothing.
const unsigned long long entryMinimumBytes = 512;
unsigned long long treeSizeSum = 0;
int addEntrySize(const char *, const struct stat *st, int type, struct FTW *) {
    const unsigned long long length = type == FTW_F ? static_cast<unsigned long long>(st->st_size) : 0;
    treeSizeSum += length > entryMinimumBytes ? length : entryMinimumBytes;
    return 0;
}

unsigned long long treeSize(const std::string &root) {
    // nftw takes no context: the sum is kept in this file, and the walks
    // of several unpackers at once take turns.
    static std::mutex walkMutex;
    std::lock_guard<std::mutex> lock(walkMutex);
    treeSizeSum = 0;
    nftw(root.c_str(), addEntrySize, 16, FTW_PHYS);
    return treeSizeSum;
}

// The entries directly inside a folder, without "." and "..".
std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// Whether a link at linkPath (relative to root) pointing at target stays inside.
bool linkStaysInside(const std::string &relativeLinkPath, const std::string &target) {
    if (target.empty() || target[0] == '/') {
        return false;
    }
    std::vector<std::string> resolved = splitPath(relativeLinkPath);
    resolved.pop_back();  // the link's own name
    for (const std::string &part : splitPath(target)) {
        if (part == "..") {
            if (resolved.empty()) {
                return false;
            }
            resolved.pop_back();
        } else if (!part.empty() && part != ".") {
            resolved.push_back(part);
        }
    }
    return true;
}

std::string findUnsafeBelow(const std::string &root, const std::string &relative) {
    for (const std::string &name : folderEntries(root + "/" + relative)) {
        const std::string entry = relative.empty() ? name : relative + "/" + name;
        const std::string full = root + "/" + entry;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) {
            return entry;
        }
        if (S_ISDIR(st.st_mode)) {
            const std::string below = findUnsafeBelow(root, entry);
            if (!below.empty()) {
                return below;
            }
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t length = readlink(full.c_str(), target, sizeof(target) - 1);
            if (length <= 0 || !linkStaysInside(entry, std::string(target, static_cast<std::size_t>(length)))) {
                return entry;
            }
        } else if (!S_ISREG(st.st_mode)) {
            return entry;
        }
    }
    return std::string();
}

// The renames done while moving unpacked content into place, so that a
// failure can put everything back as it was.
class PlacementJournal {
public:
    bool move(const std::string &from, const std::string &to) {
        if (rename(from.c_str(), to.c_str()) != 0) {
            return false;
        }
        steps.emplace_back(from, to);
        return true;
    }
    void undo() {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            rename(step->second.c_str(), step->first.c_str());
        }
        steps.clear();
    }

private:
    std::vector<std::pair<std::string, std::string>> steps;
};

bool isRealFolder(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves what lies below staging/relative into place below the output folder.
// An entry the archive names replaces the one there (kept in backup until the
// end); a folder present on both sides is merged entry by entry, so that
// nothing the archive does not name is removed. A folder in place that the
// archive names as something else is refused: replacing it would remove what
// is inside.
bool mergeIntoPlace(const std::string &staging, const std::string &backup, const std::string &outputFolder,
                    const std::string &relative, PlacementJournal &journal, std::string &reason) {
    for (const std::string &name : folderEntries(staging + relative)) {
        const std::string entry = relative + name;
        const std::string source = staging + entry;
        const std::string destination = outputFolder + entry;
        struct stat st;
        if (lstat(destination.c_str(), &st) != 0) {
            if (!journal.move(source, destination)) {
                reason = "the unpacked content cannot be moved into place";
                return false;
            }
            continue;
        }
        const bool sourceIsFolder = isRealFolder(source);
        if (S_ISDIR(st.st_mode)) {
            if (!sourceIsFolder) {
                reason = "the archive would replace the folder " + entry + " with a file";
                return false;
            }
            if ((mkdir((backup + entry).c_str(), 0755) != 0 && errno != EEXIST) ||
                !mergeIntoPlace(staging, backup, outputFolder, entry + "/", journal, reason)) {
                if (reason.empty()) {
                    reason = "no temporary folder can be made";
                }
                return false;
            }
            continue;
        }
        if (!journal.move(destination, backup + entry) || !journal.move(source, destination)) {
            reason = "the unpacked content cannot be moved into place";
            return false;
        }
    }
    return true;
}

// Replaces the item's folder in the output folder by the unpacked one.
bool replaceItemFolder(const std::string &staging, const std::string &backup, const std::string &outputFolder,
                       const std::string &itemName, PlacementJournal &journal) {
    const std::string destination = outputFolder + itemName;
    struct stat st;
    if (lstat(destination.c_str(), &st) == 0 && !journal.move(destination, backup + itemName)) {
        return false;
    }
    return journal.move(staging + itemName, destination);
}

// An item's archive holds the item's own folder at its top and nothing else:
// unpacking it must never touch another item's folder.
bool holdsOnlyItemFolder(const std::string &staging, const std::string &itemName, std::string &reason) {
    for (const std::string &name : folderEntries(staging)) {
        if (name != itemName) {
            reason = "the archive holds " + name + " beside the folder " + itemName;
            return false;
        }
    }
    if (!isRealFolder(staging + itemName)) {
        reason = "the archive does not hold the folder " + itemName;
        return false;
    }
    return true;
}

// Moves the checked content into place: an item's folder alone, or anything
// else merged. On failure everything goes back as it was.
bool placeUnpacked(const std::string &staging, const std::string &backup, const std::string &outputFolder,
                   const std::string &itemName, std::string &reason) {
    if (!itemName.empty() && !holdsOnlyItemFolder(staging, itemName, reason)) {
        return false;
    }
    PlacementJournal journal;
    bool ok = true;
    if (itemName.empty()) {
        ok = mergeIntoPlace(staging, backup, outputFolder, "", journal, reason);
    } else if (!replaceItemFolder(staging, backup, outputFolder, itemName, journal)) {
        ok = false;
        reason = "the unpacked content cannot be moved into place";
    }
    if (!ok) {
        journal.undo();
    }
    return ok;
}

}  // namespace

ArchiveUnpacker::ArchiveUnpacker(const std::string &command, const std::string &parameters, int successResult)
    : command(command), parameters(parameters), successResult(successResult) {}

bool ArchiveUnpacker::isToolAvailable() const {
    const CommandArguments bare = splitCommandTemplate(command);
    return !bare.empty() && runShellCommand(bare, successResult, nullptr);
}

bool ArchiveUnpacker::isSafeEntryName(const std::string &name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) {
        return false;
    }
    for (const std::string &part : splitPath(name)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::string ArchiveUnpacker::findUnsafeEntry(const std::string &root) { return findUnsafeBelow(root, ""); }

bool ArchiveUnpacker::removeFolderTree(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        return true;
    }
    return nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool ArchiveUnpacker::hasSevenZipListing() const {
    const CommandArguments bare = splitCommandTemplate(command);
    if (bare.empty()) {
        return false;
    }
    const std::string program = extractFileNameFromPath(bare[0]);
    return program == "7z" || program == "7za" || program == "7zr" || program == "7zz";
}

bool ArchiveUnpacker::listEntryNames(const std::string &archivePath, std::vector<std::string> &names,
                                     unsigned long long &totalSize, std::string &reason) const {
    CommandArguments listing = splitCommandTemplate(command);
    listing.insert(listing.end(), {"l", "-slt", "-ba", "--", archivePath});
    ListingCollector collector;
    if (!runShellCommand(listing, successResult, &collector)) {
        reason = "the archive cannot be read";
        return false;
    }
    collector.finish();
    if (collector.holdsZeroByte) {
        reason = "the archive's listing holds a zero byte";
        return false;
    }
    names = collector.names;
    totalSize = collector.totalSize;
    return true;
}

std::string ArchiveUnpacker::tooLargeReason(unsigned long long maxBytes) {
    return "the archive unpacks to more than " + std::to_string(maxBytes) + " bytes";
}

bool ArchiveUnpacker::unpack(const std::string &archivePath, const std::string &outputFolder,
                             const std::string &itemName, ShellCommandOutputCallbackInterface *receiver,
                             std::string &reason, const ItemCheck &check, unsigned long long maxBytes) const {
    std::string folder = outputFolder;
    ensureTrailingSlash(folder);
    if (hasSevenZipListing()) {
        std::vector<std::string> names;
        unsigned long long listedSize = 0;
        if (!listEntryNames(archivePath, names, listedSize, reason)) {
            return false;
        }
        for (const std::string &name : names) {
            if (!isSafeEntryName(name)) {
                reason = "the archive holds an entry outside its folder: " + name;
                return false;
            }
        }
        // Refused before anything is written when the archive says so itself.
        if (maxBytes > 0 && listedSize > maxBytes) {
            reason = tooLargeReason(maxBytes);
            return false;
        }
    }
    createDirectoryPaths(folder);
    std::string stagingTemplate = folder + ".unpack-XXXXXX";
    std::vector<char> buffer(stagingTemplate.begin(), stagingTemplate.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        reason = "no temporary folder can be made";
        return false;
    }
    const std::string work = buffer.data();
    const std::string staging = work + "/content";
    const std::string backup = work + "/replaced";
    bool ok = mkdir(staging.c_str(), 0755) == 0 && mkdir(backup.c_str(), 0755) == 0;
    if (!ok) {
        reason = "no temporary folder can be made";
    }
    if (ok) {
        const CommandArguments extract = makeArchiveExtractCommand(command, parameters, staging, archivePath);
        NETWORK_LOG("Extracting [%s]", commandArgumentsText(extract).c_str());
        // An archive's headers may lie about its sizes: what the tool writes
        // is measured while it runs, and the tool is stopped at the bound.
        bool tooLarge = false;
        std::function<bool()> watch;
        if (maxBytes > 0) {
            watch = [&]() {
                tooLarge = tooLarge || treeSize(staging) > maxBytes;
                return !tooLarge;
            };
        }
        ok = runShellCommand(extract, successResult, receiver, watch) && !(watch && !watch());
        if (!ok) {
            reason = tooLarge ? tooLargeReason(maxBytes) : "the archive tool failed";
        }
    }
    if (ok) {
        const std::string unsafe = findUnsafeEntry(staging);
        if (!unsafe.empty()) {
            ok = false;
            reason = "the archive holds an entry outside its folder: " + unsafe;
        }
    }
    if (ok && check && !itemName.empty() && isRealFolder(staging + "/" + itemName)) {
        ok = check(staging + "/" + itemName, reason);
    }
    if (ok) {
        ok = placeUnpacked(staging + "/", backup + "/", folder, itemName, reason);
    }
    removeFolderTree(work);
    return ok;
}

}}  // namespace Shared::Platform
