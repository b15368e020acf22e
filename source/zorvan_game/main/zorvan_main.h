#pragma once

namespace Zorvan { namespace Game {

// The game's main body: the command line, the settings, the window and the
// program, the main loop and the shutdown. Returns the process exit code.
int zorvanMain(int argc, char **argv);

// The process body around it: the store link when asked for, then the main
// body with every crash and uncaught error turned into a report.
int runPlatformMain(int argc, char **argv);
int zorvanMainSEHWrapper(int argc, char **argv);

}}  // namespace Zorvan::Game
