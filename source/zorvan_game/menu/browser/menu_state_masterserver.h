#pragma once

#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The internet game browser: not built yet; its screen says so and leads back to the top menu.
class MenuStateMasterserver : public MenuStateStandIn {
public:
    MenuStateMasterserver(Program *program, MainMenu *mainMenu);
};

}}  // namespace Zorvan::Game
