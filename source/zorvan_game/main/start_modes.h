#pragma once

#include <string>

namespace Zorvan { namespace Game {

class Program;
class ProgramState;
class Stats;

// The screens and links the program starts without knowing their classes:
// the intro, the end of a match (to the battle-end screen), the headless
// lobby's restart, a saved game resumed from the command line and the store
// client's link.
ProgramState *newIntroState(Program *program);
void exitGameState(Program *program, Stats &endStats);
// A headless server whose lobby failed to load starts it again.
void restartHeadlessLobby(Program *program);
// Resumes the saved game at file as the program's match in place of the
// menus. A file that is refused raises talvor_runtime_error and leaves the
// program's state as it was.
void startSavedGame(Program *program, const std::string &file, bool masterServerMode);

// The link to the store client's shim process, read from the two pipe handles
// of the environment; false when it cannot be used.
bool startSteamLink();
void closeSteamLink();

}}  // namespace Zorvan::Game
