#pragma once

#include <string>
#include <vector>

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

}}  // namespace Zorvan::Game
