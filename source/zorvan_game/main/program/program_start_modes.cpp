// The start modes of the program other than the intro: each opens the menus
// and, at once, the screen the command line asked for.
#include <cstdio>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "main/program/program.h"
#include "main/start_modes.h"
#include "menu/main_menu.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/games/menu_state_scenario.h"

namespace Zorvan { namespace Game {

namespace {

const char *const defaultSavedGameName = "talvor-saved.xml";

// The last saved game: the setting, else the default name in the logs folder
// or the user data root.
std::string lastSavedGameFile(const Config &config) {
    std::string file = config.getString("LastSavedGame", "");
    if (!file.empty()) return file;
    const std::string logsPath = getGameReadWritePath(gamePathKindLogs);
    if (!logsPath.empty()) return logsPath + defaultSavedGameName;
    std::string root = config.getString("UserData_Root", "");
    if (!root.empty() && root.back() != '/' && root.back() != '\\') root += '/';
    return root + defaultSavedGameName;
}

}  // namespace

MainMenu *Program::initMenus(Shared::Platform::WindowGl *newWindow) {
    init(newWindow, true, false);
    MainMenu *mainMenu = new MainMenu(this);
    setState(mainMenu);
    return mainMenu;
}

void Program::initHostLobby(Shared::Platform::WindowGl *newWindow, bool autostart, bool openNetworkSlots,
                            bool masterServerMode) {
    MainMenu *mainMenu = initMenus(newWindow);
    mainMenu->setState(new MenuStateCustomGame(this, mainMenu, openNetworkSlots, pNewGame, autostart, nullptr,
                                               masterServerMode, ""));
}

void Program::initMapPreview(Shared::Platform::WindowGl *newWindow, const GameSettings *settings) {
    MainMenu *mainMenu = initMenus(newWindow);
    mainMenu->setState(new MenuStateCustomGame(this, mainMenu, false, pNewGame, true, settings, false, ""));
}

void Program::initLoadSavedGame(Shared::Platform::WindowGl *newWindow, bool masterServerMode,
                                std::string fileName) {
    initMenus(newWindow);
    if (fileName.empty()) fileName = lastSavedGameFile(Config::getInstance());
    std::printf("Loading saved game from [%s]\n", fileName.c_str());
    // A saved game the command line names either runs or ends the start
    // with its error: there is no screen of the player's to go back to.
    setStateErrorsEndProgram(true);
    startSavedGame(this, fileName, masterServerMode);
    setStateErrorsEndProgram(false);
}

void Program::initJoinHost(Shared::Platform::WindowGl *newWindow, const std::string &serverAddress, int port) {
    MainMenu *mainMenu = initMenus(newWindow);
    mainMenu->setState(new MenuStateJoinGame(this, mainMenu, true, serverAddress, port));
}

void Program::initJoinAutoFind(Shared::Platform::WindowGl *newWindow) {
    MainMenu *mainMenu = initMenus(newWindow);
    mainMenu->setState(new MenuStateJoinGame(this, mainMenu, true));
}

void Program::initScenario(Shared::Platform::WindowGl *newWindow, const std::string &scenarioName) {
    MainMenu *mainMenu = initMenus(newWindow);
    mainMenu->setState(new MenuStateScenario(this, mainMenu, false,
                                             Config::getInstance().getPathListForType(ptScenarios), scenarioName));
}

}}  // namespace Zorvan::Game
