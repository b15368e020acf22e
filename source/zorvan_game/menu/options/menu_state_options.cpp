#include "menu/options/menu_state_options.h"

namespace Zorvan { namespace Game {

MenuStateOptions::MenuStateOptions(Program *program, MainMenu *mainMenu, MainMenu **parentStateSlot)
    : MenuStateStandIn(program, mainMenu, "config", "Options", "Options"), parentStateSlot(parentStateSlot) {}

}}  // namespace Zorvan::Game
