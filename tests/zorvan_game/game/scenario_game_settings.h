#pragma once

// The settings of a match of an installed scenario (or tutorial), as the
// scenario screen builds them: the scenario found in the settings' scenario
// (or tutorial) folders.
#include <string>
#include <vector>

#include "global/config.h"
#include "global/game_settings.h"
#include "world/scenario.h"

namespace ZorvanTest {

inline Zorvan::Game::GameSettings settingsOfScenario(const std::string &name,
                                                    Zorvan::Game::PathType folderType = Zorvan::Game::ptScenarios) {
    using namespace Zorvan::Game;
    const std::vector<std::string> folders = Config::getInstance().getPathListForType(folderType);
    ScenarioInfo info;
    Scenario::loadScenarioInfo(Scenario::getScenarioPath(folders, name), &info, false);
    GameSettings settings;
    Scenario::buildGameSettings(folders, info, &settings, info.description);
    return settings;
}

}  // namespace ZorvanTest
