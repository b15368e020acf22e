/*
 * Turns the file name a script wrote into a resolved path and refuses it unless it lies in one of
 * the permitted folders. resolve expands the placeholders first, prefers the scenario's own copy
 * of a relative name, and only then compares the result with the folders from roots.
 */
#include "facilities/script_media_path.h"

#include "facilities/content_file_path.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "platform/common/file_utils.h"
#include "util/properties.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::PlatformCommon::resolvedPath;

std::string ScriptMediaPath::expand(const std::string &written) {
    std::string path = written;
    Shared::Util::Properties::expandPathTags(path);
    return path;
}

std::vector<std::string> ScriptMediaPath::roots(const std::string &scenarioFolder) {
    const Config *config = Config::findInstance();
    // An empty folder would mean "the working folder", which may be anything.
    const std::string candidates[] = {scenarioFolder, getGameReadWritePath(gamePathKindData),
                                      config == nullptr ? std::string() : config->getString("UserData_Root", "")};
    std::vector<std::string> result;
    // Without a Config the user-data root is an empty candidate and drops out here.
    for (const std::string &candidate : candidates) {
        const std::string root = candidate.empty() ? std::string() : resolvedPath(candidate);
        if (!root.empty()) {
            result.push_back(root);
        }
    }
    return result;
}

std::string ScriptMediaPath::resolve(const std::string &written, const std::string &scenarioFolder,
                                     const char *kind) {
    std::string path = expand(written);
    if (!path.empty() && path[0] != '/' && !scenarioFolder.empty()) {
        const std::string inScenario = scenarioFolder + "/" + path;
        if (Shared::PlatformCommon::fileExists(inScenario)) {
            path = inScenario;
        }
    }
    // The comparison runs on the resolved path, and roots resolves its folders too, so both sides
    // have the same form. An empty name, or one that resolvedPath turns into an empty string,
    // matches no folder and ends in the throw.
    const std::string real = path.empty() ? std::string() : resolvedPath(path);
    if (!real.empty()) {
        for (const std::string &root : roots(scenarioFolder)) {
            if (isPathInsideFolder(real, root)) {
                return real;
            }
        }
    }
    // The message quotes the name as the script wrote it, not the expanded path.
    throw Shared::Platform::talvor_runtime_error(std::string("Refused ") + kind + " file name [" + written +
                                                     "]: a script may only play files of its scenario's folder "
                                                     "or the game's data folders",
                                                 true);
}

}}  // namespace Zorvan::Game
