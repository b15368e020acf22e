/*
 * Prints the checksum of one piece of content chosen on the command line and turns the outcome
 * into an exit code. The entry point at the end looks for the options in a fixed order and hands
 * the value of the first one it finds to a report function. A map is summed as a single file,
 * while tilesets, tech trees and scenarios share one function driven by a table and are summed
 * over their XML files. A free path takes its own file filter. The report functions check their
 * value before they touch any file.
 */
#include "main/content_tools/content_checksum_report.h"

#include <cstdio>
#include <string>
#include <vector>

#include "global/config.h"
#include "main/command_line.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_checksum.h"
#include "util/checksum.h"

namespace Zorvan { namespace Game {

namespace {

// Holds what differs between the kinds that are stored as folders, so that
// reportFolderContentChecksum can serve them all.
struct FolderContentKind {
    const char *option;
    PathType pathType;
    const char *kindName;   // in the invalid-value message
    const char *shownKind;  // at the start of the result lines
};

// The row order matters when several of these options are given: the search stops at the first row
// whose option is present.
const FolderContentKind folderContentKinds[] = {
    {"--show-tileset-crc", ptTilesets, "tileset", "Tileset"},
    {"--show-techtree-crc", ptTechs, "techtree", "Techtree"},
    {"--show-scenario-crc", ptScenarios, "scenario", "Scenario"},
};

int reportMapChecksum(const CommandOptionValue &value) {
    if (!value.hasValue()) {
        std::printf("\nInvalid missing map specified on commandline [%s] value [%s]\n\n", value.argument.c_str(),
                    value.shownValue().c_str());
        return 1;
    }
    const std::string name = value.value();
    // An empty result means that no map of this name was found, so it has to be tested before the
    // file is summed.
    const std::string file = Config::getMapPath(name, "", false);
    if (file.empty()) {
        std::printf("Map [%s] was NOT FOUND\n", name.c_str());
        return 1;
    }
    Shared::Util::Checksum checksum;
    checksum.addFile(file);
    std::printf("CRC value for map [%s] file [%s] is [%u]\n", name.c_str(), file.c_str(), checksum.getSum());
    return 0;
}

int reportFolderContentChecksum(const FolderContentKind &kind, const CommandOptionValue &value) {
    if (!value.hasValue()) {
        std::printf("\nInvalid missing %s specified on commandline [%s] value [%s]\n\n", kind.kindName,
                    value.argument.c_str(), value.shownValue().c_str());
        return 1;
    }
    const std::string name = value.value();
    const std::vector<std::string> folders = Config::getInstance().getPathListForType(kind.pathType, "");
    // Always computed afresh: the report is what a comparison by hand relies on.
    const uint32_t sum = Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
        folders, "/" + name + "/*", ".xml", nullptr, true);
    // A sum of 0 stands for "nothing summed" here and ends with 1, unlike in reportPathChecksum,
    // where 0 is still a result.
    if (sum == 0) {
        std::printf("%s [%s] was NOT FOUND\n", kind.shownKind, name.c_str());
        return 1;
    }
    std::printf("CRC value for %s [%s] is [%u]\n", kind.kindName, name.c_str(), sum);
    return 0;
}

// Expects the path in pieces[1] and the filter in pieces[2]; further pieces are ignored.
int reportPathChecksum(const CommandOptionValue &value) {
    const std::vector<std::string> &pieces = value.pieces;
    if (pieces.size() < 2) {
        std::printf("\nInvalid missing path and filter specified on commandline [%s] value [%s]\n\n",
                    value.argument.c_str(), "(null)");
    }
    if (pieces.size() < 3) {
        std::printf("\nInvalid missing filter specified on commandline [%s] value [%s]\n\n", value.argument.c_str(),
                    "(null)");
        return 1;
    }
    const std::string &path = pieces[1];
    const std::string &filter = pieces[2];
    // The number of pieces says nothing about their content, so an empty path needs a test of its
    // own.
    if (path.empty()) {
        std::printf("\nInvalid missing path specified on commandline [%s] value [%s]\n\n", value.argument.c_str(),
                    path.c_str());
        return 1;
    }
    // A path that names nothing sums to 0 like an empty folder: the result
    // stays a printed checksum, but the user learns why it is 0.
    if (!Shared::PlatformCommon::isdir(path) && !Shared::PlatformCommon::fileExists(path)) {
        std::fprintf(stderr, "Warning: the path [%s] does not exist\n", path.c_str());
    }
    // The slash goes on a copy, so the messages below still show the path as the user gave it.
    std::string searchPath = path;
    Shared::PlatformCommon::ensureTrailingSlash(searchPath);
    const uint32_t sum =
        Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(searchPath + "*", filter, nullptr, true);
    // Only a warning on standard error: the result line still follows on standard output and the
    // exit code stays 0.
    if (sum == 0) {
        std::fprintf(stderr, "Warning: no readable file below [%s] ends with [%s]\n", path.c_str(), filter.c_str());
    }
    std::printf("CRC value for path [%s] filter [%s] is [%u]\n", path.c_str(), filter.c_str(), sum);
    return 0;
}

}  // namespace

// With several options given, the order of the tests here decides, not their order on the command
// line: map first, then the table rows, then the path.
int reportContentChecksum(int argc, char **argv) {
    if (findCommandOption(argc, argv, "--show-map-crc")) {
        return reportMapChecksum(readCommandOptionValue(argc, argv, "--show-map-crc"));
    }
    for (const FolderContentKind &kind : folderContentKinds) {
        if (findCommandOption(argc, argv, kind.option)) {
            return reportFolderContentChecksum(kind, readCommandOptionValue(argc, argv, kind.option));
        }
    }
    if (findCommandOption(argc, argv, "--show-path-crc")) {
        return reportPathChecksum(readCommandOptionValue(argc, argv, "--show-path-crc"));
    }
    return 1;
}

}}  // namespace Zorvan::Game
