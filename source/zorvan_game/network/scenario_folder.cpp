/*
 * Strips a scenario's own file name off a folder setting by comparing text alone, without touching
 * the disk.
 */
#include "network/scenario_folder.h"

namespace Zorvan { namespace Game {

std::string scenarioFolderOfSetting(const std::string &scenarioDir, const std::string &scenarioName) {
    if (scenarioName.empty()) {
        return scenarioDir;
    }
    const std::string fileName = scenarioName + ".xml";
    const std::string ending = "/" + fileName;
    if (scenarioDir.size() < ending.size() ||
        scenarioDir.compare(scenarioDir.size() - ending.size(), ending.size(), ending) != 0) {
        return scenarioDir;
    }
    // "maps/x/x.xml" for "x" keeps 12 - 5 = 7 characters, "maps/x/".
    return scenarioDir.substr(0, scenarioDir.size() - fileName.size());
}

}}  // namespace Zorvan::Game
