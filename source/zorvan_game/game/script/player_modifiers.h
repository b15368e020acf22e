#pragma once

namespace Zorvan { namespace Game {

// What a scenario script switched for one faction slot: whether it counts as
// a winner when the script ends the match, and whether its computer player and
// its consumption of resources run.
struct PlayerModifiers {
    bool winner = false;
    bool aiEnabled = true;
    bool consumeEnabled = true;
};

}}  // namespace Zorvan::Game
