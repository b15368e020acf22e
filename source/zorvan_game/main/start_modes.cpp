#include "main/start_modes.h"

#include "main/program.h"
#include "main/startup_state.h"

namespace Zorvan { namespace Game {

ProgramState *newIntroState(Program *program) { return new StartupState(program); }

void exitGameState(Program *program, Stats &endStats) {
    (void)endStats;
    program->setState(new StartupState(program));
}

void restartHeadlessLobby(Program *program) { program->setState(new StartupState(program)); }

bool startSteamLink() { return false; }

void closeSteamLink() {}

}}  // namespace Zorvan::Game
