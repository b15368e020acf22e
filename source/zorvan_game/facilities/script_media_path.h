#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// Where the sound and video files that scenario scripts name may come from.
// Scenarios are downloaded from other players, so a script reaches only the
// files of its own scenario's folder and of the game's data roots.
class ScriptMediaPath {
public:
    // The path placeholders of written expanded ("$HOME", "{SCENARIOPATH}", ...).
    static std::string expand(const std::string &written);
    // The resolved file a script's path names: placeholders expanded; a
    // relative path is taken below the scenario folder when the file is there,
    // else from the working folder. Raises talvor_runtime_error "Refused
    // <kind> file name [...]" for a file outside the folders of roots.
    static std::string resolve(const std::string &written, const std::string &scenarioFolder, const char *kind);
    // The scenario folder, the game's data root and the user-data root, each
    // resolved (the ones unknown left out).
    static std::vector<std::string> roots(const std::string &scenarioFolder);
};

}}  // namespace Zorvan::Game
