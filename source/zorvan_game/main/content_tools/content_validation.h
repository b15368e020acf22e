#pragma once

#include <string>

namespace Zorvan { namespace Game {

class World;

// "--validate-techtrees", "--validate-factions" and "--validate-scenario":
// reads the option values and flag words and reports each tech tree to check
// (one scenario's tree in scenario mode). Runs after the program's normal
// start-up; output goes to standard output.
void validateContentFromCommandLine(int argc, char **argv);

// "--validate-tileset=name[=purgeunused]": reports the tileset in every
// tileset folder that holds it.
void validateTilesetFromCommandLine(int argc, char **argv);

// The report of one tileset in one tileset folder: its files that the
// tileset does not use, deleted with removeUnused.
void reportTilesetValidation(const std::string &tilesetPath, const std::string &tilesetName, World &world,
                             bool removeUnused, double &removedMegabytes);

}}  // namespace Zorvan::Game
