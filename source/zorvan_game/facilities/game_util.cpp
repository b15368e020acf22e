/*
 * Supplies the texts that identify the build, the about and credits entries, a display form for
 * identifiers, and the installer for a downloaded update. The version texts are put together from
 * compile-time constants, and the longer ones are kept in function-local statics. The installer
 * lists the files in the update folder, copies them all into a staging folder, then renames them
 * into place one by one. If a rename fails, the files already placed are undone in reverse order.
 * The staging folder is cleared before and after each install that gets that far.
 */
#include "facilities/game_util.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/path_component.h"
#include "util/properties.h"
#include "util/system_flags.h"

#ifndef ZORVAN_BUILD_REVISION
// Used when the build defines no revision. It also enters the network version text, so builds that
// both lack a revision carry the same one there.
#define ZORVAN_BUILD_REVISION "0.unknown"
#endif

using Shared::PlatformCommon::copyFileStream;
using Shared::PlatformCommon::createDirectoryPaths;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::getFolderTreeContentsListRecursively;
using Shared::PlatformCommon::removeFile;
using Shared::PlatformCommon::removeFolder;
using Shared::PlatformCommon::renameFile;
using Shared::Util::Properties;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

const char *const gameVersionString = "v3.13-dev";
const char *const lastCompatibleSaveGameVersionString = "v3.11.1";

namespace {

const char *const buildRevision = ZORVAN_BUILD_REVISION;

// Two steps are needed: # does not expand its argument, so the outer macro expands it first. Used
// directly, ZORVAN_TEXT_OF(__GNUC__) would give the name "__GNUC__" and not its number.
#define ZORVAN_TEXT_OF(x) #x
#define ZORVAN_NUMBER_TEXT(x) ZORVAN_TEXT_OF(x)

#if defined(__clang__)
// Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
// g++.
const char *const compilerFamily = "clang++";
const char *const compilerVersion = ZORVAN_NUMBER_TEXT(__clang_major__) "." ZORVAN_NUMBER_TEXT(
    __clang_minor__) "." ZORVAN_NUMBER_TEXT(__clang_patchlevel__);
#elif defined(__GNUC__)
const char *const compilerFamily = "g++";
const char *const compilerVersion = ZORVAN_NUMBER_TEXT(__GNUC__) "." ZORVAN_NUMBER_TEXT(
    __GNUC_MINOR__) "." ZORVAN_NUMBER_TEXT(__GNUC_PATCHLEVEL__);
#else
const char *const compilerFamily = "c++";
const char *const compilerVersion = "unknown";
#endif

// The pointer size is that of the program, so a 32-bit build says 32bit on a 64-bit system too.
const char *const wordSizeText = sizeof(void *) == 8 ? " [64bit]" : " [32bit]";

#if defined(__x86_64__)
const char *const architectureSuffix = "-X64";
#elif defined(__aarch64__)
const char *const architectureSuffix = "-ARM64";
#elif defined(__i386__)
const char *const architectureSuffix = "-X86";
#else
const char *const architectureSuffix = "";
#endif

// getAboutStrings reaches these by position, the first one at index 2.
const char *const aboutNotices[] = {
    "Copyright the Zorvan developers.",
    "Free software: you may share and change it under the terms of its licence.",
};

const char *const aboutLinks[] = {
    "Web: https://zorvan.example.org/",
    // The address is stored with a leading blank.
    "Bug reports:  https://zorvan.example.org/bugs",
    "IRC: irc.zorvan.example.org #talvor-lobby",
};

struct Credit {
    const char *name;
    const char *roleKey;
};

// The position is the index callers pass, and roleKey is a language key, not a text to show.
const Credit credits[] = {
    {"Ilse Marrow", "Programming"},
    {"Teodor Vasse", "SoundAndMusic"},
    {"Mirela Quint", "3dAnd2dArt"},
    {"Oskar Lindqvar", "2dArtAndWeb"},
    {"Hana Severin", "Animation"},
    {"Jules Armand", "3dArt"},
    {"Petra Kolm", "LinuxPort"},
    {"Aurel Benn", "Talvor3d2dProgramming"},
    {"Nadia Orrin", "TalvorProgramming"},
};

// The array size is deduced from the argument, so adding an entry needs no change here. The sign
// is tested before the cast, since a negative index would become a huge unsigned number.
template <size_t count>
std::string entryAt(const char *const (&entries)[count], int index) {
    return index >= 0 && static_cast<size_t>(index) < count ? entries[index] : "";
}

const Credit *creditAt(int index) {
    const int count = static_cast<int>(sizeof(credits) / sizeof(credits[0]));
    return index >= 0 && index < count ? &credits[index] : nullptr;
}

bool verbose() { return SystemFlags::VERBOSE_MODE_ENABLED; }

// lstat looks at the link itself, so a link to a regular file gives false here, where stat would
// follow it and give true.
bool isRegularFileNotLink(const std::string &path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// An update goes in whole or not at all: every file is first copied into a
// staging folder inside the program folder (the update folder may sit on another
// file system), and only when all are there are they renamed into place, each
// replaced file kept aside until the last one is in. A failure on the way puts
// the kept files back, so the program folder never holds half an update.
const char *const stagingFolderName = ".update-staging/";

struct StagedUpdateFile {
    std::string source;       // in the update folder
    std::string staged;       // beside the program, ready to be renamed
    std::string destination;  // its place in the program folder
    std::string kept;         // where the file it replaces waits meanwhile
    // Set once the old file has been moved to kept. An undo reads it to choose between moving that
    // file back and deleting the new one.
    bool replacesFile = false;
};

// Reads errno as the failed call left it, so callers set it to 0 just before the attempt to keep
// an older error out of the report.
void reportFailedRename(const std::string &from, const std::string &to) {
    std::printf("FAILED Rename: [%s] to [%s] result = %d errno = %d\n", from.c_str(), to.c_str(), 0, errno);
}

// Copies one update file into the staging folder with its permissions (the
// program itself must stay executable).
bool stageUpdateFile(const std::string &file, const std::string &tempFolder, const std::string &stagingFolder,
                     const std::string &programFolder, StagedUpdateFile &staged) {
    // The part below the update folder is what carries over to the program folder. A file that
    // does not start with tempFolder gives an empty path.
    const std::string relativePath =
        file.compare(0, tempFolder.size(), tempFolder) == 0 ? file.substr(tempFolder.size()) : "";
    struct stat status;
    // A file with this prefix would be installed into the staging folder itself, which is deleted
    // at the end of the install.
    const bool inStagingFolder = relativePath.compare(0, std::strlen(stagingFolderName), stagingFolderName) == 0;
    if (!Shared::Util::isSafeRelativePath(relativePath) || inStagingFolder || !isRegularFileNotLink(file) ||
        ::stat(file.c_str(), &status) != 0) {
        std::printf("REFUSED update file: [%s]\n", file.c_str());
        return false;
    }
    staged.source = file;
    // With the program folder "/opt/g/" and the file "data/a.png", the copy goes to
    // "/opt/g/.update-staging/new/data/a.png", the replaced file to
    // "/opt/g/.update-staging/old/data/a.png" and the destination is "/opt/g/data/a.png". The new/
    // and old/ folders keep the two files of one name apart.
    staged.staged = stagingFolder + "new/" + relativePath;
    staged.destination = programFolder + relativePath;
    staged.kept = stagingFolder + "old/" + relativePath;
    createDirectoryPaths(extractDirectoryPath(staged.staged));
    errno = 0;
    try {
        copyFileStream(file, staged.staged);
    } catch (const std::exception &) {
        reportFailedRename(file, staged.staged);
        return false;
    }
    // The mask drops the file type bits and keeps the permission bits: 0100755 becomes 0755. chmod
    // is not subject to the umask, so the mode arrives unchanged.
    if (::chmod(staged.staged.c_str(), status.st_mode & 07777) != 0) {
        reportFailedRename(file, staged.staged);
        return false;
    }
    return true;
}

// Renames one staged file into place, keeping the file it replaces aside.
bool putStagedFileInPlace(StagedUpdateFile &file) {
    struct stat status;
    // lstat also finds a link whose target is missing. The link itself is then moved aside, not
    // what it points to.
    if (::lstat(file.destination.c_str(), &status) == 0) {
        // A folder is never moved aside for a file. No system call has failed at this point, so
        // errno is set by hand to give the report a reason.
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            reportFailedRename(file.staged, file.destination);
            return false;
        }
        createDirectoryPaths(extractDirectoryPath(file.kept));
        errno = 0;
        if (!renameFile(file.destination, file.kept)) {
            reportFailedRename(file.destination, file.kept);
            return false;
        }
        // Only set after the rename has succeeded; set earlier, it would claim a kept file that
        // does not exist.
        file.replacesFile = true;
    }
    createDirectoryPaths(extractDirectoryPath(file.destination));
    errno = 0;
    if (!renameFile(file.staged, file.destination)) {
        reportFailedRename(file.staged, file.destination);
        // The file that fails puts its own predecessor back here, because the caller's undo covers
        // only the files before it.
        if (file.replacesFile && renameFile(file.kept, file.destination)) {
            file.replacesFile = false;
        }
        return false;
    }
    if (verbose()) {
        std::printf("Rename: [%s] to [%s] result = %d\n", file.source.c_str(), file.destination.c_str(), 1);
    }
    return true;
}

// Undoes the first count files put in place, last first.
void restoreReplacedFiles(const std::vector<StagedUpdateFile> &files, size_t count) {
    // Counts down without letting the unsigned index pass below zero: a count of 3 visits 2, 1 and
    // 0, and a count of 0 visits nothing.
    for (size_t i = count; i-- > 0;) {
        const StagedUpdateFile &file = files[i];
        // A file that replaced nothing is deleted, which brings back the state before the install.
        // A failure is printed and the loop goes on, so the remaining files still get their turn.
        const bool restored = file.replacesFile ? renameFile(file.kept, file.destination) : removeFile(file.destination);
        if (!restored) {
            std::printf("FAILED to restore [%s] errno = %d\n", file.destination.c_str(), errno);
        }
    }
}

// The two loops must stay apart. While the first one runs, no destination has been touched, so it
// can return without an undo; from the second one on, a failure has to be rolled back.
bool installStagedUpdate(const std::vector<std::string> &files, const std::string &tempFolder,
                         const std::string &programFolder) {
    const std::string stagingFolder = programFolder + stagingFolderName;
    std::vector<StagedUpdateFile> staged(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!stageUpdateFile(files[i], tempFolder, stagingFolder, programFolder, staged[i])) {
            return false;
        }
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!putStagedFileInPlace(staged[i])) {
            // i is the file that failed, so exactly the files before it are in place. A failure at
            // index 2 undoes 1 and then 0.
            restoreReplacedFiles(staged, i);
            return false;
        }
    }
    // The sources go only after the last rename, so a failed install leaves the update folder as
    // it was. The outcome of a deletion does not change the result.
    for (const StagedUpdateFile &file : staged) {
        removeFile(file.source);
    }
    return true;
}

}  // namespace

// ---- Version, build and platform texts ----

std::string getGameVersion() { return gameVersionString; }

std::string getBuildRevision() { return buildRevision; }

std::string getRevisionString() { return std::string("Rev: ") + buildRevision; }

std::string getCompilerNameString() {
    static const std::string text = std::string(compilerFamily) + ": " + compilerVersion + wordSizeText;
    return text;
}

const std::string &getCompileDateTime() {
    // When this build was made ("Dec 19 2026 10:30:00"), for the master
    // server's list; the network version leaves it out, so builds of one
    // version made at other times still play together.
    static const std::string text = std::string(__DATE__) + " " + __TIME__;
    return text;
}

// A g++ build for 64 bits without a set revision gives "v3.13-dev-Rev: 0.unknown-g++ [64bit]".
// Changing any part of this text changes what peers compare.
std::string getNetworkVersionString() {
    static const std::string text =
        getGameVersion() + "-" + getRevisionString() + "-" + std::string(compilerFamily) + wordSizeText;
    return text;
}

std::string getVersionInfoString() {
    static const std::string text = getGameVersion() + "-" + getCompilerNameString() + "-" + getCompileDateTime();
    return text;
}

std::string getPlatformOsName() { return "Linux"; }

std::string getPlatformArchitectureSuffix() { return architectureSuffix; }

std::string getPlatformNameString() {
    static const std::string text = getPlatformOsName() + getPlatformArchitectureSuffix();
    return text;
}

// The results are dropped on purpose; the calls are there to fill the function-local statics. A
// new cached text belongs in this list too.
void primeVersionTexts() {
    getCrashDumpFileName();
    getPlatformNameString();
    getCompilerNameString();
    getVersionInfoString();
    getNetworkVersionString();
    getCompileDateTime();
}

// ---- About screen and credits ----

std::string getAboutStrings(int index) {
    switch (index) {
    case 0:
        return std::string("Talvor ") + gameVersionString + " (Shared Library " + sharedLibraryVersionString + ")";
    case 1:
        return getRevisionString();
    default:
        // Index 2 becomes entry 0. Negative indexes land here as well, and entryAt turns them into
        // an empty text.
        return entryAt(aboutNotices, index - 2);
    }
}

std::string getAboutLinksText(int index) { return entryAt(aboutLinks, index); }

std::string getTeamMemberName(int index) {
    const Credit *credit = creditAt(index);
    return credit != nullptr ? credit->name : "";
}

std::string getTeamMemberRole(int index) {
    const Credit *credit = creditAt(index);
    // The role is looked up at each call and not kept here, so Lang must be ready before the
    // credits are shown.
    return credit != nullptr ? Lang::getInstance().getString(credit->roleKey) : "";
}

// ---- Others ----

std::string getCrashDumpFileName() { return std::string("talvor") + gameVersionString + ".dmp"; }

// The first letter is raised up front because the loop raises only what follows a separator.
// toupper needs a value in the range of unsigned char, hence the casts.
std::string formatNameForDisplay(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    bool upperNext = false;
    for (char &c : text) {
        // A replaced '_' is a blank by the time the last test runs, so it raises the next
        // character like a real blank. Whatever comes next uses up the flag, even a digit: "a_1b"
        // becomes "A 1b".
        if (c == '_') {
            c = ' ';
        } else if (upperNext) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            upperNext = false;
        }
        if (c == '\n' || c == '(' || c == ' ') {
            upperNext = true;
        }
    }
    return text;
}

// The logs root already ends in a separator or is empty, so only the value from the settings needs
// one added. With neither known the result is plain "temp/".
std::string getUpdateTempFolder() {
    std::string root = getGameReadWritePath(gamePathKindLogs);
    if (root.empty()) {
        root = Config::getInstance().getString("UserData_Root", "");
        if (!root.empty()) {
            ensureTrailingSlash(root);
        }
    }
    return root + "temp/";
}

bool installUpdateFromTempFolder() {
    const std::string tempFolder = getUpdateTempFolder();
    if (verbose()) {
        std::printf("Temp files path [%s]\n", tempFolder.c_str());
    }
    std::string programFolder = Properties::getApplicationPath();
    if (programFolder.empty()) {
        // Without it the files would land wherever the working folder is.
        std::printf("FAILED update: the program folder is not known\n");
        return false;
    }
    // The paths below are joined by plain concatenation, and without the slash the staging
    // folder's name would run into the program folder's.
    ensureTrailingSlash(programFolder);

    std::vector<std::string> files = getFolderTreeContentsListRecursively(tempFolder + "*", "");
    // In path order, so that a run is the same whatever order the listing gives.
    std::sort(files.begin(), files.end());
    const std::string stagingFolder = programFolder + stagingFolderName;
    removeFolder(stagingFolder);  // left over from an interrupted install
    // An empty update folder counts as a failure, and the installer is not called for it.
    const bool complete = !files.empty() && installStagedUpdate(files, tempFolder, programFolder);
    // After a success this deletes the replaced files kept in old/, so the update cannot be undone
    // from here on. It has to come after installStagedUpdate has returned, since a rollback takes
    // its files from that folder.
    removeFolder(stagingFolder);
    if (complete && verbose()) {
        std::printf("Successfully updated!\n");
    }
    return complete;
}

}}  // namespace Zorvan::Game
