/*
 * Installs an unpacked update in two phases, so that slow copying is finished before a program
 * file is touched. stage() writes each new file beside its target under a temporary suffix, and
 * putInPlace() then only renames. install() runs the steps in order, stops at the first that fails
 * with its reason, and clears the temporary files on either outcome.
 */
#include "menu/update/update_installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/posix/archive_unpacker.h"

namespace Zorvan { namespace Game {

namespace fs = std::filesystem;

const char *const UpdateInstaller::removeSuffix = "__REMOVE";

namespace {

// Keeping the copy in the target's own folder normally puts both on one file system, which
// rename() needs and where it replaces the target in a single step.
const char *const partSuffix = ".update-part";
const char *const unpackFolderName = "update-unpacked";

std::string errnoText() { return std::strerror(errno); }

// Copies source to target byte for byte with its permission bits, flushed to
// the disk before it is closed, so that a rename of the copy puts a whole file
// in place.
bool copyWhole(const std::string &source, const std::string &target, std::string &reason) {
    std::error_code error;
    const fs::perms permissions = fs::status(source, error).permissions();
    if (error) {
        reason = "cannot read [" + source + "]: " + error.message();
        return false;
    }
    // Overwriting allows for a part file left behind by an interrupted run.
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (error) {
        reason = "cannot copy [" + source + "] to [" + target + "]: " + error.message();
        return false;
    }
    fs::permissions(target, permissions, error);
    // copy_file gives no descriptor to flush, so the copy is opened again for fsync. Reading mode
    // is enough for that.
    FILE *file = std::fopen(target.c_str(), "rb");
    const bool flushed = file != nullptr && fsync(fileno(file)) == 0;
    if (file != nullptr) std::fclose(file);
    if (!flushed) {
        reason = "cannot write [" + target + "] to the disk: " + errnoText();
        return false;
    }
    return true;
}

}  // namespace

// The program folder is derived from the path: "/opt/game/bin" gives "/opt/game". tempFolder is
// later joined by plain concatenation and must end with a slash.
UpdateInstaller::UpdateInstaller(const std::string &programPath, const std::string &tempFolder, ArchiveTool tool)
    : programPath(programPath),
      programFolder(fs::path(programPath).parent_path().string()),
      tempFolder(tempFolder),
      tool(std::move(tool)) {}

void UpdateInstaller::removeReplacedProgram(const std::string &programPath) {
    // An empty path would otherwise name a file called "__REMOVE" in the working directory.
    if (programPath.empty()) return;
    const std::string replaced = programPath + removeSuffix;
    std::error_code error;
    // symlink_status looks at the entry itself, so a link whose target no longer exists is found
    // and removed too.
    if (fs::exists(fs::symlink_status(replaced, error))) fs::remove(replaced, error);
}

bool UpdateInstaller::unpack(const std::string &archivePath, const std::string &folder, std::string &reason) const {
    Shared::Platform::ArchiveUnpacker unpacker(tool.command, tool.parameters, tool.successResult);
    if (tool.command.empty()) {
        reason = "no archive tool is set (FileArchiveExtractCommand)";
        return false;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        reason = "cannot make [" + folder + "]: " + error.message();
        return false;
    }
    std::string why;
    if (!unpacker.unpack(archivePath, folder, "", nullptr, why)) {
        reason = "the update archive could not be unpacked: " + why;
        return false;
    }
    return true;
}

bool UpdateInstaller::stage(const std::string &folder, std::vector<StagedFile> &staged, std::string &reason) const {
    std::error_code error;
    // An error while walking the tree ends the loop and is reported after it, so a partly read
    // folder does not count as complete.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) continue;
        if (!it->is_regular_file(error)) {
            reason = "the update holds something that is not a file: " + it->path().string();
            return false;
        }
        // The sub-folder path is kept: "data/a.txt" below the unpack folder goes to "data/a.txt"
        // below the program folder.
        const fs::path relative = fs::relative(it->path(), folder, error);
        const fs::path target = fs::path(programFolder) / relative;
        fs::create_directories(target.parent_path(), error);
        if (error) {
            reason = "cannot make [" + target.parent_path().string() + "]: " + error.message();
            return false;
        }
        StagedFile file{target.string() + partSuffix, target.string()};
        // Listed before the copy starts, so that removeStaged() also deletes a part file whose
        // copy failed halfway.
        staged.push_back(file);
        if (!copyWhole(it->path().string(), file.part, reason)) return false;
    }
    if (error) {
        reason = "cannot read the unpacked update: " + error.message();
        return false;
    }
    // Without this check an empty archive would pass through putInPlace() and count as a
    // successful install.
    if (staged.empty()) {
        reason = "the update archive holds no file";
        return false;
    }
    return true;
}

void UpdateInstaller::removeStaged(const std::vector<StagedFile> &staged) {
    // Parts already renamed into place no longer exist under this name, so the result of the
    // removal is ignored.
    for (const StagedFile &file : staged) std::remove(file.part.c_str());
}

bool UpdateInstaller::putInPlace(const std::vector<StagedFile> &staged, std::string &reason) const {
    // The program first: it is the one step that can be undone, and without
    // it the rest would be a half update.
    const std::string replaced = programPath + removeSuffix;
    for (const StagedFile &file : staged) {
        // The match is by exact text, which works because targets are built from the folder part
        // of the same programPath. An archive without the program simply skips this loop's work.
        if (file.target != programPath) continue;
        // On POSIX systems a running program keeps its open file through a rename, so it can go on
        // executing from the new name.
        if (std::rename(programPath.c_str(), replaced.c_str()) != 0) {
            reason = "cannot move the program aside to [" + replaced + "]: " + errnoText();
            return false;
        }
        if (std::rename(file.part.c_str(), programPath.c_str()) != 0) {
            reason = "cannot put the new program in place: " + errnoText();
            // Nothing is at the program path at this point, so the old file is moved back to keep
            // the game startable.
            std::rename(replaced.c_str(), programPath.c_str());
            return false;
        }
    }
    for (const StagedFile &file : staged) {
        // The program's part file was used up by the first loop, and renaming it again would fail.
        if (file.target == programPath) continue;
        if (std::rename(file.part.c_str(), file.target.c_str()) != 0) {
            reason = "cannot put [" + file.target + "] in place: " + errnoText();
            return false;
        }
    }
    return true;
}

bool UpdateInstaller::install(const std::string &archivePath, std::string &reason) const {
    const std::string folder = tempFolder + unpackFolderName;
    // Files left from an earlier run would otherwise be staged together with the new ones.
    Shared::Platform::ArchiveUnpacker::removeFolderTree(folder);
    std::vector<StagedFile> staged;
    bool done = unpack(archivePath, folder, reason) && stage(folder, staged, reason);
    if (done) done = putInPlace(staged, reason);
    // Runs after failures as well, when staged may hold only some of the files.
    removeStaged(staged);
    Shared::Platform::ArchiveUnpacker::removeFolderTree(folder);
    return done;
}

}}  // namespace Zorvan::Game
