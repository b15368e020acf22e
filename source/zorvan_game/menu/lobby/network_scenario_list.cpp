/*
 * Lists the folders whose scenario has a slot for a network player. The search gathers folder
 * names, resolves each to a scenario path, reads the summary into the caller's single ScenarioInfo
 * and keeps the name when one faction control is ctNetwork. A failed read is logged and told to
 * the callback, and the loop goes on.
 */
#include "menu/lobby/network_scenario_list.h"

#include <algorithm>
#include <exception>

#include "platform/common/folder_listing.h"
#include "util/system_flags.h"
#include "util/error_reason.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

bool NetworkScenarioList::hasNetworkSlot(const ScenarioInfo &info) {
    return std::find(std::begin(info.factionControls), std::end(info.factionControls), ctNetwork) !=
           std::end(info.factionControls);
}

std::vector<std::string> NetworkScenarioList::find(const std::vector<std::string> &scenarioFolders,
                                                   ScenarioInfo &lastRead, const ReadFailure &onFailure) {
    std::vector<std::string> folders;
    Shared::PlatformCommon::findFoldersInPaths(scenarioFolders, folders, false);
    std::vector<std::string> names;
    for (const std::string &name : folders) {
        const std::string path = Scenario::getScenarioPath(scenarioFolders, name);
        // A name that resolves to no path is left out without a call to onFailure.
        if (path.empty()) continue;
        try {
            Scenario::loadScenarioInfo(path, &lastRead, Scenario::isTutorialPath(path));
            // Inside the try, so a load that throws skips this test and stale data in lastRead
            // cannot list the name.
            if (hasNetworkSlot(lastRead)) names.push_back(name);
        } catch (const std::exception &error) {
            const std::string report = "In [" + std::string(__FILE_NAME__) + "::" + __FUNCTION__ + " " +
                                       std::to_string(__LINE__) + "]\nError loading scenario [" + name + "]:\n" +
                                       error.what() + "\n";
            // Passed through "%s" so that a percent sign in a folder name is not read as a format.
            SystemFlags::handleDebug(SystemFlags::debugError, "%s", report.c_str());
            if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", report.c_str());
            }
            onFailure("Error loading scenario [" + name + "]: " + Shared::Util::errorReason(error));
        }
    }
    return names;
}

}}  // namespace Zorvan::Game
