#pragma once

#include <string>

#include "graphics/vec.h"

namespace Zorvan { namespace Game {

class Faction;

// A marker on a map cell or a flashing cell, as the match keeps it and the
// peers exchange it.
struct NetworkMarkedCell {
    static const int defaultDisplayCount = 200;

    // The x and z of the surface cell's vertex, cut to whole numbers.
    Shared::Graphics::Vec2i targetPos;
    // None: seen by every player.
    const Faction *faction = nullptr;
    int factionIndex = -1;
    int playerIndex = -1;
    std::string note;
    // Match updates a flashing cell lasts.
    int aliveCount = defaultDisplayCount;
};

}}  // namespace Zorvan::Game
