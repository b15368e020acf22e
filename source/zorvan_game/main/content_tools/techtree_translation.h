#pragma once

#include <string>
#include <vector>

namespace Zorvan { namespace Game {

class TechTree;
class World;

// "--translate-techtrees[=name,...]": writes the default language file of
// every tech tree (or of the named ones) in every tech folder that holds it.
void extractTechTreeTranslations(int argc, char **argv);

// Loads the tech tree techName of techPath (a tech folder ending in '/') into
// the world and writes its "lang/" + techName + "_default.lng", unless that
// file exists already. The file is written whole or not at all.
void writeTechTreeTranslationFile(const std::string &techPath, const std::string &techName,
                                  const std::vector<std::string> &factionFilter, World &world);

// The default language file's text for a loaded tech tree: every name a
// translator may translate, keyed as the game looks it up.
std::string techTreeTranslationText(const std::string &techName, const TechTree &tree);

}}  // namespace Zorvan::Game
