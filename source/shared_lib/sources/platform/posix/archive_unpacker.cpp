#include "platform/posix/archive_unpacker.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Collects the "Path = " lines of a 7z technical listing.
class ListingCollector : public ShellCommandOutputCallbackInterface {
public:
    void *userDataForCommand(const std::string &) override { return nullptr; }
    void onCommandOutputLine(const std::string &, const char *line, void *) override {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        const std::string prefix = "Path = ";
        if (text.compare(0, prefix.size(), prefix) == 0) {
            names.push_back(text.substr(prefix.size()));
        }
    }
    std::vector<std::string> names;
};

int removeEntry(const char *path, const struct stat *, int type, struct FTW *) {
    return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : -1;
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

// Moves the staged entries into the folder; puts back what it had replaced
// when a move fails.
bool moveIntoPlace(const std::string &staging, const std::string &backup, const std::string &outputFolder) {
    std::vector<std::string> moved;
    std::vector<std::string> replaced;
    bool ok = true;
    for (const std::string &name : folderEntries(staging)) {
        const std::string destination = outputFolder + name;
        struct stat st;
        if (lstat(destination.c_str(), &st) == 0) {
            if (rename(destination.c_str(), (backup + "/" + name).c_str()) != 0) {
                ok = false;
                break;
            }
            replaced.push_back(name);
        }
        if (rename((staging + "/" + name).c_str(), destination.c_str()) != 0) {
            ok = false;
            break;
        }
        moved.push_back(name);
    }
    if (!ok) {
        for (const std::string &name : moved) {
            rename((outputFolder + name).c_str(), (staging + "/" + name).c_str());
        }
        for (const std::string &name : replaced) {
            rename((backup + "/" + name).c_str(), (outputFolder + name).c_str());
        }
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

bool ArchiveUnpacker::listEntryNames(const std::string &archivePath, std::vector<std::string> &names) const {
    CommandArguments listing = splitCommandTemplate(command);
    listing.insert(listing.end(), {"l", "-slt", "-ba", "--", archivePath});
    ListingCollector collector;
    if (!runShellCommand(listing, successResult, &collector)) {
        return false;
    }
    names = collector.names;
    return true;
}

bool ArchiveUnpacker::unpack(const std::string &archivePath, const std::string &outputFolder,
                             ShellCommandOutputCallbackInterface *receiver, std::string &reason) const {
    std::string folder = outputFolder;
    ensureTrailingSlash(folder);
    if (hasSevenZipListing()) {
        std::vector<std::string> names;
        if (!listEntryNames(archivePath, names)) {
            reason = "the archive cannot be read";
            return false;
        }
        for (const std::string &name : names) {
            if (!isSafeEntryName(name)) {
                reason = "the archive holds an entry outside its folder: " + name;
                return false;
            }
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
        ok = runShellCommand(extract, successResult, receiver);
        if (!ok) {
            reason = "the archive tool failed";
        }
    }
    if (ok) {
        const std::string unsafe = findUnsafeEntry(staging);
        if (!unsafe.empty()) {
            ok = false;
            reason = "the archive holds an entry outside its folder: " + unsafe;
        }
    }
    if (ok && !moveIntoPlace(staging, backup, folder)) {
        ok = false;
        reason = "the unpacked content cannot be moved into place";
    }
    removeFolderTree(work);
    return ok;
}

}}  // namespace Shared::Platform
