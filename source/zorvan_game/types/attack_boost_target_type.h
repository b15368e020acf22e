#pragma once

namespace Zorvan { namespace Game {

// Which units an attack boost may reach; the numbers are stored in saved games.
enum AttackBoostTargetType {
    abtAlly = 0,
    abtFoe = 1,
    abtFaction = 2,
    abtUnitTypes = 3,
    abtAll = 4,

    abtCount = 5
};

}}  // namespace Zorvan::Game
