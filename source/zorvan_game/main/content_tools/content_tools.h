#pragma once

namespace Zorvan { namespace Game {

// The content tools of the command line, in the order the main body hands
// over to them.

// Tools that need no program: "--create-data-archives", the checksum reports
// and the content lists. True when one of them is asked for; exitCode is then
// its result.
bool runContentToolWithoutProgram(int argc, char **argv, int &exitCode);

// Tools that run once the program and its window are started: the model
// conversion, the tech-tree, faction and scenario validation, the translation
// extraction and the tileset validation. True when one ran; exitCode is then
// the process's exit code.
bool runContentToolAfterStart(int argc, char **argv, int &exitCode);

}}  // namespace Zorvan::Game
