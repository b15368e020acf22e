#pragma once

#include <string>

#include "facilities/game_constants.h"

namespace Zorvan { namespace Game {

class GameSettings;

// What the administrator of a headless server may do to its slots. The
// administrator opens, closes and hands over the free slots; a slot a
// connected person holds (the administrator's own among them) stays that
// person's network slot, assigned or, beyond the map, unassigned. The host asks this of every set-up that arrives on
// the administrator's connection, before the set-up is taken.
class AdminSlotCheck {
public:
    // connected[slot]: a player is connected on that slot now.
    explicit AdminSlotCheck(const bool (&connected)[GameConstants::maxPlayers]);

    // Empty when the set-up may be taken, else why it is refused.
    std::string reasonToRefuse(const GameSettings &received) const;

private:
    bool connected[GameConstants::maxPlayers];
};

}}  // namespace Zorvan::Game
