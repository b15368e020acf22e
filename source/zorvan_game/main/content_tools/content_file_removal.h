#pragma once

#include <string>

namespace Zorvan { namespace Game {

// Deleting and rewriting content files for the validation tools. Content
// folders may be downloaded: their names reach git only as single arguments,
// and nothing outside the folder being cleaned is ever deleted.

// True when path may be deleted as part of cleaning baseFolder: a regular file
// whose resolved path lies below the resolved baseFolder, or a symbolic link
// whose own folder does (the link goes, never what it points to).
bool isRemovableBelow(const std::string &path, const std::string &baseFolder);

// "git rm" of the one file, run in the file's folder so that the repository
// holding it is the one used. Raises talvor_runtime_error "Call to command
// failed [...]" when git cannot be started or fails.
void gitRemoveFile(const std::string &path);

// Deletes the file with removeFile or gitRemoveFile when isRemovableBelow
// allows it; a file that stays is named on standard error. True when it went.
bool removeContentFile(const std::string &path, const std::string &baseFolder, bool useGit);

// Replaces every attribute value (between double or single quotes) that is
// exactly value by replacement, through a complete new file renamed over the
// old one. A longer value that merely contains value is left alone. Returns
// whether such a value occurs; with dryRun, or when none does, the file stays
// as it was. Raises talvor_runtime_error when the file cannot be read or
// written.
bool replaceAttributeValueInFile(const std::string &path, const std::string &value, const std::string &replacement,
                                 bool dryRun);

}}  // namespace Zorvan::Game
