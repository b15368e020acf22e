#pragma once

#include <cstdio>
#include <string>

#include "ai/path_finder.h"
#include "util/random_gen.h"
#include "world/unit_updater.h"
#include "world/world.h"

namespace ZorvanTest {

// One line of a frame for the determinism tests: the frame number and the
// world's checksum, then the last numbers of the world's generator and of
// the path finder's generator of every faction, so that a run that draws
// differently shows on the very frame it does, before any unit differs.
inline std::string frameLine(Zorvan::Game::World *world) {
    char line[64];
    std::snprintf(line, sizeof(line), "%d %08x %d", world->getFrameCount(), world->getFrameCRC(),
                  world->getRandom()->getLastNumber());
    std::string text = line;
    const Zorvan::Game::PathFinder *pathFinder = world->getUnitUpdater()->getPathFinder();
    for (int f = 0; f < world->getFactionCount(); ++f) {
        text += " " + std::to_string(pathFinder->getFactionState(f).random.getLastNumber());
    }
    return text;
}

}  // namespace ZorvanTest
