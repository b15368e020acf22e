/*
 * Lists the installed maps, tech trees, tilesets, scenarios and tutorials, and packs content
 * folders into download archives. Both entry points pick their work from the command line and
 * return an exit code. Listing gathers the names from the content folders of a kind, applies the
 * optional name filter except for tech trees, and prints a total. Packing reads the archive
 * settings once, passes them down, and runs the configured archive program for each chosen folder.
 * Unless the main data is asked for, packing keeps to folders under the user data root when one is
 * set.
 */
#include "main/content_tools/content_lists.h"

#include <cstdio>
#include <string>
#include <vector>

#include "global/config.h"
#include "main/command_line.h"
#include "main/content_tools/content_tool_options.h"
#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/common/shell_commands.h"
#include "util/talvor_runtime_error.h"

using Shared::PlatformCommon::findFoldersInPath;
using Shared::PlatformCommon::isFileReadable;

namespace Zorvan { namespace Game {

namespace {

const char *const listRule = "===========================================\n";

// Divides by 1024 * 1024, so 1572864 bytes are shown as 1.50.
double megabytesOf(const std::string &path) {
    return static_cast<double>(Shared::PlatformCommon::getFileSizeBytes(path)) / 1048576.0;
}

std::vector<std::string> namesIn(const std::vector<std::string> &folders) {
    std::vector<std::string> names;
    Shared::PlatformCommon::findFoldersInPaths(folders, names, false, false);
    return names;
}

// "abc*" keeps the names that begin with "abc" ("*" alone keeps all); a
// filter without "*" keeps the one name equal to it.
bool passesNameFilter(const std::string &filter, const std::string &name) {
    if (filter.empty()) return true;
    const std::size_t star = filter.find('*');
    if (star == std::string::npos) return name == filter;
    // Only the text before the first star is compared. For "abc*" star is 3, so "abcd" passes,
    // while the shorter "ab" is compared whole and fails. For "*" star is 0 and two empty strings
    // are equal.
    return name.compare(0, star, filter, 0, star) == 0;
}

// The kept names stay in the order in which they came.
std::vector<std::string> filtered(const std::vector<std::string> &names, const std::string &filter) {
    std::vector<std::string> kept;
    for (const std::string &name : names) {
        if (passesNameFilter(filter, name)) kept.push_back(name);
    }
    return kept;
}

// The archive is optional: without a readable one the name is printed alone, and its size is never
// asked for.
void printArchiveLine(const std::string &name, const std::string &archive) {
    if (isFileReadable(archive)) {
        std::printf("%s [download archive %.2fMB]\n", name.c_str(), megabytesOf(archive));
    } else {
        std::printf("%s\n", name.c_str());
    }
}

void printTotal(std::size_t count) { std::printf("%sTotal: %zu\n", listRule, count); }

// Tilesets and tutorials: each name from the first folder that holds its
// definition file, with its download archive when there is one.
void listWithArchives(const std::vector<std::string> &folders, const std::vector<std::string> &names) {
    for (const std::string &name : names) {
        for (const std::string &folder : folders) {
            // Folder and name are joined with nothing between them, so the folder paths must
            // already end in a slash.
            if (isFileReadable(folder + name + "/" + name + ".xml")) {
                printArchiveLine(name, folder + name + ".7z");
                // The first folder that holds the definition file wins, so a name present in
                // several folders is printed once.
                break;
            }
        }
    }
}

// An empty command gives the plain list and "showfactions" adds the factions of each tree. Any
// other word raises talvor_runtime_error before anything is printed.
void listTechTrees(const std::string &command) {
    const bool showFactions = command == "showfactions";
    if (!command.empty() && !showFactions) {
        throw Shared::Platform::talvor_runtime_error("unknown command for techtreelist [" + command + "]");
    }
    if (showFactions) std::printf("Using special command for techtree list [%s]\n", command.c_str());
    const std::vector<std::string> folders = contentFoldersOf(ptTechs);
    const std::vector<std::string> names = namesIn(folders);
    std::printf("Techtrees found:\n%s", listRule);
    for (const std::string &name : names) {
        for (const std::string &folder : folders) {
            std::vector<std::string> factions;
            findFoldersInPath(folder + name + "/factions", factions, false, false);
            // A folder counts as a tech tree only when its "factions" folder has at least one
            // subfolder. This also passes over content folders that do not hold the name at all.
            if (factions.empty()) continue;
            printArchiveLine(name, folder + name + ".7z");
            if (showFactions) {
                std::printf("--> Factions:\n");
                for (const std::string &faction : factions) std::printf("--> %s\n", faction.c_str());
                std::printf("--> Total Factions: %zu\n", factions.size());
                break;
            }
        }
    }
    std::printf("%sTotal Techtrees: %zu\n", listRule, names.size());
}

// The archive settings of one run, read once so that every folder is packed with the same values.
struct ArchiveSettings {
    std::string extension;
    std::string command;
    std::string parameters;
    int successResult = 0;
    std::string userDataRoot;
};

// Missing settings come back as empty strings and a success result of 0. The caller has to refuse
// an empty extension or command before packing; an empty user data root is allowed.
ArchiveSettings readArchiveSettings() {
    const Config &config = Config::getInstance();
    ArchiveSettings settings;
    settings.extension = config.getString("FileArchiveExtension", "");
    settings.command = config.getString("FileArchiveCompressCommand", "");
    settings.parameters = config.getString("FileArchiveCompressCommandParameters", "");
    settings.successResult = config.getInt("FileArchiveCompressCommandSuccessResult", "0");
    settings.userDataRoot = config.getString("UserData_Root", "");
    // The slash keeps a root "/data/user" from matching "/data/user2/" in isUserData. An unset
    // root stays empty, because packOwnFileFolders tests for that.
    if (!settings.userDataRoot.empty()) Shared::PlatformCommon::ensureTrailingSlash(settings.userDataRoot);
    return settings;
}

// Content folder names may come from downloads: they reach the archive
// program as single arguments, never through a shell.
void packContentFolder(const std::string &contentFolder, const std::string &name, const ArchiveSettings &settings) {
    // The archive lies beside the folder it packs: "techs/magic" with the extension ".7z" becomes
    // "techs/magic.7z", which is where the lists look for it.
    const std::string archive = contentFolder + settings.extension;
    // A first run has no old archive, so removal is tried only when the file exists. A failed
    // removal is printed and packing goes on.
    if (Shared::PlatformCommon::fileExists(archive) && !Shared::PlatformCommon::removeFile(archive)) {
        std::printf("Error could not remove old file: [%s]\n", archive.c_str());
    }
    const Shared::PlatformCommon::CommandArguments command = Shared::PlatformCommon::makeArchiveCompressCommand(
        settings.command, settings.parameters, archive, contentFolder);
    std::printf("Running compression command: %s\n", Shared::PlatformCommon::commandArgumentsText(command).c_str());
    // Success is judged by the configured exit code, since an archive program may use another one
    // than 0.
    if (!Shared::PlatformCommon::runShellCommand(command, settings.successResult, nullptr)) {
        std::printf("Error could not create new file: [%s]\n", archive.c_str());
    }
    if (isFileReadable(archive)) {
        std::printf("%s [download archive %.2fMB]\n", name.c_str(), megabytesOf(archive));
    }
}

// An empty root is found at position 0 of any text, so without a configured root every folder
// counts as user data.
bool isUserData(const std::string &folder, const ArchiveSettings &settings) {
    return folder.find(settings.userDataRoot) != std::string::npos;
}

// Uses the same test for a tech tree as listTechTrees. Every folder that holds the tree is handled
// on its own, so copies in two content folders give two archives.
void packTechTrees(bool includeMain, const ArchiveSettings &settings) {
    std::printf("Techtrees found:\n%s", listRule);
    const std::vector<std::string> folders = contentFoldersOf(ptTechs);
    const std::vector<std::string> names = namesIn(folders);
    for (const std::string &name : names) {
        for (const std::string &folder : folders) {
            std::vector<std::string> factions;
            findFoldersInPath(folder + name + "/factions", factions, false, false);
            if (factions.empty()) continue;
            const std::string treeFolder = folder + name;
            if (!includeMain && !isUserData(treeFolder, settings)) {
                // Reached only with a configured root, because isUserData accepts everything when
                // there is none.
                std::printf("Skipping techtree: [%s]\n", treeFolder.c_str());
                continue;
            }
            packContentFolder(treeFolder, name, settings);
        }
    }
    // This counts the names found, including those whose folders were skipped, and not the
    // archives made.
    printTotal(names.size());
}

// Tilesets and scenarios: each is a folder holding the file of its own name.
// kindTitle heads the list ("Tilesets"), kindName names one ("tileset").
void packOwnFileFolders(PathType type, const char *kindTitle, const char *kindName, bool includeMain,
                        const ArchiveSettings &settings) {
    std::printf("%s found:\n%s", kindTitle, listRule);
    const std::vector<std::string> folders = contentFoldersOf(type);
    const std::vector<std::string> names = namesIn(folders);
    for (const std::string &name : names) {
        for (const std::string &folder : folders) {
            if (!isFileReadable(folder + name + "/" + name + ".xml")) continue;
            // Main data is packed on request, or when no user data root is set that could tell the
            // two apart.
            if (includeMain || settings.userDataRoot.empty() || isUserData(folder, settings)) {
                packContentFolder(folder + name, name, settings);
                // One archive per name is enough, so the search ends here. A skipped folder does
                // not end it: a copy in the user data that comes later in the list is still
                // packed.
                break;
            }
            std::printf("Skipping %s data: [%s]\n", kindName, (folder + name).c_str());
        }
    }
    printTotal(names.size());
}

// What differs between the lists that share listNamedKind. The filterLine is used as a printf
// format, so it must hold exactly one %s for the filter.
struct NamedListKind {
    const char *option;
    PathType type;
    const char *filterLine;
    const char *header;
    bool withArchives;
};

// The rows are tried from top to bottom, so the upper one is served when several of these options
// are given.
const NamedListKind namedListKinds[] = {
    {"--list-scenarios", ptScenarios, "Using filter for scenarios list [%s]\n", "Scenarios found:\n", false},
    {"--list-tilesets", ptTilesets, "Using filter for tilesets list [%s]\n", "Tilesets found:\n", true},
    {"--list-tutorials", ptTutorials, "Using filter for tutorials list [%s]\n", "Tutorials found:\n", true},
};

void listNamedKind(const NamedListKind &kind, const std::string &filter) {
    if (!filter.empty()) std::printf(kind.filterLine, filter.c_str());
    const std::vector<std::string> folders = contentFoldersOf(kind.type);
    // The filter is applied before any definition file is looked for, so names it rejects cost no
    // file access in listWithArchives.
    const std::vector<std::string> names = filtered(namesIn(folders), filter);
    std::printf("%s%s", kind.header, listRule);
    if (kind.withArchives) {
        listWithArchives(folders, names);
    } else {
        for (const std::string &name : names) std::printf("%s\n", name.c_str());
    }
    printTotal(names.size());
}

// Maps do not go through the table because their names come from MapPreview::listMapFiles and not
// from a search for folders. The name filter works as for the other kinds.
void listMaps(const std::string &filter) {
    if (!filter.empty()) std::printf("Using filter for maps list [%s]\n", filter.c_str());
    const std::vector<std::string> names =
        filtered(Shared::Map::MapPreview::listMapFiles(contentFoldersOf(ptMaps), "", false, true), filter);
    std::printf("Maps found:\n%s", listRule);
    for (const std::string &name : names) std::printf("%s\n", name.c_str());
    printTotal(names.size());
}

}  // namespace

// Serves one list per run: maps come first, then tech trees, then the table rows. It returns 1
// when none of the options is present, and an exception for an unknown tech tree command passes
// through to the caller.
int runContentListTool(int argc, char **argv) {
    if (findCommandOption(argc, argv, "--list-maps")) {
        listMaps(readCommandOptionValue(argc, argv, "--list-maps").value());
        return 0;
    }
    if (findCommandOption(argc, argv, "--list-techtrees")) {
        listTechTrees(readCommandOptionValue(argc, argv, "--list-techtrees").value());
        return 0;
    }
    for (const NamedListKind &kind : namedListKinds) {
        if (findCommandOption(argc, argv, kind.option)) {
            listNamedKind(kind, readCommandOptionValue(argc, argv, kind.option).value());
            return 0;
        }
    }
    return 1;
}

// Checks the value and the settings before any folder is touched, so a run that is refused for
// either leaves existing archives in place.
int runDataArchiveTool(int argc, char **argv) {
    if (!findCommandOption(argc, argv, "--create-data-archives")) return 1;
    const CommandOptionValue value = readCommandOptionValue(argc, argv, "--create-data-archives");
    if (!value.hasValue()) {
        std::printf("\nInvalid missing map specified on commandline [%s] value [%s]\n\n", value.argument.c_str(),
                    value.value().c_str());
        return 1;
    }
    const std::string item = value.value();
    // The word must be the third piece and match exactly; anything else leaves the main data out.
    const bool includeMain = value.pieces.size() > 2 && value.pieces[2] == "include_main";
    const ArchiveSettings settings = readArchiveSettings();
    // Without an extension the archive's path is the content folder itself,
    // which the old-archive removal would aim at.
    if (settings.extension.empty() || settings.command.empty()) {
        std::printf("No archive tool is set: --create-data-archives needs the settings FileArchiveExtension and "
                    "FileArchiveCompressCommand\n");
        return 1;
    }
    // The tests below are separate and not an else chain because "all" has to run both the tech
    // trees and the tilesets. The flag remembers whether any of them knew the item.
    bool valid = false;
    if (item == "techtrees" || item == "all") {
        packTechTrees(includeMain, settings);
        valid = true;
    }
    if (item == "tilesets" || item == "all") {
        packOwnFileFolders(ptTilesets, "Tilesets", "tileset", includeMain, settings);
        valid = true;
    }
    // A host's file server offers these archives to joining players; "all"
    // stays the tech trees and tilesets it always was.
    if (item == "scenarios") {
        packOwnFileFolders(ptScenarios, "Scenarios", "scenario", includeMain, settings);
        valid = true;
    }
    if (!valid) {
        std::printf("Compress item [%s] is not valid!\n", item.c_str());
        return 1;
    }
    // The 0 says that the item was known and its folders were gone through. Errors of single
    // archives are printed by packContentFolder and do not change it.
    return 0;
}

}}  // namespace Zorvan::Game
