#include "facilities/game_util.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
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
#define ZORVAN_BUILD_REVISION "0.unknown"
#endif

using Shared::PlatformCommon::copyFileStream;
using Shared::PlatformCommon::createDirectoryPaths;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::getFolderTreeContentsListRecursively;
using Shared::PlatformCommon::removeFile;
using Shared::PlatformCommon::renameFile;
using Shared::Util::Properties;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

const char *const gameVersionString = "v3.13-dev";
const char *const lastCompatibleSaveGameVersionString = "v3.11.1";

namespace {

const char *const buildRevision = ZORVAN_BUILD_REVISION;

#define ZORVAN_TEXT_OF(x) #x
#define ZORVAN_NUMBER_TEXT(x) ZORVAN_TEXT_OF(x)

#if defined(__clang__)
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

template <size_t count>
std::string entryAt(const char *const (&entries)[count], int index) {
    return index >= 0 && static_cast<size_t>(index) < count ? entries[index] : "";
}

const Credit *creditAt(int index) {
    const int count = static_cast<int>(sizeof(credits) / sizeof(credits[0]));
    return index >= 0 && index < count ? &credits[index] : nullptr;
}

bool verbose() { return SystemFlags::VERBOSE_MODE_ENABLED; }

bool isRegularFileNotLink(const std::string &path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A rename cannot cross file systems; the update folder may sit on another one
// than the program's folder.
bool moveFile(const std::string &source, const std::string &destination) {
    if (renameFile(source, destination)) {
        return true;
    }
    if (errno != EXDEV) {
        return false;
    }
    try {
        copyFileStream(source, destination);
    } catch (const std::exception &) {
        return false;
    }
    return removeFile(source);
}

// Moves one update file to the same relative path below the program folder.
bool installUpdateFile(const std::string &file, const std::string &tempFolder, const std::string &programFolder) {
    const std::string relativePath =
        file.compare(0, tempFolder.size(), tempFolder) == 0 ? file.substr(tempFolder.size()) : "";
    if (!Shared::Util::isSafeRelativePath(relativePath) || !isRegularFileNotLink(file)) {
        std::printf("REFUSED update file: [%s]\n", file.c_str());
        return false;
    }
    const std::string destination = programFolder + relativePath;
    createDirectoryPaths(extractDirectoryPath(destination));
    errno = 0;
    const bool moved = moveFile(file, destination);
    if (!moved) {
        std::printf("FAILED Rename: [%s] to [%s] result = %d errno = %d\n", file.c_str(), destination.c_str(), 0,
                    errno);
    } else if (verbose()) {
        std::printf("Rename: [%s] to [%s] result = %d\n", file.c_str(), destination.c_str(), 1);
    }
    return moved;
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

std::string getCompileDateTime() {
    static const std::string text;
    return text;
}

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
    return credit != nullptr ? Lang::getInstance().getString(credit->roleKey) : "";
}

// ---- Others ----

std::string getCrashDumpFileName() { return std::string("talvor") + gameVersionString + ".dmp"; }

std::string formatNameForDisplay(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    bool upperNext = false;
    for (char &c : text) {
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
    ensureTrailingSlash(programFolder);

    const std::vector<std::string> files = getFolderTreeContentsListRecursively(tempFolder + "*", "");
    bool complete = !files.empty();
    for (const std::string &file : files) {
        complete = installUpdateFile(file, tempFolder, programFolder) && complete;
    }
    if (complete && verbose()) {
        std::printf("Successfully updated!\n");
    }
    return complete;
}

}}  // namespace Zorvan::Game
