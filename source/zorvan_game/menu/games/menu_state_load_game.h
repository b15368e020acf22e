#pragma once

#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The saved-game list: not built yet; its screen says so and leads back to the top menu.
class MenuStateLoadGame : public MenuStateStandIn {
public:
    MenuStateLoadGame(Program *program, MainMenu *mainMenu);
};

}}  // namespace Zorvan::Game
