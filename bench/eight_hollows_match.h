#pragma once

// The game's eight-player map in a running match of eight factions of the
// game's own tech tree, each with 200 more units around its start location:
// the world of the save and step benchmarks.

#include <string>
#include <vector>

#include "bench_paths.h"
#include "../tests/zorvan_game/world/settings_match.h"

#include "global/config.h"
#include "global/game_settings.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "world/world.h"
#include "xml/xml_node.h"

namespace ZorvanBench {

using namespace Zorvan::Game;

const int eightHollowsFactionCount = 8;
const int extraUnitsPerFaction = 200;
inline std::string eightHollowsMapPath() { return std::string(sourceRootDir()) + "/maps/eight_hollows.qvm"; }

// A match of the game's own tech tree set up from its settings, the way the
// match loads one: content first, then the world's set-up (from a saved
// node when one is given).
class EightHollowsMatch : public ZorvanTest::SettingsMatch {
public:
    explicit EightHollowsMatch(const Shared::Xml::XmlNode *savedWorld = nullptr) {
        Setup setup;
        setup.techFolders = {std::string(sourceRootDir()) + "/techs/"};
        setup.tech = "emberfield";
        setup.factionTypes = {"highguard", "marshfolk"};
        setup.mapPath = eightHollowsMapPath();
        setup.slots = slotsInTurn(eightHollowsFactionCount, "highguard", "marshfolk", 2);
        setup.savedWorld = savedWorld;
        startFromSettings(setup);
    }
    ~EightHollowsMatch() {
        world->end();
        endMatch();
    }

    // Each faction's mobile unit types of size 1 in turn, placed around its
    // start location.
    int addUnits() { return addMobileUnits(extraUnitsPerFaction); }
};

// The day clock reads the day's length and may sound: the sound renderer
// reads its volumes.
inline void configureEightHollowsMatch() {
    Config::getInstance().setString("DayTime", "1000", true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        Config::getInstance().setString(key, "80", true);
    }
}

// Eight slots on two teams at their own start locations, the local player in
// slot 0; with computer players every slot is one, of each level in turn.
inline GameSettings eightHollowsSettings(bool computerPlayers) {
    const ControlType levels[] = {ctCpuEasy, ctCpu, ctCpuUltra, ctCpuMega};
    GameSettings settings;
    settings.setTech("emberfield");
    settings.setTileset("fenland");
    settings.setMap("eight_hollows");
    settings.setFactionCount(eightHollowsFactionCount);
    settings.setThisFactionIndex(0);
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    settings.setDefaultVictoryConditions(true);
    for (int i = 0; i < eightHollowsFactionCount; ++i) {
        settings.setFactionTypeName(i, i % 2 == 0 ? "highguard" : "marshfolk");
        settings.setFactionControl(i, computerPlayers ? levels[i % 4] : ctHuman);
        settings.setTeam(i, i % 2);
        settings.setStartLocationIndex(i, i);
    }
    return settings;
}

}  // namespace ZorvanBench
