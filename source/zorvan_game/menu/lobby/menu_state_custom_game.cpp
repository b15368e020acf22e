#include "menu/lobby/menu_state_custom_game.h"

#include <cstdio>

namespace Zorvan { namespace Game {

MenuStateCustomGame::MenuStateCustomGame(Program *program, MainMenu *mainMenu, bool openNetworkSlots,
                                         ParentMenuState parentMenuState, bool autostart,
                                         const GameSettings *settings, bool masterserverMode,
                                         const std::string &autoloadScenarioName)
    : MenuStateStandIn(program, mainMenu, "new-game", "CustomGame", "CustomGame"),
      openNetworkSlots(openNetworkSlots),
      parentMenuState(parentMenuState),
      autostart(autostart),
      settings(settings != nullptr ? std::make_unique<GameSettings>(*settings) : nullptr),
      masterserverMode(masterserverMode),
      autoloadScenarioName(autoloadScenarioName) {
    if (masterserverMode) {
        std::printf("The headless server's game lobby is not built yet; type quit to end the server.\n");
        std::fflush(stdout);
    }
}

}}  // namespace Zorvan::Game
