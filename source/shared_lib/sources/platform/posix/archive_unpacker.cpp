#include "platform/posix/archive_unpacker.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/file_utils.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/network_log.h"
#include "util/path_component.h"
#include "util/text_search.h"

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

// What the disk gives an entry of the given length: whole blocks, and at
// least one, so that a great many small or empty files count as the disk
// counts them.
unsigned long long onDisk(unsigned long long length, unsigned long long blockSize) {
    const unsigned long long blocks = length / blockSize + (length % blockSize != 0 ? 1 : 0);
    return (blocks > 0 ? blocks : 1) * blockSize;
}

unsigned long long saturatedSum(unsigned long long a, unsigned long long b) { return b > ~0ull - a ? ~0ull : a + b; }

// Collects the "Path = " lines of a 7z technical listing. The output arrives
// in pieces of limited length: a long line is joined from its pieces before it
// is read, so that no part of a long name escapes the check. It is read as
// bytes: a zero byte, which no entry name holds, would hide what follows it
// from a reader of text, so a listing with one is refused whole.
class ListingCollector : public ShellCommandOutputCallbackInterface {
public:
    explicit ListingCollector(unsigned long long blockSize) : blockSize(blockSize) {}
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
        countEntry();
    }
    std::vector<std::string> names;
    // What the entries take on disk by the sizes the listing gives them.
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
            countEntry();
            names.push_back(pending.substr(prefix.size()));
            entryOpen = true;
        } else if (pending.compare(0, sizePrefix.size(), sizePrefix) == 0) {
            entrySize = std::strtoull(pending.c_str() + sizePrefix.size(), nullptr, 10);
        }
        pending.clear();
    }
    void countEntry() {
        if (entryOpen) {
            totalSize = saturatedSum(totalSize, onDisk(entrySize, blockSize));
        }
        entryOpen = false;
        entrySize = 0;
    }

    const unsigned long long blockSize;
    std::string pending;
    bool entryOpen = false;
    unsigned long long entrySize = 0;
};

int removeEntry(const char *path, const struct stat *, int type, struct FTW *) {
    return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : -1;
}

// What a tree takes on disk and how many entries it holds. The walk stops
// once either passes its bound: a tree past the bound is refused whatever
// else it holds, and the walk of a million files would hold up the watch.
struct TreeMeasure {
    unsigned long long bytes = 0;
    unsigned long long entries = 0;
};
TreeMeasure treeWalkMeasure;
TreeMeasure treeWalkBound;
unsigned long long treeWalkBlockSize = 0;
int addEntrySize(const char *, const struct stat *st, int, struct FTW *level) {
    if (level->level == 0) {
        return 0;
    }
    // A sparse file counts whole.
    const unsigned long long length = static_cast<unsigned long long>(st->st_size);
    const unsigned long long allocated = static_cast<unsigned long long>(st->st_blocks) * 512;
    treeWalkMeasure.bytes =
        saturatedSum(treeWalkMeasure.bytes, onDisk(length > allocated ? length : allocated, treeWalkBlockSize));
    treeWalkMeasure.entries += 1;
    const bool past = (treeWalkBound.bytes > 0 && treeWalkMeasure.bytes > treeWalkBound.bytes) ||
                      (treeWalkBound.entries > 0 && treeWalkMeasure.entries > treeWalkBound.entries);
    return past ? 1 : 0;
}

TreeMeasure measureTree(const std::string &root, const TreeMeasure &bound, unsigned long long blockSize) {
    // nftw takes no context: the measure is kept in this file, and the walks
    // of several unpackers at once take turns.
    static std::mutex walkMutex;
    std::lock_guard<std::mutex> lock(walkMutex);
    treeWalkMeasure = TreeMeasure();
    treeWalkBound = bound;
    treeWalkBlockSize = blockSize;
    nftw(root.c_str(), addEntrySize, 16, FTW_PHYS);
    return treeWalkMeasure;
}

// The disk's block below folder; an entry takes at least one.
unsigned long long diskBlockSize(const std::string &folder) {
    struct statvfs disk;
    if (statvfs(folder.c_str(), &disk) == 0 && disk.f_frsize > 0) {
        return static_cast<unsigned long long>(disk.f_frsize);
    }
    return 4096;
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
// failure can put everything back as it was. An entry in place is swapped
// with its new copy in one step where the file system can, so that at every
// instant the old copy or the new one is where the game looks; elsewhere the
// old copy waits in the backup folder, from where the next start puts it back
// after a cut (ArchiveUnpacker::recoverCutUnpacks).
class PlacementJournal {
public:
    bool move(const std::string &from, const std::string &to) {
        if (rename(from.c_str(), to.c_str()) != 0) {
            return false;
        }
        steps.push_back(Step{from, to, false});
        return true;
    }
    // Puts source where destination is; the old destination goes to source
    // (swapped) or to backup.
    bool replace(const std::string &source, const std::string &destination, const std::string &backup) {
        if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
            steps.push_back(Step{source, destination, true});
            return true;
        }
        return (errno == EINVAL || errno == ENOSYS) && move(destination, backup) && move(source, destination);
    }
    void undo() {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (step->swapped) {
                renameat2(AT_FDCWD, step->from.c_str(), AT_FDCWD, step->to.c_str(), RENAME_EXCHANGE);
            } else {
                rename(step->to.c_str(), step->from.c_str());
            }
        }
        steps.clear();
    }

private:
    struct Step {
        std::string from;
        std::string to;
        bool swapped;
    };
    std::vector<Step> steps;
};

const char *const stagingPrefix = ".unpack-";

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
        // Beside the content it would be taken for a cut unpacking.
        if (relative.empty() && ArchiveUnpacker::isStagingName(name)) {
            reason = ArchiveUnpacker::stagingNameReason(name);
            return false;
        }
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
        if (!journal.replace(source, destination, backup + entry)) {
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
    if (lstat(destination.c_str(), &st) == 0) {
        return journal.replace(staging + itemName, destination, backup + itemName);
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

// Held while content is moved into a folder, so that two games of one user
// installing there at once move theirs in one after the other: each item
// then lies beside the archive it came from. Moving in takes a moment; a
// game that holds the lock far longer is stopped (in a debugger, or
// suspended from its terminal), so the wait is bounded, and it ends at once
// when the install is cancelled.
class FolderPlacementLock {
public:
    FolderPlacementLock(const std::string &folder, const ArchiveUnpackBounds &bounds, std::string &reason)
        : descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A folder that cannot be opened cannot be locked either: the
        // renames into it then tell whether it can be written.
        locked = descriptor < 0 || waitForLock(bounds, reason);
    }
    ~FolderPlacementLock() {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    FolderPlacementLock(const FolderPlacementLock &) = delete;
    FolderPlacementLock &operator=(const FolderPlacementLock &) = delete;

    bool isLocked() const { return locked; }

private:
    bool waitForLock(const ArchiveUnpackBounds &bounds, std::string &reason) const {
        const int pauseMillis = 10;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(bounds.placementWaitMillis);
        while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                // Locks this file system does not keep cannot be waited for.
                return true;
            }
            if (bounds.cancelled && bounds.cancelled()) {
                reason = ArchiveUnpacker::placementCancelledReason();
                return false;
            }
            if (std::chrono::steady_clock::now() >= until) {
                reason = ArchiveUnpacker::placementHeldReason(bounds.placementWaitMillis);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
        }
        return true;
    }

    const int descriptor;
    bool locked = false;
};

// What the next start needs to finish a placement that a kill cut: the name
// of the archive kept beside the content, the item's name, and which folder
// is the new copy of the item (its device and inode, which the renames keep).
// Written before anything is moved.
const char *const placementRecordName = "placement";
const char *const newArchiveName = "new-archive";
const char *const oldArchiveName = "archive";

struct PlacementRecord {
    std::string keptArchive;
    std::string item;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

bool writePlacementRecord(const std::string &work, const PlacementRecord &record) {
    const std::string text = record.keptArchive + "\n" + record.item + "\n" + std::to_string(record.device) + " " +
                             std::to_string(record.inode) + "\n";
    const int file =
        open((work + "/" + placementRecordName).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    const bool written = file >= 0 && write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (file >= 0) {
        close(file);
    }
    return written;
}

// A record whose names are not plain names of the folder is none.
bool readPlacementRecord(const std::string &work, PlacementRecord &record) {
    std::ifstream in(work + "/" + placementRecordName);
    std::string numbers;
    if (!std::getline(in, record.keptArchive) || !std::getline(in, record.item) || !std::getline(in, numbers) ||
        std::sscanf(numbers.c_str(), "%llu %llu", &record.device, &record.inode) != 2) {
        return false;
    }
    for (const std::string &name : {record.keptArchive, record.item}) {
        if (!name.empty() && (!Shared::Util::isSafePathComponent(name) || ArchiveUnpacker::isStagingName(name))) {
            return false;
        }
    }
    return true;
}

bool isSameEntry(const std::string &path, unsigned long long device, unsigned long long inode) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_dev) == device &&
           static_cast<unsigned long long>(st.st_ino) == inode;
}

// The record of a placement into folder: the kept archive is named only
// when it lies in that folder.
bool recordPlacement(const std::string &work, const std::string &folder, const std::string &staging,
                     const std::string &itemName, const std::string &keptArchive) {
    PlacementRecord record;
    if (!keptArchive.empty() && extractDirectoryPath(keptArchive) == folder) {
        record.keptArchive = extractFileNameFromPath(keptArchive);
    }
    record.item = itemName;
    struct stat st;
    if (!itemName.empty() && lstat((staging + itemName).c_str(), &st) == 0) {
        record.device = static_cast<unsigned long long>(st.st_dev);
        record.inode = static_cast<unsigned long long>(st.st_ino);
    }
    return writePlacementRecord(work, record);
}

// The archive lying where the new one is kept goes aside before the content
// it came from is replaced, and the new one, waiting in the staging folder,
// comes after the content. A cut at any step leaves the record from which
// the next start puts the archive of whichever copy is in place beside it
// (finishPlacement).
bool putKeptArchiveAside(const std::string &keptArchive, const std::string &aside, PlacementJournal &journal,
                         std::string &reason) {
    struct stat st;
    if (keptArchive.empty() || lstat(keptArchive.c_str(), &st) != 0 || journal.move(keptArchive, aside)) {
        return true;
    }
    reason = "the archive lying beside it cannot be replaced";
    return false;
}

// Moves the checked content below work into place: an item's folder alone,
// or anything else merged; then the archive to keptArchive when one is given.
// On failure everything goes back as it was.
bool placeUnpacked(const std::string &work, const std::string &outputFolder, const std::string &itemName,
                   const std::string &archive, const std::string &keptArchive, const ArchiveUnpackBounds &bounds,
                   std::string &reason) {
    const std::string staging = work + "/content/";
    const std::string backup = work + "/replaced/";
    if (!itemName.empty() && !holdsOnlyItemFolder(staging, itemName, reason)) {
        return false;
    }
    const FolderPlacementLock lock(outputFolder, bounds, reason);
    if (!lock.isLocked()) {
        return false;
    }
    if (!recordPlacement(work, outputFolder, staging, itemName, keptArchive)) {
        reason = "no temporary folder can be made";
        return false;
    }
    PlacementJournal journal;
    const std::string waitingArchive = work + "/" + newArchiveName;
    bool ok = keptArchive.empty() || journal.move(archive, waitingArchive);
    if (!ok) {
        reason = "the archive cannot be kept beside what it holds";
    }
    ok = ok && putKeptArchiveAside(keptArchive, work + "/" + oldArchiveName, journal, reason);
    if (ok && itemName.empty()) {
        ok = mergeIntoPlace(staging, backup, outputFolder, "", journal, reason);
    } else if (ok && !replaceItemFolder(staging, backup, outputFolder, itemName, journal)) {
        ok = false;
        reason = "the unpacked content cannot be moved into place";
    }
    if (ok && !keptArchive.empty() && !journal.move(waitingArchive, keptArchive)) {
        ok = false;
        reason = "the archive cannot be kept beside what it holds";
    }
    if (!ok) {
        journal.undo();
    }
    return ok;
}

// Held locked by the game that unpacks into the staging folder, so that a
// start beside it (another game on the same user folder) leaves it alone.
const char *const ownerFileName = "owner";
// A staging folder without its owner file is taken as cut once it is this
// old: younger, it may be one that is being made this instant.
const time_t ownerlessAgeSeconds = 60;

// Whether the staging folder's game is gone: its owner file is not locked.
bool isAbandoned(const std::string &work) {
    const FileLockState owner = fileLockState(work + "/" + ownerFileName);
    if (owner == FileLockState::missing) {
        struct stat st;
        return lstat(work.c_str(), &st) == 0 && time(nullptr) - st.st_mtime > ownerlessAgeSeconds;
    }
    return owner == FileLockState::free;
}

// Puts back each old copy kept below backup whose place is empty; where the
// new copy took its place, the old one goes with the staging folder.
void moveBackKept(const std::string &backup, const std::string &outputFolder, const std::string &relative) {
    for (const std::string &name : folderEntries(backup + relative)) {
        const std::string entry = relative + name;
        const std::string destination = outputFolder + entry;
        struct stat st;
        if (lstat(destination.c_str(), &st) != 0) {
            rename((backup + entry).c_str(), destination.c_str());
        } else if (S_ISDIR(st.st_mode) && isRealFolder(backup + entry)) {
            moveBackKept(backup, outputFolder, entry + "/");
        }
    }
}

// What a placement that a kill cut leaves: the new copy of the item in
// place, its archive then comes beside it; otherwise the old copy goes back
// where its place is empty, with the archive it came from.
void finishPlacement(const std::string &work, const std::string &outputFolder) {
    PlacementRecord record;
    const bool recorded = readPlacementRecord(work, record);
    const bool newCopyInPlace =
        recorded && !record.item.empty() && isSameEntry(outputFolder + record.item, record.device, record.inode);
    if (!newCopyInPlace) {
        moveBackKept(work + "/replaced/", outputFolder, "");
    }
    struct stat st;
    if (recorded && !record.keptArchive.empty() && lstat((outputFolder + record.keptArchive).c_str(), &st) != 0) {
        const std::string archive = work + "/" + (newCopyInPlace ? newArchiveName : oldArchiveName);
        rename(archive.c_str(), (outputFolder + record.keptArchive).c_str());
    }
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

bool ArchiveUnpacker::listEntryNames(const std::string &archivePath, unsigned long long blockSize,
                                     std::vector<std::string> &names, unsigned long long &totalSize,
                                     std::string &reason) const {
    CommandArguments listing = splitCommandTemplate(command);
    listing.insert(listing.end(), {"l", "-slt", "-ba", "--", archivePath});
    ListingCollector collector(blockSize);
    if (!runShellCommand(listing, successResult, &collector)) {
        reason = "the archive cannot be read: it is damaged or of a kind the archive tool does not know";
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
    return "the archive unpacks to more than " + std::to_string(maxBytes) + " bytes on disk";
}

std::string ArchiveUnpacker::tooManyEntriesReason(unsigned long long maxEntries) {
    return "the archive holds more than " + std::to_string(maxEntries) + " files and folders";
}

std::string ArchiveUnpacker::placementCancelledReason() {
    return "the install was cancelled while it waited for another game to finish placing content in the folder";
}

std::string ArchiveUnpacker::placementHeldReason(long waitMillis) {
    return "another game is placing content in the folder and did not finish within " +
           std::to_string((waitMillis + 999) / 1000) + " seconds: try again once it is done";
}

std::string ArchiveUnpacker::missingToolReason() const {
    const CommandArguments bare = splitCommandTemplate(command);
    if (bare.empty()) {
        return "no archive tool is set: name one in the setting \"FileArchiveExtractCommand\" (7z, of the package "
               "p7zip-full)";
    }
    return "the archive tool \"" + bare[0] +
           "\" cannot be run: install it (7z comes with the package p7zip-full) or name another in the setting "
           "\"FileArchiveExtractCommand\"";
}

bool ArchiveUnpacker::isStagingName(const std::string &name) {
    return name.compare(0, std::string(stagingPrefix).size(), stagingPrefix) == 0;
}

std::string ArchiveUnpacker::stagingNameReason(const std::string &name) {
    return "the name " + name + " begins with \"" + stagingPrefix + "\", which the game keeps for its unpacking";
}

void ArchiveUnpacker::recoverCutUnpacks(const std::string &outputFolder) {
    std::string folder = outputFolder;
    ensureTrailingSlash(folder);
    for (const std::string &name : folderEntries(folder)) {
        const std::string work = folder + name;
        if (!isStagingName(name) || !isRealFolder(work) || !isAbandoned(work)) {
            continue;
        }
        NETWORK_LOG("Cleaning the cut unpacking [%s]", work.c_str());
        finishPlacement(work, folder);
        removeFolderTree(work);
    }
}

bool ArchiveUnpacker::unpack(const std::string &archivePath, const std::string &outputFolder,
                             const std::string &itemName, ShellCommandOutputCallbackInterface *receiver,
                             std::string &reason, const ItemCheck &check, const Bounds &bounds,
                             const std::string &keptArchivePath) const {
    // Its folder would be taken for a cut unpacking at the next start, which
    // would remove it and move what it holds among the other items.
    if (isStagingName(itemName)) {
        reason = stagingNameReason(itemName);
        return false;
    }
    std::string folder = outputFolder;
    ensureTrailingSlash(folder);
    createDirectoryPaths(folder);
    const unsigned long long blockSize = diskBlockSize(folder);
    if (hasSevenZipListing() && !checkListing(archivePath, blockSize, bounds, reason)) {
        return false;
    }
    std::string stagingTemplate = folder + stagingPrefix + "XXXXXX";
    std::vector<char> buffer(stagingTemplate.begin(), stagingTemplate.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        reason = "no temporary folder can be made";
        return false;
    }
    const std::string work = buffer.data();
    const std::string staging = work + "/content";
    const std::string backup = work + "/replaced";
    const int owner = open((work + "/" + ownerFileName).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    bool ok = lockFile(owner) && mkdir(staging.c_str(), 0755) == 0 && mkdir(backup.c_str(), 0755) == 0;
    if (!ok) {
        reason = "no temporary folder can be made";
    }
    if (ok) {
        ok = runTool(archivePath, staging, receiver, blockSize, bounds, reason);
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
        // The player knows the item, not the folder it was checked in.
        Shared::Util::replaceAllOccurrences(reason, staging + "/", "");
    }
    if (ok) {
        ok = placeUnpacked(work, folder, itemName, archivePath, keptArchivePath, bounds, reason);
    }
    removeFolderTree(work);
    if (owner >= 0) {
        close(owner);
    }
    if (!ok && reason.empty()) {
        reason = "the archive cannot be unpacked";
    }
    return ok;
}

bool ArchiveUnpacker::checkListing(const std::string &archivePath, unsigned long long blockSize,
                                   const Bounds &bounds, std::string &reason) const {
    std::vector<std::string> names;
    unsigned long long listedSize = 0;
    if (!listEntryNames(archivePath, blockSize, names, listedSize, reason)) {
        return false;
    }
    for (const std::string &name : names) {
        if (!isSafeEntryName(name)) {
            reason = "the archive holds an entry outside its folder: " + name;
            return false;
        }
    }
    // Refused before anything is written when the archive says so itself.
    if (bounds.maxEntries > 0 && names.size() > bounds.maxEntries) {
        reason = tooManyEntriesReason(bounds.maxEntries);
        return false;
    }
    if (bounds.maxBytes > 0 && listedSize > bounds.maxBytes) {
        reason = tooLargeReason(bounds.maxBytes);
        return false;
    }
    return true;
}

bool ArchiveUnpacker::runTool(const std::string &archivePath, const std::string &staging,
                              ShellCommandOutputCallbackInterface *receiver, unsigned long long blockSize,
                              const Bounds &bounds, std::string &reason) const {
    const CommandArguments extract = makeArchiveExtractCommand(command, parameters, staging, archivePath);
    NETWORK_LOG("Extracting [%s]", commandArgumentsText(extract).c_str());
    // An archive's headers may lie about its sizes: what the tool writes is
    // measured while it runs, and the tool is stopped at the bound.
    const TreeMeasure bound{bounds.maxBytes, bounds.maxEntries};
    const bool bounded = bound.bytes > 0 || bound.entries > 0;
    TreeMeasure measured;
    bool cancelled = false;
    const auto withinBounds = [&]() {
        if (bounded) {
            measured = measureTree(staging, bound, blockSize);
        }
        return (bound.bytes == 0 || measured.bytes <= bound.bytes) &&
               (bound.entries == 0 || measured.entries <= bound.entries);
    };
    std::function<bool()> watch;
    if (bounded || bounds.cancelled) {
        watch = [&]() {
            cancelled = cancelled || (bounds.cancelled && bounds.cancelled());
            return !cancelled && withinBounds();
        };
    }
    if (runShellCommand(extract, successResult, receiver, watch) && withinBounds()) {
        return true;
    }
    if (cancelled) {
        reason = "the unpacking was cancelled";
    } else if (bound.entries > 0 && measured.entries > bound.entries) {
        reason = tooManyEntriesReason(bound.entries);
    } else if (bound.bytes > 0 && measured.bytes > bound.bytes) {
        reason = tooLargeReason(bound.bytes);
    } else {
        reason = "the archive tool could not unpack it";
    }
    return false;
}

}}  // namespace Shared::Platform
