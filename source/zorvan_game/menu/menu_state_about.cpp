#include "menu/menu_state_about.h"

namespace Zorvan { namespace Game {

MenuStateAbout::MenuStateAbout(Program *program, MainMenu *mainMenu)
    : MenuStateStandIn(program, mainMenu, "about", "About", "About") {}

}}  // namespace Zorvan::Game
