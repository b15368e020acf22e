#include "menu/browser/menu_state_masterserver.h"

namespace Zorvan { namespace Game {

MenuStateMasterserver::MenuStateMasterserver(Program *program, MainMenu *mainMenu)
    : MenuStateStandIn(program, mainMenu, "masterserver", "MasterServer", "JoinInternetGame") {}

}}  // namespace Zorvan::Game
