/*
 * Splits option values into pieces and name filters for the content tools, and builds the folder
 * lists and the report heading they share. A tool cuts its argument with contentOptionPieces,
 * passes the list piece to readContentNameFilter and later asks contentFilterAllows about one name
 * at a time. No state is kept here between calls; the folder lists are asked from Config anew each
 * time.
 */
#include "main/content_tools/content_tool_options.h"

#include <cstdio>

#include "main/command_line.h"
#include "platform/common/file_utils.h"
#include "util/string_utils.h"
#include "util/text_search.h"

namespace Zorvan { namespace Game {

// Piece 0 is the option itself: "--validate-techtrees=a,b=purgeunused" gives that name, then
// "a,b", then "purgeunused". Callers therefore look for values from index 1 and for flag words
// from index 2.
std::vector<std::string> contentOptionPieces(int argc, char **argv, const std::string &option) {
    std::vector<std::string> pieces;
    int index = -1;
    if (findCommandOption(argc, argv, option + "=", &index)) {
        Shared::Util::tokenizeText(argv[index], pieces, "=");
    }
    return pieces;
}

std::vector<std::string> readContentNameFilter(const std::string &value, const char *heading) {
    std::vector<std::string> names;
    Shared::Util::tokenizeText(value, names, ",");
    if (!names.empty()) std::printf("%s", heading);
    // An entry of nothing but spaces stays in the list as an empty name, so the filter still
    // counts as non-empty and goes on restricting.
    for (std::string &name : names) {
        name = Shared::Util::trim(name, " ");
        std::printf("%s\n", name.c_str());
    }
    return names;
}

std::vector<std::string> contentFoldersOf(PathType type) {
    std::vector<std::string> folders = Config::getInstance().getPathListForType(type, "");
    for (std::string &folder : folders) Shared::PlatformCommon::ensureTrailingSlash(folder);
    return folders;
}

std::vector<std::string> techTreeSearchList(const std::string &techPath) {
    std::vector<std::string> searchList = {techPath};
    // Duplicates are not removed: when techPath is itself a tech folder, it appears first and
    // again here.
    for (const std::string &folder : Config::getInstance().getPathListForType(ptTechs, "")) {
        searchList.push_back(folder);
    }
    return searchList;
}

void printTechTreeReportHeader(const std::string &techPath, const std::string &techName, std::size_t factionCount,
                               const std::vector<std::string> &chosenFactions) {
    std::printf("\n----------------------------------------------------------------");
    std::printf("\nChecking techPath [%s] techName [%s] total faction count = %d\n", techPath.c_str(),
                techName.c_str(), static_cast<int>(factionCount));
    for (const std::string &faction : chosenFactions) std::printf("Using faction [%s]\n", faction.c_str());
}

bool contentFilterAllows(const std::vector<std::string> &filter, const std::string &name) {
    if (filter.empty()) return true;
    for (const std::string &entry : filter) {
        if (entry == name) return true;
    }
    return false;
}

}}  // namespace Zorvan::Game
