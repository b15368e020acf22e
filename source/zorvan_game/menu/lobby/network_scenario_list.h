#pragma once

#include <functional>
#include <string>
#include <vector>

#include "world/scenario.h"

namespace Zorvan { namespace Game {

// The scenarios of the scenario folders that a network match can play: those
// with at least one network slot, by folder name. Both lobbies list them.
class NetworkScenarioList {
public:
    // What a scenario that cannot be read comes with: the reason a player
    // reads; the whole report, trace and all, is already in the error log.
    typedef std::function<void(const std::string &report)> ReadFailure;

    static bool hasNetworkSlot(const ScenarioInfo &info);
    // Reads each scenario's summary into lastRead; one that cannot be read
    // is told to onFailure and left out, the others are still listed.
    static std::vector<std::string> find(const std::vector<std::string> &scenarioFolders, ScenarioInfo &lastRead,
                                         const ReadFailure &onFailure);
};

}}  // namespace Zorvan::Game
