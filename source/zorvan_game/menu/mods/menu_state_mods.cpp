#include "menu/mods/menu_state_mods.h"

namespace Zorvan { namespace Game {

MenuStateMods::MenuStateMods(Program *program, MainMenu *mainMenu)
    : MenuStateStandIn(program, mainMenu, "mods", "Mods", "Mods") {}

}}  // namespace Zorvan::Game
