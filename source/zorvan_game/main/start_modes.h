#pragma once

#include <string>

namespace Zorvan { namespace Game {

class Program;
class ProgramState;
class Stats;

// What the program reaches of the screens and links that are built later,
// each with the signature it keeps. Until the intro and the menus exist the
// first state is the plain start-up state; a match that ends goes to the
// battle-end screen.
ProgramState *newIntroState(Program *program);
void exitGameState(Program *program, Stats &endStats);
// A headless server whose lobby failed to load starts it again.
void restartHeadlessLobby(Program *program);
// Resumes the saved game at file as the program's match in place of the
// menus. A file that is refused raises talvor_runtime_error and leaves the
// program's state as it was.
void startSavedGame(Program *program, const std::string &file, bool masterServerMode);

// The link to the store client's shim process, read from the two pipe handles
// of the environment; false when it cannot be used (always, until the link is
// built).
bool startSteamLink();
void closeSteamLink();

}}  // namespace Zorvan::Game
