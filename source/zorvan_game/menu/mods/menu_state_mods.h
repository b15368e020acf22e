#pragma once

#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The mod center: not built yet; its screen says so and leads back to the top menu.
class MenuStateMods : public MenuStateStandIn {
public:
    MenuStateMods(Program *program, MainMenu *mainMenu);
};

}}  // namespace Zorvan::Game
