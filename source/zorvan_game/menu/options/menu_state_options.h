#pragma once

#include "menu/menu_state_stand_in.h"

namespace Zorvan { namespace Game {

// The options: not built yet; the screen says so and leads back to the top
// menu. parentStateSlot is the opener's pointer to the menu that shows the
// options (null from the top menu); it is kept for the screens to come.
class MenuStateOptions : public MenuStateStandIn {
public:
    MenuStateOptions(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot);

    MainMenu **getParentStateSlot() const { return parentStateSlot; }

private:
    MainMenu **parentStateSlot;
};

}}  // namespace Zorvan::Game
