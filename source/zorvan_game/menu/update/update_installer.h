#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// Puts a verified update archive in place of the program. The archive is
// unpacked by the configured archive tool into a folder of its own below the
// temp folder (through the checked staging of content downloads, so no entry
// lands outside it); each unpacked file, with its sub-folders, is then copied
// beside its target in the program folder and renamed over it. The running
// program is first renamed to its path with "__REMOVE" (the next start
// deletes that file), and renamed back when its replacement cannot be put in
// place. Every step is checked: a failure leaves the program as it was and
// says why, never reports success.
class UpdateInstaller {
public:
    static const char *const removeSuffix;  // "__REMOVE"

    struct ArchiveTool {
        std::string command;
        std::string parameters;
        int successResult = 0;
    };

    UpdateInstaller(const std::string &programPath, const std::string &tempFolder, ArchiveTool tool);

    // True when every file of the archive is in place; otherwise false with
    // the reason. The unpacked folder is removed either way.
    bool install(const std::string &archivePath, std::string &reason) const;

    // The start-up clean-up: deletes the program path + "__REMOVE" left by an
    // earlier update, when there is one.
    static void removeReplacedProgram(const std::string &programPath);

private:
    struct StagedFile {
        std::string part;    // the copy beside the target
        std::string target;  // where it goes
    };

    bool unpack(const std::string &archivePath, const std::string &folder, std::string &reason) const;
    bool stage(const std::string &folder, std::vector<StagedFile> &staged, std::string &reason) const;
    bool putInPlace(const std::vector<StagedFile> &staged, std::string &reason) const;
    static void removeStaged(const std::vector<StagedFile> &staged);

    std::string programPath;
    std::string programFolder;
    std::string tempFolder;
    ArchiveTool tool;
};

}}  // namespace Zorvan::Game
