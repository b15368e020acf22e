#pragma once

// The long match of the memory benchmarks: eight computer players (one of
// the ultra level, seven of the mega) on the game's eight-player map, each
// on a team of its own, with no local player, started headless as a
// headless server starts it.

#include <memory>
#include <string>

#include "../tests/zorvan_game/game/match_test_settings.h"
#include "game/game.h"
#include "global/config.h"
#include "global/game_settings.h"
#include "platform/sdl/thread.h"
#include "world/world.h"

namespace ZorvanBench {

inline Zorvan::Game::GameSettings eightComputerPlayers() {
    using namespace Zorvan::Game;
    GameSettings settings;
    settings.setTech("emberfield");
    settings.setTileset("fenland");
    settings.setMap("eight_hollows");
    settings.setFactionCount(8);
    settings.setThisFactionIndex(-1);
    settings.setDefaultUnits(true);
    settings.setDefaultResources(true);
    settings.setNetworkFramePeriod(5);
    const char *factions[] = {"highguard", "marshfolk"};
    for (int i = 0; i < 8; ++i) {
        settings.setFactionTypeName(i, factions[i % 2]);
        settings.setFactionControl(i, i == 0 ? ctCpuUltra : ctCpuMega);
        settings.setTeam(i, i);
        settings.setStartLocationIndex(i, i);
    }
    return settings;
}

inline int factionsStanding(const Zorvan::Game::World &world) {
    int standing = 0;
    for (int f = 0; f < world.getFactionCount(); ++f) {
        standing += world.factionLostGame(f) ? 0 : 1;
    }
    return standing;
}

// The settings of a headless match of computer players, the user's data in
// the folder given; on the main thread, which steps the match.
inline void useHeadlessMatchSettings(const std::string &userDataFolder) {
    using namespace Zorvan::Game;
    Shared::Platform::setMainThreadId();
    ZorvanTest::useMatchTestSettings();
    Config &config = Config::getInstance();
    config.setString("UserData_Root", userDataFolder, true);
    config.setBool("SaveCommandsForReplay", false, true);
}

inline std::unique_ptr<Zorvan::Game::Game> startEightComputerPlayers() {
    std::unique_ptr<Zorvan::Game::Game> game(new Zorvan::Game::Game(nullptr, eightComputerPlayers(), true));
    game->load();
    game->init();
    return game;
}

}  // namespace ZorvanBench
