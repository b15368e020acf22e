/*
 * Cuts option values into pieces and turns comma lists into name filters for the content tools,
 * where an empty filter means no restriction.
 */
#include "main/content_tool_options.h"

#include <cstdio>

#include "main/command_line.h"
#include "util/string_utils.h"
#include "util/text_search.h"

namespace Zorvan { namespace Game {

std::vector<std::string> contentOptionPieces(int argc, char **argv, const std::string &option) {
    std::vector<std::string> pieces;
    int index = -1;
    if (findCommandOption(argc, argv, option + "=", &index)) {
        Shared::Util::tokenizeText(argv[index], pieces, "=");
    }
    // An option "--x=a" gives the pieces "--x" and "a", so the values begin at index 1.
    return pieces;
}

std::vector<std::string> readContentNameFilter(const std::string &value, const char *heading) {
    std::vector<std::string> names;
    Shared::Util::tokenizeText(value, names, ",");
    if (!names.empty()) std::printf("%s", heading);
    for (std::string &name : names) {
        // The loop variable is a reference, so the trimmed name is what the returned list holds,
        // as the exact comparison in contentFilterAllows needs.
        name = Shared::Util::trim(name, " ");
        std::printf("%s\n", name.c_str());
    }
    return names;
}

bool contentFilterAllows(const std::vector<std::string> &filter, const std::string &name) {
    if (filter.empty()) return true;
    for (const std::string &entry : filter) {
        if (entry == name) return true;
    }
    return false;
}

}}  // namespace Zorvan::Game
