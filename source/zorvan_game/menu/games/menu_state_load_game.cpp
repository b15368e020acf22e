#include "menu/games/menu_state_load_game.h"

namespace Zorvan { namespace Game {

MenuStateLoadGame::MenuStateLoadGame(Program *program, MainMenu *mainMenu)
    : MenuStateStandIn(program, mainMenu, "root", "LoadGame", "LoadGame") {}

}}  // namespace Zorvan::Game
