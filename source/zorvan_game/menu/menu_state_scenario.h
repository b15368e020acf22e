#pragma once

#include <string>
#include <vector>

#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The scenario and tutorial list: not built yet; the screen says so and
// leads back to the top menu. It keeps what it was opened with: tutorial
// mode, the folders to list and the name of a scenario to start at once.
class MenuStateScenario : public MenuStateStandIn {
public:
    MenuStateScenario(Program *program, MainMenu *mainMenu, bool isTutorialMode,
                      const std::vector<std::string> &dirList, const std::string &autoloadScenarioName = "");

    bool isTutorialMode() const { return tutorialMode; }
    const std::vector<std::string> &getDirList() const { return dirList; }
    const std::string &getAutoloadScenarioName() const { return autoloadScenarioName; }

private:
    bool tutorialMode;
    std::vector<std::string> dirList;
    std::string autoloadScenarioName;
};

}}  // namespace Zorvan::Game
