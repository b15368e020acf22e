#include "main/start_modes.h"

#include "main/program.h"
#include "main/startup_state.h"
#include "main/steam_shim.h"

namespace Zorvan { namespace Game {

ProgramState *newIntroState(Program *program) { return new StartupState(program); }

void exitGameState(Program *program, Stats &endStats) {
    (void)endStats;
    program->setState(new StartupState(program));
}

void restartHeadlessLobby(Program *program) { program->initHostLobby(program->getWindow(), false, true, true); }

void startSavedGame(Program *program, const std::string &file, bool masterServerMode) {
    (void)masterServerMode;
    program->showMessage("Loading a saved game from the command line is not built yet: [" + file + "]");
}

bool startSteamLink() { return steamShimInit(); }

void closeSteamLink() { steamShimDeinit(); }

}}  // namespace Zorvan::Game
