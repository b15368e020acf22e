#pragma once

namespace Zorvan { namespace Game {

// The classes of activity a unit can be in. The number is what the rest of the
// game tests and what per-class tables are indexed by; the XML name is only the
// factory key of a skill's "type" element.
enum SkillClass {
    scStop = 0,
    scMove = 1,
    scAttack = 2,
    scBuild = 3,
    scHarvest = 4,
    scRepair = 5,
    scBeBuilt = 6,
    scProduce = 7,
    scUpgrade = 8,
    scMorph = 9,
    scDie = 10,
    scFogOfWar = 11,

    scCount = 12
};

}}  // namespace Zorvan::Game
