#pragma once

#include <string>

namespace Zorvan { namespace Game {

class MainMenu;
class MenuState;
class Program;

// The menus' screens made by name, so that a screen opens another without
// including it: a family of screens (menu/lobby/, menu/options/, ...)
// includes only the base and its own folder. The names and what each makes
// are listed in menu_screens.cpp, the one file that includes every family;
// a new screen adds its line there.
//
// Names: "root" (the top menu), "new-game", "load-game", "mods", "options",
// "about", "custom-game" (a new host's lobby), "scenario", "tutorial",
// "join-game" (LAN and direct join), "internet-games" (the internet game
// list, or the scenario the settings put in its place), "internet-host" (a
// new host's lobby that returns to the internet list) and "internet-lobby"
// (the lobby of a game joined from the internet list).
MenuState *makeMenuScreen(const std::string &name, Program *program, MainMenu *mainMenu);

}}  // namespace Zorvan::Game
