#pragma once

// One world step of a match as the match's frame update runs it: the
// computer players think about the frame, the world frame runs, and the key
// frame applies the orders given meanwhile (by players, scripts and units).
// For the tests that step a world of their own without the match's update.

#include "game/commander.h"
#include "game/game.h"
#include "world/world.h"

namespace ZorvanTest {

// The rest of the step once the computer players have thought.
inline void stepWorldFrame(Zorvan::Game::World &world) {
    Zorvan::Game::Game *game = world.getGame();
    world.update();
    if (game != nullptr) {
        game->getCommander()->updateNetwork(game);
    }
}

inline void stepMatchFrame(Zorvan::Game::World &world) {
    Zorvan::Game::Game *game = world.getGame();
    if (game != nullptr) {
        game->stepComputerPlayers();
    }
    stepWorldFrame(world);
}

}  // namespace ZorvanTest
