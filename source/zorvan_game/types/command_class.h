#pragma once

namespace Zorvan { namespace Game {

// The classes of orders a unit accepts. The number is what the rest of the
// game tests and what per-class tables are indexed by; the XML name is only the
// factory key.
enum CommandClass {
    ccStop = 0,
    ccMove = 1,
    ccAttack = 2,
    ccAttackStopped = 3,
    ccBuild = 4,
    ccHarvest = 5,
    ccRepair = 6,
    ccProduce = 7,
    ccUpgrade = 8,
    ccMorph = 9,
    ccSwitchTeam = 10,
    ccHarvestEmergencyReturn = 11,

    ccCount = 12,
    // A command type whose constructor has not set its class yet.
    ccNull = 13
};

}}  // namespace Zorvan::Game
