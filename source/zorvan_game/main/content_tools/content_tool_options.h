#pragma once

#include <string>
#include <vector>

#include "global/config.h"

namespace Zorvan { namespace Game {

// Option values as the content tools read them.

// The pieces of the first argument that begins with option + "=" (cut at
// every "=", empty pieces kept), empty when there is none: for these tools an
// option given without "=" has no value at all.
std::vector<std::string> contentOptionPieces(int argc, char **argv, const std::string &option);

// The names of a list value ("a, b"), each trimmed of spaces; when there are
// any, the heading and then each name on a line of its own are printed.
std::vector<std::string> readContentNameFilter(const std::string &value, const char *heading);

// True when the filter is empty or holds the name exactly.
bool contentFilterAllows(const std::vector<std::string> &filter, const std::string &name);

// The folders of one kind of content (Config's list), each ending in '/'.
std::vector<std::string> contentFoldersOf(PathType type);

// Where a tech tree of techPath is looked for: techPath first, then every
// tech folder.
std::vector<std::string> techTreeSearchList(const std::string &techPath);

// The opening lines of a tech-tree report: a separator, the folder with its
// faction count and the chosen factions.
void printTechTreeReportHeader(const std::string &techPath, const std::string &techName, std::size_t factionCount,
                               const std::vector<std::string> &chosenFactions);

}}  // namespace Zorvan::Game
