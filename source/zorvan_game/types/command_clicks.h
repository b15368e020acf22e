#pragma once

namespace Zorvan { namespace Game {

// How many clicks giving an order takes: one, or a second one naming the
// target position or unit.
enum CommandClicks {
    oneClick = 0,
    twoClicks = 1
};

}}  // namespace Zorvan::Game
