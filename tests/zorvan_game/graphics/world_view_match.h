#pragma once

// A match of the shipped tech tree, tileset and maps for the world-view
// tests and benchmarks: headless for the visible-area checks, or drawn by a
// renderer whose loaders make every texture and model. Needs no test
// framework.

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../world/settings_match.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/lang.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/unit_type.h"
#include "world/world.h"

namespace ZorvanTest {

// The settings a match of the checkout's content needs, with root (ending in
// a separator) as the data root and userFolder as the user-data root, and the
// English texts.
inline void setUpWorldViewGame(Zorvan::Game::Config &config, const std::string &root, const std::string &userFolder) {
    config.setString("UserData_Root", userFolder, true);
    config.setString("DayTime", "1000", true);
    for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
        config.setString(key, "0", true);
    }
    setenv(Zorvan::Game::gameDataEnvironmentVariable, root.c_str(), 1);
    Zorvan::Game::Lang::getInstance().loadLanguage("english", false, true);
}

class WorldViewMatch : public SettingsMatch {
public:
    explicit WorldViewMatch(std::string contentRoot) : root(std::move(contentRoot)) {}

    // factionCount players of the two factions in turn on the shipped map.
    void start(const std::string &mapName, int factionCount) {
        Shared::Platform::setMainThreadId();
        Setup setup;
        setup.techFolders = {root + "techs/"};
        setup.tech = "emberfield";
        setup.factionTypes = {"highguard", "marshfolk"};
        setup.tilesetFolders = {root + "tilesets/"};
        setup.tileset = "fenland";
        setup.mapPath = root + "maps/" + mapName + ".qvm";
        setup.slots = slotsInTurn(factionCount, "highguard", "marshfolk", 2);
        newGame();
        // The tileset loads with the renderer of the run (none headless), so
        // that a drawn match has its ground images.
        Shared::Util::Checksum checksum;
        Zorvan::Game::LoadedFileList files;
        world->loadTileset(setup.tilesetFolders, setup.tileset, &checksum, files);
        world->loadTech(setup.techFolders, setup.tech, setup.factionTypes, &checksum, files);
        world->loadMap(setup.mapPath, &checksum);
        applySettings(setup);
        initWorld(setup);
    }

private:
    std::string root;
};

}  // namespace ZorvanTest
