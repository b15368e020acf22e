/*
 * Finds tilesets and tech trees whose folder name occurs in more than one content folder, and
 * renames the copy in the second folder by adding "_custom" to the folder and its XML file. The
 * folder names are listed with their repeats, reduced to the duplicated ones and renamed one by
 * one, and each step adds to a warning text that is shown at the end. Maps are checked for invalid
 * files but not renamed. Errors travel as talvor_runtime_error up to renameDuplicateContent, which
 * displays them.
 */
#include "main/content_tools/duplicate_content_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "global/config.h"
#include "main/exception_handler.h"
#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

// The format may hold at most three %s; unused arguments are ignored, which is why the map line
// passes empty strings. Text beyond 8095 characters is cut off.
std::string formatted(const char *format, const std::string &a, const std::string &b, const std::string &c) {
    char line[8096];
    std::snprintf(line, sizeof(line), format, a.c_str(), b.c_str(), c.c_str());
    return line;
}

// Each name found at two or more places, once, in the order of its first place.
std::vector<std::string> duplicatedNames(const std::vector<std::string> &names) {
    // For {a, b, a} the first "a" matches the third entry and is added; when the third is examined
    // it matches the first, but is already known, so the result is {a}.
    std::vector<std::string> duplicates;
    for (std::size_t k = 0; k < names.size(); ++k) {
        for (std::size_t l = 0; l < names.size(); ++l) {
            if (l == k || names[k] != names[l]) continue;
            bool known = false;
            for (const std::string &name : duplicates) known = known || name == names[k];
            if (!known) duplicates.push_back(names[k]);
        }
    }
    return duplicates;
}

// The user-data folder of the kind, or empty when there is no folder distinct
// from the first: a user-data root that resolves to the data folder would
// make every name a duplicate and rename the only copy.
std::string distinctRenameFolder(const std::vector<std::string> &folders) {
    if (folders.size() < 2) return "";
    // Resolved paths are compared so that two spellings of one folder count as the same. The
    // returned folder keeps its configured spelling and gets a slash, because renameCopy appends
    // the name directly.
    const std::string first = Shared::PlatformCommon::resolvedPath(folders[0]);
    const std::string second = Shared::PlatformCommon::resolvedPath(folders[1]);
    if (second.empty() || first == second) return "";
    std::string folder = folders[1];
    Shared::PlatformCommon::ensureTrailingSlash(folder);
    return folder;
}

// Reads errno, so it must be called straight after the failed rename, before another call can
// change the value.
std::string renameError(const std::string &from, const std::string &to) {
    return formatted("Error [%s]\nCould not rename [%s] to [%s]!", std::strerror(errno), from, to);
}

// With "/u/" and "forest", "/u/forest" becomes "/u/forest_custom", and then "forest.xml" inside it
// becomes "forest_custom.xml". The folder goes first, because the path of the XML file is built
// from the new folder name.
std::string renameCopy(const std::string &renameFolder, const std::string &name, DuplicateContentKind kind) {
    const std::string oldFolder = renameFolder + name;
    const std::string newFolder = oldFolder + "_custom";
    if (!Shared::PlatformCommon::renameFileNoReplace(oldFolder, newFolder)) {
        throw talvor_runtime_error(renameError(oldFolder, newFolder), true);
    }
    const std::string component = Shared::PlatformCommon::extractFileNameFromPath(oldFolder);
    const std::string oldFile = newFolder + "/" + component + ".xml";
    const std::string newFile = newFolder + "/" + component + "_custom.xml";
    const bool tileset = kind == DuplicateContentKind::tileset;
    if (!Shared::PlatformCommon::renameFileNoReplace(oldFile, newFile)) {
        // The folder already has its new name at this point and keeps it. A tileset stops the run
        // with an error, while a tech tree prints a line and is still listed as renamed.
        if (tileset) throw talvor_runtime_error(renameError(oldFile, newFile), true);
        std::printf("Error renaming [%s] to [%s]\n", oldFile.c_str(), newFile.c_str());
    }
    const char *line =
        tileset ? "tileset [%s] in [%s]\nwas renamed to [%s]" : "techtree [%s] in [%s]\nwas renamed to [%s]";
    return formatted(line, name, oldFolder, newFolder);
}

std::string checkMaps() {
    const std::vector<std::string> folders = Config::getInstance().getPathListForType(ptMaps, "");
    std::vector<std::string> invalid;
    const std::vector<std::string> maps = Shared::Map::MapPreview::listMapFiles(folders, "", false, true, &invalid);
    // Having no maps at all is an error that also skips the tileset and tech-tree checks, since
    // the caller runs all three in one try block.
    if (maps.empty()) throw talvor_runtime_error("No maps were found!", true);
    std::string warning;
    if (!invalid.empty()) {
        warning = "Warning invalid maps were detected (will be ignored):\n";
        for (const std::string &map : invalid) warning += formatted("map [%s]\n", map, "", "");
    }
    return warning;
}

}  // namespace

std::string renameDuplicateFolders(const std::vector<std::string> &folders, DuplicateContentKind kind) {
    const bool tileset = kind == DuplicateContentKind::tileset;
    std::vector<std::string> names;
    // The list must keep a name once per folder that holds it; if repeats were dropped,
    // duplicatedNames would find nothing.
    Shared::PlatformCommon::findFoldersInPaths(folders, names, false, true);
    if (names.empty()) {
        throw talvor_runtime_error(tileset ? "No tilesets were found!" : "No tech-trees were found (dup)!", true);
    }
    const std::vector<std::string> duplicates = duplicatedNames(names);
    const std::string renameFolder = distinctRenameFolder(folders);
    if (duplicates.empty() || renameFolder.empty()) return "";
    std::string section = tileset ? "Warning duplicate tilesets were detected and renamed:\n"
                                  : "Warning duplicate techtrees were detected and renamed:\n";
    for (const std::string &name : duplicates) section += renameCopy(renameFolder, name, kind);
    return section;
}

void renameDuplicateContent() {
    std::string warning;
    // A failure skips the kinds that follow, but the text of the finished ones stays in warning
    // and is shown after the error. Renames made before the failure are not undone.
    try {
        warning += checkMaps();
        const Config &config = Config::getInstance();
        warning += renameDuplicateFolders(config.getPathListForType(ptTilesets, ""), DuplicateContentKind::tileset);
        warning += renameDuplicateFolders(config.getPathListForType(ptTechs, ""), DuplicateContentKind::techTree);
    } catch (const talvor_runtime_error &error) {
        ExceptionHandler::DisplayMessage(error.what(), false);
    }
    if (!warning.empty()) ExceptionHandler::DisplayMessage(warning.c_str(), false);
}

}}  // namespace Zorvan::Game
