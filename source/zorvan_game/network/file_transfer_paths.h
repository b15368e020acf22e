#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// Where a file that travels between peers may come from and go to. The names
// come from the other peer, so they are made absolute against the working
// folder, their "." and ".." steps folded, and every link in the part that
// exists resolved, before they are compared with the folders they must stay in.
class FileTransferPaths {
public:
    // The longest name a control record holds.
    static const std::size_t maxNameLength = 242;

    // The name as an absolute path with "/" separators (a "\" counts as one),
    // its steps folded and the links of its existing part resolved; empty for
    // an empty or too long name. A relative name is taken below baseFolder,
    // the working folder when that is empty.
    static std::string canonicalPath(const std::string &name, const std::string &baseFolder = "");

    // Whether the canonical path lies strictly below one of the folders (each
    // resolved in the same way; a missing folder holds nothing) or is one of
    // the files.
    static bool isConfined(const std::string &canonical, const std::vector<std::string> &folders,
                           const std::vector<std::string> &files = std::vector<std::string>());
};

}}  // namespace Zorvan::Game
