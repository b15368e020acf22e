#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The folder that holds a scenario's content, from the scenario folder setting:
// a setting that names the scenario's own file (".../x/x.xml" for scenario x)
// gives the folder that holds it, closing "/" included; anything else is the
// folder already and comes back unchanged. Nothing is cut that is not exactly
// "/" + name + ".xml" at the end, whatever a peer sends.
std::string scenarioFolderOfSetting(const std::string &scenarioDir, const std::string &scenarioName);

}}  // namespace Zorvan::Game
