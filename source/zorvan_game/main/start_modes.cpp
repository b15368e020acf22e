/*
 * Builds or starts concrete states and links for callers that know just the base types. All
 * functions but restartHeadlessLobby are single forwarding calls; that one keeps a flag across
 * calls so that a failing lobby cannot restart itself without end.
 */
#include "main/start_modes.h"

#include "game/game.h"
#include "main/intro.h"
#include "main/program/program.h"
#include "main/program/startup_state.h"
#include "main/platform_services/steam_shim.h"
#include "menu/main_menu.h"
#include "menu/lobby/menu_state_custom_game.h"

#include <cstdio>
#include <exception>

namespace Zorvan { namespace Game {

ProgramState *newIntroState(Program *program) { return new Intro(program); }

void exitGameState(Program *program, Stats &endStats) { Game::exitGameState(program, endStats); }

void restartHeadlessLobby(Program *program) {
    // A lobby that fails again while it is being restarted must not restart
    // it once more: the server then waits in the plain start-up state.
    static bool restarting = false;
    if (restarting) {
        program->setState(new StartupState(program));
        return;
    }
    restarting = true;
    try {
        MainMenu *mainMenu = new MainMenu(program);
        program->setState(mainMenu);
        // setState may already have led to another state. The lobby is attached just when the new
        // menu is still the current one.
        if (program->getState() == mainMenu) {
            mainMenu->setState(new MenuStateCustomGame(program, mainMenu, true, pNewGame, false, nullptr, true, ""));
        }
    } catch (const std::exception &error) {
        std::printf("The headless server's lobby could not start again: %s\n", error.what());
        program->setState(new StartupState(program));
    }
    // Reached after a success and after a caught failure alike, so a later failure gets its own
    // restart attempt.
    restarting = false;
}

void startSavedGame(Program *program, const std::string &file, bool masterServerMode) {
    Game::loadGame(file, program, masterServerMode);
}

bool startSteamLink() { return steamShimInit(); }

void closeSteamLink() { steamShimDeinit(); }

}}  // namespace Zorvan::Game
