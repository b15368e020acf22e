#include "main/start_modes.h"

#include "game/game.h"
#include "main/program.h"
#include "main/startup_state.h"
#include "main/steam_shim.h"

namespace Zorvan { namespace Game {

ProgramState *newIntroState(Program *program) { return new StartupState(program); }

void exitGameState(Program *program, Stats &endStats) { Game::exitGameState(program, endStats); }

void restartHeadlessLobby(Program *program) { program->setState(new StartupState(program)); }

bool startSteamLink() { return steamShimInit(); }

void closeSteamLink() { steamShimDeinit(); }

}}  // namespace Zorvan::Game
