#pragma once

namespace Zorvan { namespace Game {

// "--convert-models=path[=textureformat[=keepsmallest]]": re-saves the Z3M
// model (or every ".z3m" below the folder) in the current format, showing
// the progress in the window. Each model replaces its file only once it is
// written whole; a converted texture's original is removed at the end of the
// run unless a model left in place still names it. Returns the exit code: 1 without a path, else 0 (a model
// that fails is reported and skipped).
int convertModelsFromCommandLine(int argc, char **argv);

}}  // namespace Zorvan::Game
