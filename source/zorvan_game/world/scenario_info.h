#pragma once

#include <string>

#include "global/control_type.h"

namespace Zorvan { namespace Game {

// The summary of a scenario (or tutorial) file: the match it sets up, for the
// menus to show and check and for the match settings to be built from.
struct ScenarioInfo {
    static const int maxSlots = 8;

    int difficulty = 0;                           // 0..5
    ControlType factionControls[maxSlots] = {};   // ctClosed for a missing player
    int teams[maxSlots] = {};                     // from 1 as written; 0 for a closed slot
    std::string factionTypeNames[maxSlots];       // empty for a closed slot
    float resourceMultipliers[maxSlots] = {};
    std::string mapName;
    std::string tilesetName;
    std::string techTreeName;
    bool defaultUnits = false;
    bool defaultResources = false;
    bool defaultVictoryConditions = false;
    std::string description;                      // display text, one fact a line
    bool fogOfWar = false;
    bool fogOfWarExplored = false;
    bool allowTeamUnitSharing = false;
    bool allowTeamResourceSharing = false;
    std::string file;                             // the XML file's path as given
    std::string name;                             // its file name without folder and extension
    std::string displayName;                      // the translated name; empty when none
};

}}  // namespace Zorvan::Game
