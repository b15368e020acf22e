/*
 * Passes the frame of the screen to MenuStateStandIn, with a title key chosen by the mode, and
 * copies the folder list and scenario name for its getters.
 */
#include "menu/menu_state_scenario.h"

namespace Zorvan { namespace Game {

MenuStateScenario::MenuStateScenario(Program *program, MainMenu *mainMenu, bool isTutorialMode,
                                     const std::vector<std::string> &dirList,
                                     const std::string &autoloadScenarioName)
    : MenuStateStandIn(program, mainMenu, "scenario", "Scenario", isTutorialMode ? "Tutorial" : "Scenario"),
      tutorialMode(isTutorialMode),
      dirList(dirList),
      autoloadScenarioName(autoloadScenarioName) {}

}}  // namespace Zorvan::Game
