// The host's network scenario in the joining player's lobby: the scenarios
// of this installation that hold a network slot, the host's choice among
// them, the download of one this player lacks and the launch of a scenario
// match on the local copy. The host names the scenario; its folder never
// comes from the host, only from this installation's scenario folders.
#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <exception>

#include "facilities/game_util.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "menu/lobby/host_settings_check.h"
#include "menu/lobby/network_scenario_list.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "util/error_reason.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "world/scenario.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

namespace {

void loadSummary(const std::string &file, ScenarioInfo &info) {
    Scenario::loadScenarioInfo(file, &info, Scenario::isTutorialPath(file));
}

}  // namespace

// In the options column, under the team options.
void MenuStateConnectedGame::placeScenarioWidgets() {
    checkBoxScenario.init(750, 304, 16, 16);
    checkBoxScenario.setValue(false);
    checkBoxScenario.setEditable(false);
    labelScenario.init(770, 302, 70, 20);
    listBoxScenario.init(750, 284, 190, 16);
    listBoxScenario.setEditable(false);
    mainMessageBox.init(text("Ok"));
    mainMessageBox.setEnabled(false);
}

// A scenario that cannot be read is reported and skipped; the others are
// still listed.
void MenuStateConnectedGame::buildScenarioList() {
    scenarioFolders = Config::getInstance().getPathListForType(ptScenarios, "");
    ScenarioInfo info;
    scenarioFiles =
        NetworkScenarioList::find(scenarioFolders, info, [this](const std::string &report) { showErrorBox(report); });
    std::vector<std::string> display;
    for (const std::string &name : scenarioFiles) display.push_back(formatNameForDisplay(name));
    listBoxScenario.setItems(display);
    checkBoxScenario.setEnabled(!scenarioFiles.empty());
}

// The box is ticked exactly when the host names a scenario. One this player
// lacks is shown missing and offered for download; a name that is not one
// plain folder name is never looked up nor fetched, and the player reads why.
void MenuStateConnectedGame::showScenario(const GameSettings &settings) {
    const std::string &name = settings.getScenario();
    checkBoxScenario.setValue(!name.empty());
    if (name.empty()) {
        refusedScenario.clear();
        return;
    }
    if (!HostSettingsCheck::isPlainContentName(name)) {
        showLocalList(listBoxScenario, {}, name);
        showMissing(LobbyDownloads::scenario, name);
        scenarioRefused(name, "it is not a plain folder name");
        return;
    }
    std::string path = Scenario::getScenarioPath(scenarioFolders, name);
    // A scenario that arrived since the list was built.
    if (!path.empty() && std::find(scenarioFiles.begin(), scenarioFiles.end(), name) == scenarioFiles.end()) {
        buildScenarioList();
    }
    if (!path.empty()) {
        std::string problem;
        try {
            loadSummary(path, scenarioInfo);
            if (!NetworkScenarioList::hasNetworkSlot(scenarioInfo)) problem = "this installation's copy has no network slot";
        } catch (const std::exception &error) {
            problem = Shared::Util::errorReason(error);
        }
        // A copy that is here but unusable is told, not fetched over.
        if (!problem.empty()) {
            showLocalList(listBoxScenario, {}, name);
            scenarioRefused(name, problem);
            return;
        }
    }
    showLocalList(listBoxScenario, path.empty() ? std::vector<std::string>() : scenarioFiles, name);
    if (path.empty()) {
        showMissing(LobbyDownloads::scenario, name);
        return;
    }
    refusedScenario.clear();
}

void MenuStateConnectedGame::scenarioRefused(const std::string &name, const std::string &reason) {
    if (refusedScenario == name) return;
    refusedScenario = name;
    const std::string firstLine = reason.substr(0, reason.find('\n'));
    SystemFlags::handleDebug(SystemFlags::debugError, "Lobby: the host's scenario [%s] is not used: %s\n",
                             name.c_str(), firstLine.c_str());
    tellScenarioRefused(name, firstLine);
}

// Language files come with downloaded content: the text is filled only
// through the checked format.
void MenuStateConnectedGame::tellScenarioRefused(const std::string &name, const std::string &reason) {
    console.addLine(CheckedTextFormat::format(text("ScenarioRefused"), "The host's scenario [%s] is not used: %s",
                                              {name, reason}),
                    true);
}

bool MenuStateConnectedGame::prepareScenarioLaunch(GameSettings &launched, std::string &problem) {
    const std::string &name = launched.getScenario();
    if (name.empty()) return true;
    const std::string path = Scenario::getScenarioPath(scenarioFolders, name);
    if (path.empty()) {
        problem = "the scenario [" + name + "] is not in this installation's scenario folders";
    } else {
        try {
            loadSummary(path, scenarioInfo);
        } catch (const std::exception &error) {
            problem = Shared::Util::errorReason(error);
        }
    }
    if (!problem.empty()) {
        tellScenarioRefused(name, problem.substr(0, problem.find('\n')));
        return false;
    }
    showLocalList(listBoxScenario, scenarioFiles, name);
    launched.setScenarioDir(Scenario::getScenarioPath(scenarioFolders, scenarioInfo.name));
    launched.setDefaultUnits(scenarioInfo.defaultUnits);
    launched.setDefaultResources(scenarioInfo.defaultResources);
    launched.setDefaultVictoryConditions(scenarioInfo.defaultVictoryConditions);
    return true;
}

void MenuStateConnectedGame::showErrorBox(const std::string &message) {
    mainMessageBox.setHeader("Error");
    mainMessageBox.setText(message);
    mainMessageBox.setEnabled(true);
}

// While the error box shows it takes every click; its button closes it.
bool MenuStateConnectedGame::mouseClickErrorBox(int x, int y) {
    if (!mainMessageBox.getEnabled()) return false;
    int button = -1;
    if (mainMessageBox.mouseClick(x, y, button)) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        mainMessageBox.setEnabled(false);
    }
    return true;
}

void MenuStateConnectedGame::renderScenario() {
    Renderer &renderer = Renderer::getInstance();
    renderer.renderCheckBox(&checkBoxScenario);
    renderer.renderLabel(&labelScenario);
    if (checkBoxScenario.getValue()) renderer.renderListBox(&listBoxScenario);
}

}}  // namespace Zorvan::Game
