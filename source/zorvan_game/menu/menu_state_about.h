#pragma once

#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The about screen: not built yet; its screen says so and leads back to the top menu.
class MenuStateAbout : public MenuStateStandIn {
public:
    MenuStateAbout(Program *program, MainMenu *mainMenu);
};

}}  // namespace Zorvan::Game
